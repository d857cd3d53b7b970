#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Adds one branch through tbSubject: at the top level (InsType "Root") or below the branch
// current in the main window's tree ("Child"). The title box keeps its text between openings.
class AppContext;

class TfInsTree : public QDialog
{
    Q_OBJECT
public:
    explicit TfInsTree(AppContext &context, QWidget *parent = nullptr);

    QString InsType;

private:
    QLabel *Label1;
    QLineEdit *InsertEdit;
    QPushButton *InsertButton;
    QPushButton *CancelButton;

    void InsertButtonClick();
    void CancelButtonClick();

    AppContext &m_context;
};
