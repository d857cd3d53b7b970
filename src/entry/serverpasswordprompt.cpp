/*
 * Asks for the database server's password and hands it to the caller, without testing or storing
 * it itself. The caller runs the dialog, looks at its result and then reads password(); after a
 * refusal it can open a new prompt with refused set, which changes only the note.
 */
#include "entry/serverpasswordprompt.h"
#include "platform/application.h"
#include "entry/promptparts.h"
#include "widgets/passwordstyle.h"

#include <QLineEdit>

ServerPasswordPrompt::ServerPasswordPrompt(bool refused, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerPasswordPrompt"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("گذرواژه سرور"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QGridLayout(this);
    NoteLabel = addPromptNote(
        layout,
        refused
            ? QStringLiteral("سرور گذرواژه را نپذیرفت. گذرواژه ورود به سرور پایگاه دانش را دوباره وارد کنید.")
            : QStringLiteral(
                "سرور پایگاه دانش گذرواژه می‌خواهد. گذرواژه ورود به سرور را وارد کنید."));

    auto *hashStyle = new HashPasswordStyle;
    hashStyle->setParent(this);
    ServerPasswordEdit = addPasswordRow(layout, 1, QStringLiteral("گذرواژه"), QStringLiteral("ServerPasswordEdit"),
                                        hashStyle);

    OkButton = new QPushButton(QStringLiteral("تأیید"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("انصراف"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    addPromptButtons(layout, 2, OkButton, CancelButton);

    // Accepts whatever the box holds, even an empty text; the server has the final word.
    connectGuarded(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ServerPasswordEdit->setFocus();
}

// Still readable after the dialog has closed, as long as the object exists. After a cancel it
// returns what was typed, so the dialog's result must be checked first.
QString ServerPasswordPrompt::password() const
{
    return ServerPasswordEdit->text();
}
