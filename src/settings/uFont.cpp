/*
 * Edits the font, size and colour of four text groups, loading them from the font settings at each
 * opening and writing them back on confirmation. The load, fill and confirm loops all pair the
 * controls from rows() with setting values by index, so both sides must keep one order. The
 * initial settings only fill the controls. Confirming checks the four rows, saves, applies and
 * then closes; a refused value or a failed save leaves the window open.
 */
#include "settings/uFont.h"
#include "platform/application.h"
#include "core/persiandigits.h"
#include "core/appfolders.h"
#include "widgets/persiandigitsbox.h"
#include "widgets/colorbox.h"
#include "core/colortext.h"
#include "widgets/fontnamebox.h"
#include "platform/platform.h"
#include "context/appcontext.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// A font size as the file keeps it: a whole number of points, above zero.
bool readSize(const QString &text, int *points)
{
    // One to four digits with an optional plus, so the number is at most 9999 and toInt cannot
    // overflow. An empty text, "-3", "12.5" and "12345" all fail here.
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]{1,4}$"));
    // Typed in Persian or in ASCII digits; the file keeps ASCII digits.
    const QString t = toAsciiDigits(text.trimmed());
    if (!digits.match(t).hasMatch())
        return false;
    *points = t.toInt();
    // "0" and "0000" pass the pattern and are refused here, after *points has been set to 0;
    // callers may use the number only when the result is true.
    return *points > 0;
}

// Row labels carry a colon for the form, while the messages quote the bare name: "متن:" becomes
// "متن".
QString withoutColon(const QString &label)
{
    QString s = label;
    s.remove(QLatin1Char(':'));
    return s.trimmed();
}
}

