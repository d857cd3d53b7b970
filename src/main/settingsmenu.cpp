/*
 * Ties each picture item to a column name and sends them all down one path: choose a file, store
 * it, announce the result. SavePic() asks and stores, storePictureOf() announces, and a null image
 * between them means there is nothing to announce. The colour and password items run windows taken
 * from OpenedWindows, while exit only emits a signal. The commands that can write check for a
 * read-only knowledge base first.
 */
#include "main/settingsmenu.h"
#include "context/appcontext.h"
#include "core/pictureformat.h"
#include "data/operations.h"
#include "editing/uPassword.h"
#include "main/openedwindows.h"
#include "main/readonlyrefusal.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "settings/uColor.h"
#include "widgets/busycursor.h"
#include "widgets/menuiconstyle.h"

SettingsMenu::SettingsMenu(AppContext &context, OpenedWindows &windows, QWidget *parent)
    : QMenu(QStringLiteral("تنظیمات"), parent), m_context(context), m_windows(windows)
{
    using M = Artwork::MenuIcon;
    setObjectName(QStringLiteral("N7"));
    N14 = addMenu(menuIconOf(M::Pictures), QStringLiteral("گرافیک"));
    N14->setObjectName(QStringLiteral("N14"));
    // The numbers are the picture's expected size, height first.
    N8 = addMenuItem(N14, "N8", QStringLiteral("صفحه ورودی (۵۲۵×۶۰۰)"));
    N9 = addMenuItem(N14, "N9", QStringLiteral("صفحه اصلی (۷۴۲×۹۵۰)"));
    N4041 = addMenuItem(N14, "N4041", QStringLiteral("صفحه بدون سوال (۳۴۰×۴۹۵)"));
    N16 = addMenuItem(N14, "N16", QStringLiteral("درباره نرم افزار (۲۱۰×۸۷۰)"));
    N18 = addMenuItem(N14, "N18", QStringLiteral("لوگو (۱۶۴×۲۲۰)"));
    N19 = addMenuItem(N14, "N19", QStringLiteral("افکت لوگو (۱۶۴×۲۲۰)"));
    N14->addSeparator()->setObjectName(QStringLiteral("N17"));
    N15 = addMenuItem(N14, "N15", QStringLiteral("تنظیمات رنگ"), M::Colours);
    addSeparator()->setObjectName(QStringLiteral("N10"));
    N11 = addMenuItem(this, "N11", QStringLiteral("تغییر کلمه عبور"), M::Password);
    addSeparator()->setObjectName(QStringLiteral("N12"));
    N13 = addMenuItem(this, "N13", QStringLiteral("خروج"), M::Exit);

    // setStyle() does not take ownership, so the menu is made the style's parent. A style set on
    // one widget does not reach its children, which is why the submenu N14 gets it separately.
    auto *menuStyle = new MenuIconStyle;
    menuStyle->setParent(this);
    for (QMenu *m : {static_cast<QMenu *>(this), N14}) {
        m->setStyle(menuStyle);
        m->setLayoutDirection(Qt::RightToLeft);
    }

    // The entry window reads its picture at the next start; the others show the new one at once.
    const std::pair<QAction *, const char *> pictures[] = {{N8, "Login"},  {N9, "Main"},   {N4041, "NullPage"},
                                                           {N16, "About"}, {N18, "Logo1"}, {N19, "Logo2"}};
    // The column name is copied into each handler, as the local table is gone by the time an item
    // is chosen.
    for (const auto &[action, column] : pictures)
        connectGuarded(action, &QAction::triggered, this,
                       [this, column = QString::fromLatin1(column)] { storePictureOf(column); });
    connectGuarded(N15, &QAction::triggered, this, &SettingsMenu::N15Click);
    connectGuarded(N11, &QAction::triggered, this, &SettingsMenu::N11Click);
    connect(N13, &QAction::triggered, this, &SettingsMenu::exitRequested);
    // Shown in the menu; the window's own shortcut acts while the menu is closed.
    N13->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // With a window-wide context this key would clash with the main window's own Ctrl+Q shortcut,
    // and Qt would treat the key as ambiguous.
    N13->setShortcutContext(Qt::WidgetShortcut);
}

void SettingsMenu::storePictureOf(const QString &column)
{
    const QImage picture = SavePic(column);
    if (picture.isNull())
        return;
    // This column is announced through the context as well as by the signal below, because the
    // main window's handler for the signal has no case for it.
    if (column == QLatin1String("About"))
        m_context.announceAboutPicture(picture);
    emit pictureStored(column, picture);
}

// A null image stands for a read-only base, a cancelled choice and a store that was not done
// alike; the caller cannot tell them apart.
QImage SettingsMenu::SavePic(const QString &fieldName)
{
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (refusedAsReadOnly(m_context, owner))
        return QImage();
    const QString path = m_context.platform().openPictureFileName(
        owner, QStringLiteral("انتخاب تصویر"), PictureFormat::fileFilter(PictureFormat::ofColumn(fieldName)));
    if (path.isEmpty())
        return QImage();
    // Created after the file dialog has closed, so it covers the storing and not the user's
    // choosing.
    const BusyCursor busy;
    const Operations::PictureOutcome stored = Operations::storePicture(m_context.dm(), fieldName, path);
    if (stored.refused())
        m_context.platform().showMessage(owner, stored.message);
    // Only a refusal brings a message here, but any outcome that is not done returns a null image.
    return stored.done() ? stored.picture : QImage();
}

void SettingsMenu::N15Click()
{
    if (refusedAsReadOnly(m_context, parentWidget() ? parentWidget()->window() : nullptr))
        return;
    // Reached only when writing is possible, so a refused command never asks for the window. The
    // result of exec() is not used.
    m_windows.colorWindow().exec();
}

void SettingsMenu::N11Click()
{
    if (refusedAsReadOnly(m_context, parentWidget() ? parentWidget()->window() : nullptr))
        return;
    m_windows.passwordWindow().exec();
}
