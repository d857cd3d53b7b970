/*
 * Asks for a new password twice and stores it for the account in the data module's UserID.
 * OkButtonClick checks the boxes and stores the password before accepting, so an accepted result
 * means it was replaced; the later button and the close box reject and change nothing. The old
 * password is not asked for here, so UserID must already name the right account when the prompt
 * opens.
 */
#include "entry/newpasswordprompt.h"
#include "platform/application.h"
#include "entry/promptparts.h"
#include "widgets/passwordstyle.h"
#include "platform/platform.h"
#include "data/uDM.h"
#include "context/appcontext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NewPasswordPrompt::NewPasswordPrompt(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("NewPasswordPrompt"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("کلمه عبور تازه"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The sign-in panel's colours, so the prompt reads as the next step of the same sign-in.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 240, 246));
    setPalette(pal);

    auto *layout = new QGridLayout(this);
    NoteLabel = addPromptNote(
        layout,
        QStringLiteral(
            "کلمه عبور این حساب به شیوه‌ای قدیمی نگهداری شده است که کلمه‌های عبور دیگری به همان طول را هم "
            "می‌پذیرد. کلمه عبور تازه‌ای برگزینید و آن را دو بار وارد کنید."));

    // Both boxes share one style, which the prompt owns and deletes.
    auto *hashStyle = new HashPasswordStyle;
    hashStyle->setParent(this);
    NewPassEdit1 = addPasswordRow(layout, 1, QStringLiteral("کلمه عبور جديد"), QStringLiteral("NewPassEdit1"),
                                  hashStyle);
    NewPassEdit2 = addPasswordRow(layout, 2, QStringLiteral("تکرار"), QStringLiteral("NewPassEdit2"), hashStyle);

    OkButton = new QPushButton(QStringLiteral("تائيد"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    LaterButton = new QPushButton(QStringLiteral("بعداً"), this);
    LaterButton->setObjectName(QStringLiteral("LaterButton"));
    addPromptButtons(layout, 3, OkButton, LaterButton);

    connectGuarded(OkButton, &QPushButton::clicked, this, &NewPasswordPrompt::OkButtonClick);
    // Rejecting goes straight to QDialog, so whatever was typed is discarded without a question.
    connectGuarded(LaterButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Emptiness is tested before equality: two empty boxes are equal and would otherwise pass. Each
// failure puts the focus in the box to correct and keeps the prompt open.
void NewPasswordPrompt::OkButtonClick()
{
    // An empty new password would most often be an Enter pressed too soon.
    if (NewPassEdit1->text().isEmpty()) {
        m_context.platform().showMessage(this, QStringLiteral("کلمه عبور تازه را وارد کنید"));
        NewPassEdit1->setFocus();
        return;
    }
    if (NewPassEdit1->text() != NewPassEdit2->text()) {
        m_context.platform().showMessage(this, QStringLiteral("تكرار كلمه عبور صحيح نمي باشد"));
        NewPassEdit2->setFocus();
        return;
    }
    // Stored before accept(): if this throws, the prompt is not accepted and no success is
    // reported.
    m_context.dm().setPassword(m_context.dm().UserID, NewPassEdit1->text());
    m_context.platform().showMessage(this, QStringLiteral("کلمه عبور تغيير يافت"));
    accept();
}