TfFont::TfFont(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fFont"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("تنظیمات فونت"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowSystemMenuHint);

    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    outer->addLayout(grid);

    const QStringList headings{QStringLiteral("نام فونت"), QStringLiteral("سایز"), QStringLiteral("رنگ")};
    // Column 0 belongs to the row labels, hence c + 1; the headings take grid row 0, so the
    // setting rows start at 1.
    for (int c = 0; c < headings.size(); ++c) {
        auto *h = new QLabel(headings[c], this);
        h->setAlignment(Qt::AlignCenter);
        QFont f = h->font();
        f.setBold(true);
        h->setFont(f);
        grid->addWidget(h, 0, c + 1);
    }

    // Takes the addresses of the member pointers, so one lambda can create a row's three controls
    // and set the members. All four calls must come before rows() is used, since those members
    // have no initial value.
    auto makeRow = [&](int gridRow, const QString &label, const char *font, const char *size, const char *color,
                       FontNameBox **fontBox, QLineEdit **sizeBox, ColorBox **colorBox) {
        grid->addWidget(new QLabel(label, this), gridRow, 0);
        *fontBox = new FontNameBox(this);
        (*fontBox)->setObjectName(QLatin1String(font));
        (*fontBox)->setMinimumWidth(190);
        grid->addWidget(*fontBox, gridRow, 1);
        *sizeBox = new QLineEdit(this);
        (*sizeBox)->setObjectName(QLatin1String(size));
        (*sizeBox)->setFixedWidth(48);
        (*sizeBox)->setAlignment(Qt::AlignCenter);
        showTypedDigitsInPersian(*sizeBox);
        grid->addWidget(*sizeBox, gridRow, 2);
        *colorBox = new ColorBox(m_context.platform(), this);
        (*colorBox)->setObjectName(QLatin1String(color));
        (*colorBox)->setMinimumWidth(150);
        grid->addWidget(*colorBox, gridRow, 3);
    };
    // The order on screen is not the index order of rows(): the list is grid row 1 here but index
    // 2 there.
    makeRow(1, QStringLiteral("لیست:"), "ListFontCmb", "ListSizeEdit", "ListColorCmb", &ListFontCmb, &ListSizeEdit,
            &ListColorCmb);
    makeRow(2, QStringLiteral("تیتر:"), "TitrFontCmb", "TitrSizeEdit", "TitrColorCmb", &TitrFontCmb, &TitrSizeEdit,
            &TitrColorCmb);
    makeRow(3, QStringLiteral("متن:"), "TextFontCmb", "TextSizeEdit", "TextColorCmb", &TextFontCmb, &TextSizeEdit,
            &TextColorCmb);
    makeRow(4, QStringLiteral("درخت:"), "TreeFontCmb", "TreeSizeEdit", "TreeColorCmb", &TreeFontCmb, &TreeSizeEdit,
            &TreeColorCmb);

    auto *buttons = new QHBoxLayout;
    ConfirmButton = new QPushButton(QStringLiteral("تأیید"), this);
    ConfirmButton->setObjectName(QStringLiteral("ConfirmButton"));
    InitialButton = new QPushButton(QStringLiteral("تنظیمات اولیه"), this);
    InitialButton->setObjectName(QStringLiteral("InitialButton"));
    CancelButton = new QPushButton(QStringLiteral("صرفنظر"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Enter in a size box must not confirm behind the user's back.
    ConfirmButton->setAutoDefault(false);
    InitialButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    buttons->addWidget(ConfirmButton);
    buttons->addWidget(InitialButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    outer->addSpacing(6);
    outer->addLayout(buttons);

    connectGuarded(ConfirmButton, &QPushButton::clicked, this, &TfFont::ConfirmButtonClick);
    connectGuarded(InitialButton, &QPushButton::clicked, this, &TfFont::InitialButtonClick);
    // Goes straight to QDialog::reject; nothing is written, and FormShow reads the file again at
    // the next opening.
    connectGuarded(CancelButton, &QPushButton::clicked, this, &TfFont::reject);
}

// The order is a contract with the FontSettings arrays and sections(): moving an entry here alone
// would load and save one group's font under another's section. The rows are copies, but their
// pointers lead to the window's own controls.
std::array<TfFont::Row, 4> TfFont::rows() const
{
    return {{{QStringLiteral("متن:"), TextFontCmb, TextSizeEdit, TextColorCmb},
             {QStringLiteral("تیتر:"), TitrFontCmb, TitrSizeEdit, TitrColorCmb},
             {QStringLiteral("لیست:"), ListFontCmb, ListSizeEdit, ListColorCmb},
             {QStringLiteral("درخت:"), TreeFontCmb, TreeSizeEdit, TreeColorCmb}}};
}

void TfFont::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a showing asked for by the program reloads the file; restoring a minimised window keeps
    // edits not yet confirmed.
    if (!event->spontaneous())
        FormShow();
}

void TfFont::FormShow()
{
    const AppFolders &folders = m_context.folders();
    const auto values = FontSettings::load(folders);
    const auto r = rows();
    for (size_t g = 0; g < r.size(); ++g) {
        r[g].font->setFontName(values[g].font);
        ColorValue color = 0;
        // The font is set before the colour is tested. With an unreadable colour at index 1, row 0
        // is filled, row 1 has only its new font, and rows 2 and 3 stay as they were.
        if (!ColorText::tryFromText(values[g].color, &color)) {
            // The file's existence is asked about only after a colour has failed, to choose
            // between naming the bad value with its section and pointing to the initial settings.
            // The text is captured by value because the queued call runs after this method has
            // returned.
            const QString text = FontSettings::exists(folders)
                ? QStringLiteral("رنگ «%1» در بخش %2 فایل تنظیمات فونت (Font.ini) معتبر نیست.")
                      .arg(values[g].color, values[g].section)
                : QStringLiteral("فایل تنظیمات فونت (Font.ini) پیدا نشد؛ «تنظیمات اولیه» را بزنید و «تأیید» کنید.");
            // Reported once the window is on screen, not from inside its showing.
            QMetaObject::invokeMethod(
                this, [this, text] { m_context.platform().showError(this, text); }, Qt::QueuedConnection);
            return;
        }
        r[g].color->setColorValue(color);
        // Shown as the file has it, with no check; readSize judges it on confirmation.
        r[g].size->setText(toPersianDigits(values[g].size));
    }
}

void TfFont::InitialButtonClick()
{
    // Changes the controls only: the file and the main window keep their settings until the user
    // confirms.
    fill(FontSettings::initial());
}

// Unlike FormShow, has no branch for an unreadable colour, so the values must hold valid colour
// text. Its one caller passes the built-in initial settings.
void TfFont::fill(const std::array<FontSetting, 4> &values)
{
    const auto r = rows();
    for (size_t g = 0; g < r.size(); ++g) {
        r[g].font->setFontName(values[g].font);
        r[g].color->setColorValue(ColorText::fromText(values[g].color));
        r[g].size->setText(toPersianDigits(values[g].size));
    }
}

void TfFont::ConfirmButtonClick()
{
    // Every value is checked before anything is written: the main window reads the file
    // strictly at its next start.
    std::array<FontSetting, 4> values;
    const auto r = rows();
    // Stops at the first bad value, size before colour within a row, and puts the focus on that
    // control, so the user corrects one thing at a time.
    for (size_t g = 0; g < r.size(); ++g) {
        int points = 0;
        if (!readSize(r[g].size->text(), &points)) {
            m_context.platform().showMessage(
                this,
                QStringLiteral(
                    "اندازه فونت «%1» باید عدد صحیح بزرگ‌تر از صفر باشد")
                    .arg(withoutColon(r[g].label)));
            r[g].size->setFocus();
            r[g].size->selectAll();
            return;
        }
        // Must come before colorText() is read below, as a row may have no colour yet.
        if (!r[g].color->hasColor()) {
            m_context.platform().showMessage(
                this, QStringLiteral("رنگ فونت «%1» را انتخاب کنید").arg(withoutColon(r[g].label)));
            r[g].color->setFocus();
            return;
        }
        // The size is written from the parsed number, not from the typed text, which normalises
        // it: "+۰۱۲" becomes "+012", is read as 12 and is stored as "12". The section name comes
        // from the same index as the row.
        values[g] = {FontSettings::sections()[int(g)], r[g].font->fontName(), r[g].color->colorText(),
                     QString::number(points)};
    }
    // Saving comes before applying, so a failed save leaves the main window unchanged, as the
    // message says, and the entries remain for another try.
    if (!FontSettings::save(m_context.folders(), values)) {
        m_context.platform().showMessage(this, QStringLiteral("فایل تنظیمات فونت ذخیره نشد؛ تغییری اعمال نشد"));
        return;
    }
    // Receives the very values just saved, so the main window and the file agree.
    m_context.applyFonts(values);
    accept();
}
