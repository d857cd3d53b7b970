/*
 * Shows message boxes and dialogs as Qt widgets, mostly laid out right to left, and switches the X
 * keyboard layout for the control that asks. Message boxes are built by plainBox or yesNoBox,
 * which set the button texts before layOutBox measures them; file dialogs pass through
 * prepareFileDialog and then runFileDialog. The keyboard part keeps state between calls:
 * switchToPersianKeyboard saves the user's layouts and the focused widget, and restoreKeyboard
 * gives the layouts back when the focus moves on or the object is destroyed. The functions that
 * build commands or parse the query start no process themselves.
 */
#include "platform/qtplatform.h"

#include "platform/readingorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QHash>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTranslator>
#include <QTreeView>
#include <QPrintDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QGuiApplication>
#include <QUrl>

namespace {
// A text taller than the screen scrolls inside the box, so that the box and its buttons stay
// on the screen. The box sizes its own label as it shows: the scrolled text is a label of ours.
void scrollTallText(QMessageBox &box, QLabel *label)
{
    const QScreen *screen = box.parentWidget() ? box.parentWidget()->screen() : QGuiApplication::primaryScreen();
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!screen || !grid)
        return;
    const QRect available = screen->availableGeometry();
    // The caption, the frame, the margins and the buttons' row.
    const int room = available.height() - 200;
    // Within the widest box Qt lays out on this screen, with room for the icon and margins.
    const int widest = available.width() <= 1024 ? available.width() : qMin(available.width() - 480, 1000);
    // On a screen 1100 wide, widest is 620 and the text gets 500; on one 1920 wide they are 1000
    // and 600.
    const int width = qMin(600, widest - 120);
    // Made without a parent, as a probe for the height: it is deleted below when the text fits,
    // and otherwise belongs to the scroll area from setWidget on.
    auto *text = new QLabel(label->text());
    text->setObjectName(QStringLiteral("MessageText"));
    text->setTextFormat(label->textFormat());
    text->setAlignment(label->alignment() | Qt::AlignTop);
    text->setWordWrap(true);
    text->setTextInteractionFlags(label->textInteractionFlags());
    if (room < 100 || width < 100 || text->heightForWidth(width) <= room) {
        delete text;
        return;
    }
    // The cell must be read while the label is still in the grid; after removeWidget its index is
    // gone.
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    grid->removeWidget(label);
    // The box still owns its label, so it is hidden and not deleted.
    label->hide();
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("MessageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    // The scroll bar's width comes on top, so that the text keeps the width its height was
    // measured for.
    scroll->setFixedSize(width + scroll->verticalScrollBar()->sizeHint().width(), room);
    grid->addWidget(scroll, row, column, rows, columns);
}

// Right to left, every line flush right, buttons and the caption with room for their texts.
void layOutBox(QMessageBox &box)
{
    box.setLayoutDirection(Qt::RightToLeft);
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        // AlignAbsolute keeps right meaning right; without it the right-to-left direction would
        // mirror the alignment to the left.
        label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        scrollTallText(box, label);
    }
    const QFontMetrics fm(box.font());
    // The style's button icons are laid out left to right and push a short caption against
    // the border of a mirrored button: the captions stand alone.
    for (QAbstractButton *b : box.buttons())
        b->setIcon(QIcon());
    // Three average characters of space on each side: a text 30 wide with characters of 7 gives
    // 72.
    for (QAbstractButton *b : box.buttons())
        b->setMinimumSize(fm.horizontalAdvance(b->text()) + 2 * fm.averageCharWidth() * 3, fm.height() + 12);
    // A window manager draws the caption larger than the box's font, beside its own buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const int captionWidth = fm.horizontalAdvance(box.windowTitle()) * 3 / 2 + 150;
        // An item of no height in a new last row, across all columns, widens the box without
        // adding a visible line. A caption 100 wide asks for 300.
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    }
}

void plainBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
              const QString &caption = QtPlatform::messageCaption())
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // The text goes in before layOutBox, which sizes the button by it.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("تأیید"));
    layOutBox(box);
    box.exec();
}

