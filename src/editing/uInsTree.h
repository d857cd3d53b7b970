#pragma once
#include "data/operations.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Adds one branch through tbSubject: at the top level or below the branch current in the main
// window's tree. The title box keeps its text between openings.
class AppContext;

class TfInsTree : public QDialog
{
    Q_OBJECT
public:
    explicit TfInsTree(AppContext &context, QWidget *parent = nullptr);

    // Opens modally to add a branch at that place; the dialog's result.
    int insertAt(Operations::BranchPlace place);
    Operations::BranchPlace place() const { return m_place; }

private:
    QLabel *Label1;
    QLineEdit *InsertEdit;
    QPushButton *InsertButton;
    QPushButton *CancelButton;

    void InsertButtonClick();
    void CancelButtonClick();

    AppContext &m_context;
    Operations::BranchPlace m_place = Operations::BranchPlace::TopLevel;
};
