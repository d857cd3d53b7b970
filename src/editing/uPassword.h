#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Replaces the password of the account signed in (the data module's UserID). The boxes keep their text
// between openings.
class AppContext;

class TfPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfPassword(AppContext &context, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *OldPassEdit;
    QLineEdit *NewPassEdit1;
    QLineEdit *NewPassEdit2;
    QPushButton *OkButton;

    void OkButtonClick();
    // Shared by the three boxes: Enter (a Qt key code) runs the confirm button.
    void OldPassEditKeyPress(int key);

    AppContext &m_context;
};