// Qt's own file dialog, so that it can be laid out: names, dates and sizes each read in their
// own direction in the mirrored columns.
void prepareFileDialog(QFileDialog &dialog)
{
    // Has to come first: the widgets looked up by name below belong to Qt's own dialog. A name
    // that is not found is passed over, and the dialog keeps its default look there.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLayoutDirection(Qt::RightToLeft);
    // A path reads left to right, its leading "/" at the left.
    if (auto *lookIn = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo")))
        lookIn->setLayoutDirection(Qt::LeftToRight);
    // A view does not own its delegate, so each delegate is made a child of its view and goes with
    // it.
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(dialog.findChild<QTreeView *>(QStringLiteral("treeView"))),
          static_cast<QAbstractItemView *>(dialog.findChild<QListView *>(QStringLiteral("listView")))})
        if (view)
            view->setItemDelegate(new ReadingOrderDelegate(view));
    // Room for the places on the right and for whole dates and names in the list.
    if (auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar")))
        places->setMinimumWidth(130);
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView")))
        details->header()->resizeSection(0, 300);
    // The two sides grow separately: a hint of 700 by 600 becomes 880 by 600.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(880, 520)));
}

// An empty string stands for a cancelled dialog; of several selected files only the first is
// returned.
QString runFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

// Accepts "us" and "ir(pes),us". An empty list, a trailing comma, a space or a leading dash does
// not match. Both the configured layout and the user's queried layouts are tested with it.
const QRegularExpression &plainLayoutList()
{
    // The names must be a plain layout list, never something setxkbmap would read as an option.
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z0-9_]+(\\([A-Za-z0-9_]+\\))?(,[A-Za-z0-9_]+(\\([A-Za-z0-9_]+\\))?)*$"));
    return plain;
}

// "ir(pes),us" as pairs of layout and variant.
QVector<QPair<QString, QString>> layoutEntries(const QString &layouts, const QString &variants)
{
    QVector<QPair<QString, QString>> out;
    const QStringList names = layouts.split(QLatin1Char(','));
    const QStringList vars = variants.split(QLatin1Char(','));
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i];
        // Variants pair with layouts by position, and a missing one reads as empty: "us,ir" with
        // ",pes" gives (us, none) and (ir, pes).
        QString variant = vars.value(i);
        const int open = name.indexOf(QLatin1Char('('));
        if (open > 0) {
            // A variant in parentheses replaces the one from the list. For "ir(pes)", open is 2
            // and the size 7, so three characters from position 3 are taken: "pes". The closing
            // parenthesis is assumed to be the last character, as plainLayoutList demands.
            variant = name.mid(open + 1, name.size() - open - 2);
            name = name.left(open);
        }
        out.append({name, variant});
    }
    return out;
}
}

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform()
{
    // The program ends: the user's keyboard is as it was.
    restoreKeyboard();
}

std::unique_ptr<QProgressDialog> QtPlatform::progressDialog(const QString &label, int steps)
{
    // The window has no parent; the caller owns it and closes it by letting the pointer go.
    auto progress = std::make_unique<QProgressDialog>(label, QString(), 0, steps);
    progress->setWindowTitle(messageCaption());
    progress->setLayoutDirection(Qt::RightToLeft);
    auto *bar = new QProgressBar(progress.get());
    bar->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    // The bar puts the percentage in place of %p, with the digits of the locale set above.
    bar->setFormat(QStringLiteral("%p٪"));
    progress->setBar(bar);
    // The range given to the constructor went to the bar that setBar replaced; the new one starts
    // with its own default.
    progress->setRange(0, steps);
    progress->setCancelButton(nullptr);
    // Without this Qt holds the window back for a few seconds and skips it for work it expects to
    // be short.
    progress->setMinimumDuration(0);
    progress->setWindowModality(Qt::ApplicationModal);
    return progress;
}

QString QtPlatform::messageCaption()
{
    return QStringLiteral("پرسش و پاسخ");
}

namespace {
// Qt's Persian key names read Return as "بازگشت" (going back) and Escape as "خلاص": the keys
// are named as Persian users call them. Asked before Qt's own catalogue.
class KeyNames : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded here, so the base class would report an empty translator, and Qt does
    // not announce a language change for one.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "not translated here", and Qt goes on to the next translator. The
        // lookup below gives the same for a key that is not in the table.
        if (qstrcmp(context, "QShortcut") != 0 || !source)
            return QString();
        static const QHash<QByteArray, QString> names{
            {"Return", QStringLiteral("اینتر")}, {"Enter", QStringLiteral("اینتر")},
            {"Esc", QStringLiteral("اسکیپ")},    {"Escape", QStringLiteral("اسکیپ")},
            {"Alt", QStringLiteral("آلت")},      {"Ctrl", QStringLiteral("کنترل")},
            {"Shift", QStringLiteral("شیفت")},   {"Tab", QStringLiteral("تب")},
            {"Space", QStringLiteral("فاصله")},  {"Backspace", QStringLiteral("پس‌بر")},
        };
        return names.value(QByteArray(source));
    }
};
}

