/*
 * Shows the full-window entry screen and ends it with Accepted along one of two ways: the picture
 * button enters without an account, and a hidden panel signs in with name and password. FormCreate
 * has to open the knowledge base first, because FormShow takes the picture and the background
 * colour from it. Shortcuts show and hide the panel, and its visibility decides what Enter and
 * Escape do. The key handling is split between the event filter for the two boxes and
 * keyPressEvent for the rest.
 */
#include "entry/uEnter.h"
#include "platform/application.h"
#include "core/appearance.h"
#include "core/artwork.h"
#include "widgets/centredpanel.h"
#include "core/colortext.h"
#include "widgets/imagebox.h"
#include "widgets/passwordstyle.h"
#include "widgets/picturebutton.h"
#include "platform/platform.h"
#include "store/database.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "context/appcontext.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfEnter::TfEnter(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fEnter"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("ورود"));
    setFont(Appearance::baseFont());
    setAutoFillBackground(true);

    auto *host = new CentredPanelHost(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);

    RzPanel1 = new QWidget;
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFixedSize(600, 520);
    host->setPanel(RzPanel1);

    // The panel lays out in fixed pixel positions measured from its left edge.
    RzPanel1->setLayoutDirection(Qt::LeftToRight);
    // Created first among the panel's children, so the picture lies at the bottom and the button
    // and the sign-in panel are drawn over it.
    Image1 = new ImageBox(RzPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 600, 520);

    Image2 = new PictureButton(RzPanel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(254, 459, 62, 23);
    Image2->setPictures(Artwork::button(Artwork::Button::Enter, QSize(62, 23), false),
                        Artwork::button(Artwork::Button::Enter, QSize(62, 23), true));
    Image2->setAccessibleName(QStringLiteral("ورود"));
    Image2->setAccessibleDescription(
        QStringLiteral("ورود به پایگاه دانش برای خواندن پرسش‌ها و پاسخ‌ها"));
    Image2->setToolTip(QStringLiteral("ورود (Enter)"));
    connectGuarded(Image2, &PictureButton::clicked, this, &TfEnter::Image2Click);

    // At 300 pixels wide in a panel of 600, a left edge of 150 centres it.
    LoginPanel = new QWidget(RzPanel1);
    LoginPanel->setObjectName(QStringLiteral("LoginPanel"));
    // Wide enough to cover the whole tagline of the picture, not to cut it into fragments.
    LoginPanel->setGeometry(150, 224, 300, 113);
    LoginPanel->setLayoutDirection(Qt::RightToLeft);
    LoginPanel->setAutoFillBackground(true);
    LoginPanel->setStyleSheet(QStringLiteral(
        "#LoginPanel { background: rgb(236, 240, 246); border: 1px solid rgb(120, 140, 170); border-radius: 6px; }"));
    auto *grid = new QGridLayout(LoginPanel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);
    auto *userLabel = new QLabel(QStringLiteral("نام کاربری"), LoginPanel);
    auto *passLabel = new QLabel(QStringLiteral("کلمه عبور"), LoginPanel);
    UserEdit = new QLineEdit(LoginPanel);
    UserEdit->setObjectName(QStringLiteral("UserEdit"));
    PassEdit = new QLineEdit(LoginPanel);
    PassEdit->setObjectName(QStringLiteral("PassEdit"));
    PassEdit->setEchoMode(QLineEdit::Password);
    // The box owns its style, because setStyle() does not take ownership.
    auto *hashStyle = new HashPasswordStyle;
    hashStyle->setParent(PassEdit);
    PassEdit->setStyle(hashStyle);
    AdvGlowButton1 = new QPushButton(QStringLiteral("ورود"), LoginPanel);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    // Enter in the boxes is turned into a click by the event filter, so the dialog must not press
    // this button on its own.
    AdvGlowButton1->setAutoDefault(false);
    AdvGlowButton1->setCursor(Qt::PointingHandCursor);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(UserEdit, 0, 1);
    grid->addWidget(passLabel, 1, 0);
    grid->addWidget(PassEdit, 1, 1);
    grid->addWidget(AdvGlowButton1, 2, 0, 1, 2, Qt::AlignHCenter);
    userLabel->setBuddy(UserEdit);
    passLabel->setBuddy(PassEdit);
    UserEdit->setAccessibleName(userLabel->text());
    PassEdit->setAccessibleName(passLabel->text());
    AdvGlowButton1->setAccessibleDescription(QStringLiteral("ورود با نام کاربری و کلمه عبور"));
    // The sign-in panel lies above the picture button: it comes first.
    setTabOrder(UserEdit, PassEdit);
    setTabOrder(PassEdit, AdvGlowButton1);
    setTabOrder(AdvGlowButton1, Image2);
    // Hidden until the OpenPanel shortcut; until then Enter belongs to the picture button.
    LoginPanel->hide();
    connectGuarded(AdvGlowButton1, &QPushButton::clicked, this, &TfEnter::AdvGlowButton1Click);
    UserEdit->installEventFilter(this);
    PassEdit->installEventFilter(this);

    OpenPanel = new QAction(this);
    OpenPanel->setObjectName(QStringLiteral("OpenPanel"));
    OpenPanel->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    OpenPanel->setShortcutContext(Qt::WindowShortcut);
    connectGuarded(OpenPanel, &QAction::triggered, this, &TfEnter::OpenPanelExecute);
    // The shortcut works only once the action is added to a widget: being a child of the window is
    // not enough.
    addAction(OpenPanel);
    ClosePanel = new QAction(this);
    ClosePanel->setObjectName(QStringLiteral("ClosePanel"));
    ClosePanel->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z));
    ClosePanel->setShortcutContext(Qt::WindowShortcut);
    connectGuarded(ClosePanel, &QAction::triggered, this, &TfEnter::ClosePanelExecute);
    addAction(ClosePanel);
}

