/*
 * Builds a right-to-left tool window with three password boxes and one confirm button, and stores
 * a new password for the account whose number the data module holds in UserID. Enter in a box is
 * caught by the event filter and turned into a click on the button, so keyboard and mouse run the
 * same checks. The old password is checked first, then the repeat, then emptiness; a failed check
 * shows a message and leaves the window open with its texts.
 */
#include "editing/uPassword.h"
#include "platform/application.h"
#include "context/appcontext.h"
#include "widgets/passwordstyle.h"
#include "platform/platform.h"
#include "data/uDM.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A quiet diagonal weave behind the boxes.
QImage backgroundTile()
{
    QImage tile(32, 32, QImage::Format_RGB32);
    tile.fill(QColor(236, 240, 246));
    // The diagonals lie 8 pixels apart. The side of 32 is a multiple of 8, so x = 32 would fall on
    // the same line as x = 0 and repeated tiles join without a seam.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 8 == 0)
                tile.setPixelColor(x, y, QColor(226, 232, 242));
    return tile;
}
}

TfPassword::TfPassword(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fPassword"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("تغییر کلمه عبور"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(backgroundTile()));
    setPalette(pal);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setVerticalSpacing(8);
    // One style serves the three boxes. It is parented to the dialog because a widget does not
    // take ownership of a style set on it.
    auto *hashStyle = new HashPasswordStyle;
    hashStyle->setParent(this);
    auto addBox = [&](int row, const QString &caption, const char *name) {
        QLineEdit *box = addPasswordRow(layout, row, caption, QLatin1String(name), hashStyle);
        box->setMinimumWidth(180);
        box->installEventFilter(this);
        return box;
    };
    OldPassEdit = addBox(0, QStringLiteral("کلمه عبور قبلی"), "OldPassEdit");
    NewPassEdit1 = addBox(1, QStringLiteral("کلمه عبور جدید"), "NewPassEdit1");
    NewPassEdit2 = addBox(2, QStringLiteral("تکرار"), "NewPassEdit2");
    OkButton = new QPushButton(QStringLiteral("تأیید"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    // Enter is handled by the boxes themselves, once.
    OkButton->setAutoDefault(false);
    layout->addWidget(OkButton, 3, 0, 1, 2, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(OkButton, &QPushButton::clicked, this, &TfPassword::OkButtonClick);
}

bool TfPassword::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && (watched == OldPassEdit || watched == NewPassEdit1 || watched == NewPassEdit2)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OldPassEditKeyPress(key);
            // The key is consumed: passed on, the same Enter could also reach the dialog's own key
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfPassword::OldPassEditKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        OkButton->click();
}

void TfPassword::OkButtonClick()
{
    // Only the account number and digests reach the statements, as bound values.
    if (!m_context.dm().checkPassword(m_context.dm().UserID, OldPassEdit->text())) {
        m_context.platform().showMessage(this, QStringLiteral("کلمه عبور قبلی صحیح نمی باشد"));
        return;
    }
    // Two empty boxes are equal and pass this test, so emptiness needs its own check below.
    if (NewPassEdit1->text() != NewPassEdit2->text()) {
        m_context.platform().showMessage(this, QStringLiteral("تکرار کلمه عبور صحیح نمی باشد"));
        return;
    }
    // An empty password never signs in: stored, it would lock the account out.
    if (NewPassEdit1->text().isEmpty()) {
        m_context.platform().showMessage(this, QStringLiteral("کلمه عبور تازه را وارد کنید"));
        return;
    }
    // If this throws, the success message and the closing are both skipped.
    m_context.dm().setPassword(m_context.dm().UserID, NewPassEdit1->text());
    m_context.platform().showMessage(this, QStringLiteral("کلمه عبور تغییر یافت"));
    close();
}
