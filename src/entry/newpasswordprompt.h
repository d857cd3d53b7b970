#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Shown by the entry window after a sign-in whose password fitted only the account's old
// digest form, which other passwords of the same length fit as well. A new password, typed
// twice, replaces that digest with a salted hash; "later" keeps the sign-in and the old digest.
class AppContext;

class NewPasswordPrompt : public QDialog
{
    Q_OBJECT
public:
    explicit NewPasswordPrompt(AppContext &context, QWidget *parent = nullptr);

private:
    QLabel *NoteLabel;
    QLineEdit *NewPassEdit1;
    QLineEdit *NewPassEdit2;
    QPushButton *OkButton;
    QPushButton *LaterButton;

    void OkButtonClick();

    AppContext &m_context;
};