// Runs after construction. Opening comes first, since the read-only test and everything FormShow
// loads need an open knowledge base. If it throws, the window is not maximised.
void TfEnter::FormCreate(const QString &databaseDir, const QString &tablePassword)
{
    m_context.dm().openKnowledgeBase(databaseDir, tablePassword);
    if (m_context.dm().database().isReadOnly())
        showReadOnlyNotice();
    CentredPanelHost::maximise(this);
}

// Adds a label to the fixed panel, below the picture button: the button ends at 459 + 23 = 482,
// the notice starts at 489 and ends at 511, inside the height of 520.
void TfEnter::showReadOnlyNotice()
{
    // Said once, here: readers go on as usual, only changes are turned away.
    auto *notice = new QLabel(
        QStringLiteral(
            "این پایگاه دانش فقط‌خواندنی است: خواندن، جستجو، کپی، ذخیره و چاپ ممکن است، تغییر نه."),
        RzPanel1);
    notice->setObjectName(QStringLiteral("ReadOnlyLabel"));
    notice->setLayoutDirection(Qt::RightToLeft);
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(
        QStringLiteral("#ReadOnlyLabel { background: rgb(255, 246, 214); color: rgb(90, 60, 0); "
                       "border: 1px solid rgb(200, 160, 60); border-radius: 4px; padding: 2px 6px; }"));
    notice->setGeometry(50, 489, 500, 22);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    notice->show();
}

void TfEnter::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Application::guarded([this] { FormShow(); });
}

// Runs on every show, so a picture or colour changed in the meantime appears the next time the
// window opens.
void TfEnter::FormShow()
{
    LoadPic(Image1, QStringLiteral("Login"));
    // An unreadable colour must not keep the program from starting: fall back to a plain one.
    const QString text = Operations::storedColours(m_context.dm()).login;
    // There are two fallbacks: the initial login colour for a text that cannot be parsed, then the
    // application's window colour. The latter is read from the application, because this window's
    // own palette may still carry the colour of an earlier show.
    const QColor color = ColorText::parseOr(text, Appearance::initialLoginColour());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorText::backgroundOr(color, QApplication::palette().color(QPalette::Window)));
    setPalette(pal);
}

void TfEnter::LoadPic(ImageBox *image, const QString &column)
{
    image->setPicture(Operations::storedPicture(m_context.dm(), column));
}

// Leaves the window only after a successful sign-in. On failure the panel stays open with both
// texts, so the user can correct them.
void TfEnter::AdvGlowButton1Click()
{
    if (m_context.dm().signIn(UserEdit->text(), PassEdit->text())) {
        done(QDialog::Accepted);
        return;
    }
    // A password that fits only the old digest form proves nothing: other passwords fit too.
    if (m_context.dm().renewalByKeeperNeeded()) {
        m_context.platform().showMessage(
            this,
            QStringLiteral(
                "کلمه عبور این حساب به شیوه قدیمی ذخیره شده است که کلمه‌های عبور دیگری را هم می‌پذیرد، "
                "پس با آن نمی‌توان وارد شد. نگه‌دارنده پایگاه دانش باید کلمه عبور تازه‌ای برای آن بگذارد:\n"
                "qakb-admin user passwd %1")
                .arg(UserEdit->text()));
        return;
    }
    // Covers every other failure with the same words, so the message does not tell whether the
    // name or the password was wrong.
    m_context.platform().showMessage(this, QStringLiteral("کاربر موردنظر یافت نشد"));
}

// Entry without an account. It gives the same Accepted result as a sign-in, so the admin flag is
// cleared first and cannot remain from an earlier one.
void TfEnter::Image2Click()
{
    m_context.dm().AdminUser = false;
    done(QDialog::Accepted);
}

void TfEnter::OpenPanelExecute()
{
    LoginPanel->show();
    UserEdit->setFocus();
}

// Gives the focus to the picture button, because the box that had it is now hidden. The typed name
// and password stay in their boxes.
void TfEnter::ClosePanelExecute()
{
    LoginPanel->hide();
    Image2->setFocus();
}

// Handles keys that the focused widget did not use. With the panel hidden Enter clicks the picture
// button, and Escape falls through to QDialog, which rejects the window. With the panel open
// Escape only closes the panel.
void TfEnter::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !LoginPanel->isVisible()) {
        Image2->click();
        return;
    }
    if (event->key() == Qt::Key_Escape && LoginPanel->isVisible()) {
        ClosePanelExecute();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sees the keys of the two boxes before the boxes do.
bool TfEnter::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == UserEdit || watched == PassEdit) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            AdvGlowButton1->click();
            return true;
        }
        // Escape leaves the sign-in, not the program.
        if (key->key() == Qt::Key_Escape) {
            ClosePanelExecute();
            // Must be consumed: the panel is hidden by now, so if this Escape went on to
            // keyPressEvent it would count as Escape on the bare window and reject it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