QTranslator *QtPlatform::installKeyNames(QCoreApplication *app)
{
    // The application owns the translator; the returned pointer lets a caller remove it again.
    auto *keys = new KeyNames(app);
    app->installTranslator(keys);
    return keys;
}

void QtPlatform::installTranslations(QCoreApplication *app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // qt_fa names the module catalogues; qtbase_fa alone where it is missing.
    auto *translator = new QTranslator(app);
    if (translator->load(QStringLiteral("qt_fa"), folder) || translator->load(QStringLiteral("qtbase_fa"), folder))
        app->installTranslator(translator);
    else
        delete translator;
    // Qt asks the translator installed last first, so the key names must follow Qt's catalogue to
    // take precedence over it. They are installed even when no catalogue was found.
    installKeyNames(app);
}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    plainBox(parent, QMessageBox::NoIcon, text);
}

void QtPlatform::showError(QWidget *parent, const QString &text)
{
    plainBox(parent, QMessageBox::Critical, text);
}

void QtPlatform::showErrorBox(QWidget *parent, const QString &caption, const QString &text)
{
    plainBox(parent, QMessageBox::Critical, text, caption);
}

namespace {
// Closing the box or pressing Escape counts as No whichever button is the default, because Qt
// takes the only button with the No role as the escape button.
bool yesNoBox(QWidget *parent, const QString &text, QMessageBox::StandardButton byDefault)
{
    QMessageBox box(QMessageBox::Warning, QtPlatform::messageCaption(), text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setDefaultButton(byDefault);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("بله"));
    box.button(QMessageBox::No)->setText(QStringLiteral("خیر"));
    layOutBox(box);
    return box.exec() == QMessageBox::Yes;
}
}

bool QtPlatform::confirm(QWidget *parent, const QString &text)
{
    return yesNoBox(parent, text, QMessageBox::Yes);
}

bool QtPlatform::confirmLoss(QWidget *parent, const QString &text)
{
    return yesNoBox(parent, text, QMessageBox::No);
}

QString QtPlatform::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepareFileDialog(dialog);
    return runFileDialog(dialog);
}

QString QtPlatform::saveFileName(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    // The file mode stays at its default, which accepts a name that does not exist yet.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    prepareFileDialog(dialog);
    return runFileDialog(dialog);
}

QString QtPlatform::openPictureFileName(QWidget *parent, const QString &title, const QString &filter)
{
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    prepareFileDialog(dialog);
    auto *preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("picturePreview"));
    preview->setFixedSize(220, 220);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // A new column beside the existing ones, from the second row down: with four rows the preview
    // spans three. This needs the grid of Qt's own dialog, so prepareFileDialog runs first.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), grid->rowCount() - 1, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        // Read scaled, so that a very large picture previews quickly.
        QImageReader reader(path);
        // Asks for the size without decoding the picture. Where the format cannot tell it, the
        // picture is read at full size.
        const QSize size = reader.size();
        // Fits into 212 by 212: 4000 by 3000 becomes 212 by 159. Small pictures are enlarged the
        // same way.
        if (size.isValid())
            reader.setScaledSize(size.scaled(preview->size() - QSize(8, 8), Qt::KeepAspectRatio));
        const QImage image = reader.read();
        // A folder or an unreadable file gives a null image, which clears the previous preview.
        preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    });
    return runFileDialog(dialog);
}

std::optional<QColor> QtPlatform::chooseColor(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    // An invalid color is how Qt reports a cancelled dialog.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool QtPlatform::printDialog(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    // toPage() is 0 as long as no range is set; the dialog then gets no limits from here.
    if (printer->toPage() > 0)
        dialog.setMinMax(printer->fromPage(), printer->toPage());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

void QtPlatform::openUrl(const QString &address)
{
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

// The program comes first and its arguments after it; callers split the list with first() and
// mid(1). The layout is one argument of its own and does not pass through a shell.
QStringList QtPlatform::persianKeyboardCommand(const QString &layout, const QString &platformName)
{
    // Only an X server takes a layout from setxkbmap.
    if (platformName != QLatin1String("xcb") || !plainLayoutList().match(layout).hasMatch())
        return {};
    return {QStringLiteral("setxkbmap"), QStringLiteral("-layout"), layout};
}

// A line such as "layout: us,ir" is cut at its first colon and both halves are trimmed; other
// names are ignored. If either value fails its check, both are dropped, so that a layout is not
// paired with the wrong variants.
QtPlatform::KeyboardLayouts QtPlatform::parseKeyboardQuery(const QString &output)
{
    KeyboardLayouts found;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (name == QLatin1String("layout"))
            found.layouts = value;
        else if (name == QLatin1String("variant"))
            found.variants = value;
    }
    // Empty places are allowed, since ",pes" means that only the second layout has a variant.
    static const QRegularExpression variants(QStringLiteral("^[A-Za-z0-9_,]*$"));
    if (!plainLayoutList().match(found.layouts).hasMatch() || !variants.match(found.variants).hasMatch())
        return {};
    return found;
}

// With "ir(pes)" and a user's "us,ir" with ",pes", the result is layouts "ir,us" and variants
// "pes,": the user's own Persian entry is a duplicate and is left out. Without known user layouts
// the plain Persian command is returned.
QStringList QtPlatform::keyboardSwitchCommand(const QString &layout, const QString &platformName,
                                              const KeyboardLayouts &user)
{
    QStringList command = persianKeyboardCommand(layout, platformName);
    if (command.isEmpty() || user.isEmpty())
        return command;
    auto entries = layoutEntries(layout, QString());
    for (const auto &own : layoutEntries(user.layouts, user.variants))
        if (!entries.contains(own))
            entries.append(own);
    // Both lists get one entry per layout, empty variants included, because setxkbmap matches them
    // by position.
    QStringList names, variants;
    for (const auto &e : entries) {
        names << e.first;
        variants << e.second;
    }
    return {QStringLiteral("setxkbmap"), QStringLiteral("-layout"), names.join(QLatin1Char(',')),
            QStringLiteral("-variant"), variants.join(QLatin1Char(','))};
}

QStringList QtPlatform::keyboardRestoreCommand(const KeyboardLayouts &user)
{
    if (user.isEmpty())
        return {};
    return {QStringLiteral("setxkbmap"), QStringLiteral("-layout"), user.layouts, QStringLiteral("-variant"),
            user.variants};
}

void QtPlatform::switchToPersianKeyboard()
{
    // Opt-in: without [Keyboard] PersianLayout in qakb.ini the user's keyboard stays as it is.
    const QString layout = m_persianLayout;
    const QString platformName = QGuiApplication::platformName();
    // Past this point keyboardSwitchCommand cannot return an empty list, as it starts with the
    // same check, so first() below is valid.
    if (persianKeyboardCommand(layout, platformName).isEmpty())
        return;
    // Asked only while nothing is saved: a second switch before the restore would otherwise take
    // the Persian list for the user's own.
    if (!m_userLayouts) {
        QProcess query;
        query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
        // Blocks the caller for two seconds at most. Without usable output an empty set is saved:
        // the switch then sends the Persian layout alone, and the restore has no command to run.
        query.waitForFinished(2000);
        m_userLayouts = parseKeyboardQuery(QString::fromLocal8Bit(query.readAllStandardOutput()));
    }
    const QStringList command = keyboardSwitchCommand(layout, platformName, *m_userLayouts);
    QProcess::startDetached(command.first(), command.mid(1));

    // The user's layouts come back once the focus leaves the box that asked for Persian.
    m_keyboardOwner = QApplication::focusWidget();
    // Connected once and kept. The watch object is the connection's context, so the captured this
    // is not used after the platform object is gone.
    if (!m_focusWatch) {
        m_focusWatch = std::make_unique<QObject>();
        QObject::connect(qApp, &QApplication::focusChanged, m_focusWatch.get(), [this](QWidget *old, QWidget *now) {
            // A null now means that no widget of the program has the focus, as when another
            // program is active; the Persian layout then stays.
            if (m_keyboardOwner && old == m_keyboardOwner && now != m_keyboardOwner && now)
                restoreKeyboard();
        });
    }
}

// Called by the focus watch and the destructor. It does nothing unless a switch has saved layouts
// since the last restore.
void QtPlatform::restoreKeyboard()
{
    m_keyboardOwner = nullptr;
    if (!m_userLayouts)
        return;
    const QStringList command = keyboardRestoreCommand(*m_userLayouts);
    // Forgotten only after the command is built from them. The next switch asks for the layouts
    // afresh, so changes the user makes in between are kept.
    m_userLayouts.reset();
    // Detached, so that the command can finish even when the program is ending.
    if (!command.isEmpty())
        QProcess::startDetached(command.first(), command.mid(1));
}

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
