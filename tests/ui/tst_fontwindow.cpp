/*
 * Drives the font settings window through the main window and checks that Font.ini, the window's
 * controls and the main window's widgets agree afterwards. A test first builds the fake platform
 * and the fixture, then the FontSession; a test that needs its own starting fonts writes the file
 * before the session. The window is modal, so a test acts on it in a callback given to open(),
 * keeps what it saw in local variables and compares them once the window has closed. Two tests
 * need no session: they exercise a ColorBox and a FontNameBox alone.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/colorbox.h"
#include "core/colortext.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/fontnamebox.h"
#include "core/fontsettings.h"
#include "core/persiandigits.h"
#include "windowsupport/modalhelper.h"
#include "widgets/picturebutton.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "core/rvstyle.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "settings/uFont.h"
#include "main/uMain.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

namespace {
// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike; comparing with one of the ini constants fails for both.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes untouched (no Text flag), so the \r\n line ends arrive as given, and Truncate
// drops a longer older content. The QFile closes on leaving, so the file is complete when the
// caller goes on. QVERIFY here returns from this helper only: a failure is recorded, but the
// calling test continues.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every value different from the initial settings, so that applying them shows.
const QByteArray kCustomIni = "[NormalText]\r\nFont=Arial\r\nColor=clRed\r\nSize=20\r\n\r\n"
                              "[Titr]\r\nFont=Arial\r\nColor=clGreen\r\nSize=21\r\n\r\n"
                              "[List]\r\nFont=Arial\r\nColor=clNavy\r\nSize=11\r\n\r\n"
                              "[Tree]\r\nFont=Arial\r\nColor=clMaroon\r\nSize=12\r\n\r\n";

// The exact bytes that confirming the initial settings has to produce: section order, \r\n line
// ends and the blank line after the last section all count, because tests compare the whole file
// with it.
const QByteArray kInitialIni = "[NormalText]\r\nFont=B Koodak\r\nColor=clBlack\r\nSize=13\r\n\r\n"
                               "[Titr]\r\nFont=B Davat\r\nColor=clBlue\r\nSize=14\r\n\r\n"
                               "[List]\r\nFont=Tahoma\r\nColor=clBlack\r\nSize=8\r\n\r\n"
                               "[Tree]\r\nFont=Tahoma\r\nColor=clBlack\r\nSize=8\r\n\r\n";

// A reader's session with every window; the main window reads Font.ini when it is made.
struct FontSession : AppSession
{
    explicit FontSession(Fixture &fx) : AppSession(fx) {}

    // Opens the window from the main window's "فونت" button and runs the action on it; the
    // window is closed afterwards if the action left it open. Returns how it closed.
    int open(const std::function<void(QWidget *)> &action)
    {
        // Armed before the click, because the action has to run while the modal window is up.
        auto fonts = onNextModal(action);
        ui::click(&main(), "AdvGlowButton3");
        // QVERIFY2 and QCOMPARE leave with a plain "return;", which does not compile in a function
        // returning int. The lambda called on the spot gives them a void function to leave; after
        // a failure open() still goes on to its own return.
        [&] {
            QVERIFY2(fonts.ran(), fonts.why());
            QCOMPARE(fonts.windowName(), main().fontWindow().objectName());
        }();
        // The dialog keeps its result after closing: Accepted, or Rejected when it was cancelled
        // or just closed.
        return main().fontWindow().result();
    }

    // Twelve values as the controls show them, in the file's order.
    std::array<FontSetting, 4> shown() const
    {
        // Works on an open window and also after it has closed, since the controls keep their
        // contents; tests use it both ways.
        const TfFont &f = main().fontWindow();
        // Builds one section from three controls found by prefix, so "Text" reads TextFontCmb,
        // TextColorCmb and TextSizeEdit. The size box shows Persian digits, so "۱۰" is turned into
        // "10" to be comparable with the text in the file.
        auto row = [&f](const char *section, const QString &prefix) {
            return FontSetting{QString::fromLatin1(section), ui::find<FontNameBox>(&f, prefix + "FontCmb")->fontName(),
                               ui::find<ColorBox>(&f, prefix + "ColorCmb")->colorText(),
                               toAsciiDigits(ui::find<QLineEdit>(&f, prefix + "SizeEdit")->text())};
        };
        // The order has to match the FontSettings indexes, since callers pick entries with
        // FontSettings::Titr and the like. The control prefix equals the section name except for
        // NormalText, whose controls start with "Text".
        return {{row("NormalText", "Text"), row("Titr", "Titr"), row("List", "List"), row("Tree", "Tree")}};
    }
};

// Compares the texts of all four fields, section name included, so entries in a different order do
// not pass as equal. Sizes are compared as text too: "8" and "08" would differ.
bool sameValues(const std::array<FontSetting, 4> &a, const std::array<FontSetting, 4> &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].font != b[i].font || a[i].color != b[i].color
            || a[i].size != b[i].size)
            return false;
    return true;
}

// The block has to contain text; an empty block has no fragment whose format could be read.
QTextCharFormat firstFragmentFormat(const QTextBlock &block)
{
    return block.begin().fragment().charFormat();
}
}

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name. The class has no members, so nothing is carried from one test to the next.
class TestFontWindow : public QObject
{
    Q_OBJECT
private slots:
    // Follows the initial settings along their whole way: the button changes the controls alone,
    // confirming writes the file, and the open main window takes the new fonts without a restart.
    void initialSettingsConfirmedAreWrittenAndShownAtOnce()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        // Has to come before the session, otherwise the main window would not start with these
        // fonts and the size 20 checked below would be missing.
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *main = &s.main();
        // The starting point: with 20 in force here, finding 13 after confirming proves a real
        // change.
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).size, 20);
        // A question on show in the main window takes the new styles without being recomposed.
        QuestionDocument::compose(ui::find<RichView>(main, "RichView1")->document(),
                                  *ui::find<RichView>(main, "RichView1")->styleSheetObject(), {"p", "q", "a"});

        // Filled inside the callback and checked after it, because a failing check inside would
        // leave the lambda only and the rest of the test would run on.
        std::array<FontSetting, 4> filled;
        QByteArray beforeConfirming;
        const int result = s.open([&](QWidget *f) {
            // Taken before the initial button is clicked, so it holds what the window read from
            // the file.
            filled = s.shown();
            ui::click(f, "InitialButton");
            beforeConfirming = readFile(ini);
            ui::click(f, "ConfirmButton");
        });
        QCOMPARE(filled[FontSettings::NormalText].font, QStringLiteral("Arial"));
        QCOMPARE(filled[FontSettings::Titr].color, QStringLiteral("clGreen"));
        QCOMPARE(filled[FontSettings::Tree].size, QStringLiteral("12"));
        QCOMPARE(beforeConfirming, kCustomIni);  // nothing written before confirming
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(readFile(ini), kInitialIni);
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(fake.errors.isEmpty());

        // Text style 0 follows [NormalText] and text style 1 follows [Titr].
        const RVStyle &style = *ui::find<RichView>(main, "RichView1")->styleSheetObject();
        QCOMPARE(style.textStyle(0).fontName, QStringLiteral("B Koodak"));
        QCOMPARE(style.textStyle(0).size, 13);
        QCOMPARE(style.textStyle(0).color, QColor(Qt::black));
        QCOMPARE(style.textStyle(1).fontName, QStringLiteral("B Davat"));
        QCOMPARE(style.textStyle(1).size, 14);
        QCOMPARE(style.textStyle(1).color, QColor(Qt::blue));
        // The grid takes its font from [List] and the tree from [Tree]. Both sections have the
        // same initial values, Tahoma 8 in black, so one loop serves for both.
        for (QWidget *w : {static_cast<QWidget *>(ui::find<ShadedGrid>(main, "DBGrid1")),
                           static_cast<QWidget *>(ui::find<DataTree>(main, "dxDBTreeView1"))}) {
            QCOMPARE(w->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(w->font().pointSize(), 8);
            QCOMPARE(w->palette().color(QPalette::Text), QColor(Qt::black));
        }
        // Third block of the composed question. It was composed while [Titr] had size 21 in green,
        // so 14 in blue shows that the existing text was restyled. The block after it follows
        // [NormalText] and goes from 20 to 13.
        const QTextBlock heading = ui::find<RichView>(main, "RichView1")->document()->begin().next().next();
        QCOMPARE(firstFragmentFormat(heading).fontPointSize(), 14.0);
        QCOMPARE(firstFragmentFormat(heading).foreground().color(), QColor(Qt::blue));
        QCOMPARE(firstFragmentFormat(heading.next()).fontPointSize(), 13.0);
        // The subject label is not covered by the file.
        QCOMPARE(firstFragmentFormat(ui::find<RichView>(main, "RichView1")->document()->begin()).fontPointSize(), 9.0);
    }

    // Clicks the initial button but closes without confirming: neither the file nor the main
    // window may change, and the unconfirmed values must not survive to the next opening.
    void initialSettingsClosedWriteNothing()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *main = &s.main();
        TfFont *fonts = &s.main().fontWindow();
        // Read after the session is made, so that only the font window's doings count. The time
        // adds to the content check: writing the same bytes again would leave the content equal
        // but not the time.
        const QDateTime written = QFileInfo(ini).lastModified();

        QString afterInitial;
        const int result = s.open([&](QWidget *f) {
            ui::click(f, "InitialButton");
            afterInitial = ui::find<FontNameBox>(f, "TextFontCmb")->fontName();
            f->close();
        });
        QCOMPARE(afterInitial, QStringLiteral("B Koodak"));
        // Closing a dialog by its window counts as Rejected, the same as cancelling.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(readFile(ini), kCustomIni);
        QCOMPARE(QFileInfo(ini).lastModified(), written);
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).size, 20);

        // The next opening shows the file again, not what was left in the controls.
        s.open([](QWidget *) {});
        // The action did nothing and open() closed the window, so the controls hold exactly what
        // this opening filled in.
        QVERIFY(sameValues(s.shown(), FontSettings::read(ini)));
        QCOMPARE(ui::find<FontNameBox>(fonts, "TextFontCmb")->fontName(), QStringLiteral("Arial"));
    }

    // Takes unusual values through the whole circle: controls to file on confirming, file back to
    // controls on the next opening, with each text surviving unchanged.
    void writtenFileReadsBackIntoSameControls()
    {
        FakePlatform fake;
        Fixture fx;
        FontSession s(fx);
        TfFont *fonts = &s.main().fontWindow();
        s.open([&](QWidget *f) {
            // A font that is not installed is kept as it is.
            ui::find<FontNameBox>(f, "TextFontCmb")->setEditText(QStringLiteral("Not Installed Font"));
            ui::find<QLineEdit>(f, "TextSizeEdit")->setText(QStringLiteral("17"));
            // A colour without a name. The lowest byte is red: 0x12, 0x34 and 0x56 are red 18,
            // green 52 and blue 86, which is the order the box shows further down.
            ui::find<ColorBox>(f, "TextColorCmb")->setColorValue(0x00563412);
            ui::find<FontNameBox>(f, "TitrFontCmb")->setFontName(QStringLiteral("B Davat"));
            // Typed with the Persian keyboard's digits.
            ui::find<QLineEdit>(f, "TitrSizeEdit")->setText(QStringLiteral("۲۲"));
            ui::find<ColorBox>(f, "TitrColorCmb")->setColorValue(ColorText::fromText(QStringLiteral("clWindowText")));
            // The list's font is left alone on purpose, so its section mixes an untouched value
            // with two new ones.
            ui::find<QLineEdit>(f, "ListSizeEdit")->setText(QStringLiteral("9"));
            ui::find<ColorBox>(f, "ListColorCmb")->setColorValue(ColorText::fromText(QStringLiteral("clTeal")));
            ui::find<FontNameBox>(f, "TreeFontCmb")->setFontName(QStringLiteral("B Koodak"));
            ui::find<QLineEdit>(f, "TreeSizeEdit")->setText(QStringLiteral("10"));
            ui::find<ColorBox>(f, "TreeColorCmb")->setColorValue(0x00ABCDEF);
            ui::click(f, "ConfirmButton");
        });
        // Read from the file by the settings' own reader, in the order NormalText, Titr, List,
        // Tree.
        const auto confirmed = FontSettings::read(fx.folders().fontIni());
        QCOMPARE(confirmed[0].font, QStringLiteral("Not Installed Font"));
        // A colour with no name is stored as "$" and eight hex digits, while a named one such as
        // clWindowText keeps its name and is not turned into the number it has at the moment.
        QCOMPARE(confirmed[0].color, QStringLiteral("$00563412"));
        QCOMPARE(confirmed[1].color, QStringLiteral("clWindowText"));
        // Typed as "۲۲" above: the file gets ASCII digits whichever keyboard was used.
        QCOMPARE(confirmed[1].size, QStringLiteral("22"));
        QCOMPARE(confirmed[3].color, QStringLiteral("$00ABCDEF"));

        // Scramble the controls, then let the next showing fill them from the file.
        ui::click(fonts, "InitialButton");
        // Without the click on the initial button just before, the controls would still hold the
        // confirmed values, and this opening could pass without reading anything.
        s.open([](QWidget *) {});
        QVERIFY(sameValues(s.shown(), confirmed));
        QCOMPARE(ui::find<FontNameBox>(fonts, "TextFontCmb")->fontName(), QStringLiteral("Not Installed Font"));
        // Sizes and colours as a Persian reader reads them; the file keeps its own texts.
        QCOMPARE(ui::find<QLineEdit>(fonts, "TreeSizeEdit")->text(), QStringLiteral("۱۰"));
        QCOMPARE(ui::find<ColorBox>(fonts, "TitrColorCmb")->currentText(), QStringLiteral("نوشته پنجره"));
        QCOMPARE(ui::find<ColorBox>(fonts, "TextColorCmb")->currentText(), QStringLiteral("سفارشی ۱۸، ۵۲، ۸۶"));
        QCOMPARE(ui::find<ColorBox>(fonts, "ListColorCmb")->currentText(), QStringLiteral("سبزآبی تیره"));
        QVERIFY(fake.errors.isEmpty());
    }

    // Digits typed on either keyboard show in Persian as they are typed and are stored as numbers.
    void typedDigitsShowInPersian()
    {
        FakePlatform fake;
        Fixture fx;
        FontSession s(fx);
        // Read while the window is still open and before confirming, to show that the digits
        // change during typing and not when saving.
        QString shownText, shownTitr;
        s.open([&](QWidget *f) {
            // Sends key events one character at a time, because setText would skip the handling of
            // typed input that is tested here. The character travels as the event's text with
            // Key_unknown as the key, so "1" and "۳" go the same way.
            const auto type = [](QWidget *box, const QString &text) {
                box->setFocus();
                // Selects the old text, so that the first typed digit replaces it instead of being
                // added to it.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                for (QChar c : text) {
                    QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
                    QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
                }
            };
            type(ui::find<QLineEdit>(f, "TextSizeEdit"), QStringLiteral("17"));
            // One digit from each keyboard in the same number: "2۳" has to show as "۲۳" and be
            // stored as "23".
            type(ui::find<QLineEdit>(f, "TitrSizeEdit"), QStringLiteral("2۳"));
            shownText = ui::find<QLineEdit>(f, "TextSizeEdit")->text();
            shownTitr = ui::find<QLineEdit>(f, "TitrSizeEdit")->text();
            ui::click(f, "ConfirmButton");
        });
        QCOMPARE(shownText, QStringLiteral("۱۷"));
        QCOMPARE(shownTitr, QStringLiteral("۲۳"));
        const auto confirmed = FontSettings::read(fx.folders().fontIni());
        QCOMPARE(confirmed[0].size, QStringLiteral("17"));
        QCOMPARE(confirmed[1].size, QStringLiteral("23"));
        QVERIFY(fake.errors.isEmpty());
    }

    // The cancel button closes the window and leaves the file and the windows as they were.
    void cancelChangesNothing()
    {
        FakePlatform fake;
        Fixture fx;
        writeFile(fx.folders().fontIni(), kCustomIni);
        FontSession s(fx);
        // The tree's font as the custom file set it; the size 30 entered below would show up as a
        // difference.
        const QFont before = ui::find<QWidget>(&s.main(), "dxDBTreeView1")->font();
        const int result = s.open([](QWidget *f) {
            ui::find<QLineEdit>(f, "TreeSizeEdit")->setText(QStringLiteral("30"));
            ui::find<ColorBox>(f, "TreeColorCmb")->setColorValue(ColorText::fromText(QStringLiteral("clLime")));
            ui::click(f, "CancelButton");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(readFile(fx.folders().fontIni()), kCustomIni);
        QCOMPARE(ui::find<QWidget>(&s.main(), "dxDBTreeView1")->font(), before);
        QVERIFY(fake.errors.isEmpty() && fake.messages.isEmpty());
    }

    // A row spoils one control: sizeBox names the size field that gets the text in size, or
    // colorBox names the colour box to be cleared. An empty name means that this kind of control
    // is left alone.
    void refusedValuesWriteNothing_data()
    {
        QTest::addColumn<QString>("sizeBox");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("colorBox");
        QTest::addColumn<QString>("message");
        const QString sizeText = QStringLiteral("اندازه فونت «%1» باید عدد صحیح بزرگ\u200cتر از صفر باشد");
        QTest::newRow("letters") << "TextSizeEdit"
                                 << "abc"
                                 << "" << sizeText.arg(QStringLiteral("متن"));
        QTest::newRow("fraction") << "TreeSizeEdit"
                                  << "12.5"
                                  << "" << sizeText.arg(QStringLiteral("درخت"));
        // Here the size is empty on purpose: the field is named, so it is cleared before
        // confirming.
        QTest::newRow("empty") << "ListSizeEdit"
                               << ""
                               << "" << sizeText.arg(QStringLiteral("لیست"));
        QTest::newRow("zero") << "TitrSizeEdit"
                              << "0"
                              << "" << sizeText.arg(QStringLiteral("تیتر"));
        QTest::newRow("negative") << "TitrSizeEdit"
                                  << "-3"
                                  << "" << sizeText.arg(QStringLiteral("تیتر"));
        QTest::newRow("no colour") << ""
                                   << ""
                                   << "TreeColorCmb" << QStringLiteral("رنگ فونت «درخت» را انتخاب کنید");
    }

    // One invalid value has to stop the whole confirmation: a single message appears, the window
    // stays open, and no section is saved or applied, not even the valid ones.
    void refusedValuesWriteNothing()
    {
        QFETCH(QString, sizeBox);
        QFETCH(QString, size);
        QFETCH(QString, colorBox);
        QFETCH(QString, message);
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *main = &s.main();
        bool openAfterRefusal = false;
        s.open([&](QWidget *f) {
            // Makes the other values valid and different from the file, so that even a partial
            // save or a partly applied font would show.
            ui::click(f, "InitialButton");
            // Asks for the field's name and not for the text, since the "empty" row has a field
            // but no text.
            if (!sizeBox.isEmpty())
                ui::find<QLineEdit>(f, sizeBox)->setText(size);
            if (!colorBox.isEmpty())
                ui::find<ColorBox>(f, colorBox)->clearColor();
            ui::click(f, "ConfirmButton");
            // Has to be read inside the callback, because open() closes a window that was left
            // open.
            openAfterRefusal = f->isVisible();
        });
        QCOMPARE(fake.messages, QStringList{message});
        QVERIFY(openAfterRefusal);
        QCOMPARE(readFile(ini), kCustomIni);
        // Still the custom sizes: 20 and not the initial 13 here, 11 and not 8 for the grid.
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).size, 20);
        QCOMPARE(ui::find<ShadedGrid>(main, "DBGrid1")->font().pointSize(), 11);
    }

    // Controls are filled in file order, and the first colour that cannot be read ends the
    // filling. Three states are told apart: filled from the file, stopped at, and not reached.
    void unreadableColourIsReportedOnceAndFillingStops()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        QByteArray bad = kCustomIni;
        bad.replace("Color=clGreen", "Color=blue");
        FontSession s(fx);
        TfFont *fonts = &s.main().fontWindow();
        // Gives the controls known contents before the opening under test, so that a control which
        // was not reached can be recognised by its initial value.
        ui::click(fonts, "InitialButton");
        // Written after the session is made, so the main window starts from a readable file and
        // the one error counted below comes from the font window.
        writeFile(ini, bad);
        std::array<FontSetting, 4> filled;
        // The report may come after the window has appeared, so the callback waits for it. The
        // wait's result is dropped because the number of errors is checked below.
        s.open([&](QWidget *) {
            (void)QTest::qWaitFor([&] { return !fake.errors.isEmpty(); });
            filled = s.shown();
        });
        QCOMPARE(fake.errors.size(), 1);
        QVERIFY(fake.errors.first().contains(QStringLiteral("blue")));
        QCOMPARE(filled[FontSettings::NormalText].font, QStringLiteral("Arial"));
        QCOMPARE(filled[FontSettings::NormalText].size, QStringLiteral("20"));
        QCOMPARE(filled[FontSettings::Titr].font, QStringLiteral("Arial"));
        // Stopped at Titr's colour: what follows keeps what it showed before.
        QCOMPARE(filled[FontSettings::Titr].color, QStringLiteral("clBlue"));
        // The file has 21 for this size; 14 proves that filling did not go on past the colour.
        QCOMPARE(filled[FontSettings::Titr].size, QStringLiteral("14"));
        QCOMPARE(filled[FontSettings::List].font, QStringLiteral("Tahoma"));
    }

    void missingFileIsReportedAndWindowStillOpens()
    {
        FakePlatform fake;
        Fixture fx;
        FontSession s(fx);
        // Removed after the main window is made, so the font window is the one that finds it
        // missing. The check also proves that there was a file to remove.
        QVERIFY(QFile::remove(fx.folders().fontIni()));
        bool shown = false;
        QStringList errorsWhileOpen;
        s.open([&](QWidget *f) {
            shown = f->isVisible();
            (void)QTest::qWaitFor([&] { return !fake.errors.isEmpty(); });
            // Copied here, so errors from opening can be told from errors caused by the
            // confirmation that follows; the total of 1 below shows that confirming added none.
            errorsWhileOpen = fake.errors;
            // Initial settings then confirm recreates the file.
            ui::click(f, "InitialButton");
            ui::click(f, "ConfirmButton");
        });
        QVERIFY(shown);
        QCOMPARE(errorsWhileOpen.size(), 1);
        QVERIFY(errorsWhileOpen.first().contains(QStringLiteral("Font.ini")));
        QCOMPARE(fake.errors.size(), 1);
        // The file is built whole from the controls, so no old file is needed as a base.
        QCOMPARE(readFile(fx.folders().fontIni()), kInitialIni);
    }

    void colourBoxKeepsNamesAndOneEntryForOthers()
    {
        FakePlatform fake;
        // Takes the installed platform, so the fake has to be made before the box; it answers the
        // colour dialog later on.
        ColorBox box(FakePlatform::installed());
        // Number of entries in a fresh box, the measure for the counts below.
        const int named = box.count();
        QVERIFY(!box.hasColor());
        box.setColorValue(ColorText::fromText(QStringLiteral("clRed")));
        QCOMPARE(box.currentText(), QStringLiteral("قرمز"));
        QCOMPARE(box.currentIndex(), ColorText::names().indexOf(QStringLiteral("clRed")));
        QCOMPARE(box.count(), named);
        // The first unnamed colour adds one entry. The next one, 0x00654321, reuses that entry, so
        // the list does not grow with each colour chosen.
        box.setColorValue(0x00123456);
        QCOMPARE(box.currentText(), QStringLiteral("سفارشی ۸۶، ۵۲، ۱۸"));
        QCOMPARE(box.colorText(), QStringLiteral("$00123456"));
        QCOMPARE(box.count(), named + 1);
        box.setColorValue(0x00654321);
        QCOMPARE(box.colorText(), QStringLiteral("$00654321"));
        QCOMPARE(box.count(), named + 1);
        box.setColorValue(ColorText::fromText(QStringLiteral("clWindowText")));
        QCOMPARE(box.currentText(), QStringLiteral("نوشته پنجره"));
        QVERIFY(box.currentIndex() < named);
        // The entry for the unnamed colour stays in the list although a named colour is current
        // again.
        QCOMPARE(box.count(), named + 1);

        // The last entry asks the colour dialog; cancelling keeps the colour the box held.
        fake.colorAnswers = {std::nullopt, QColor(0, 0, 255)};
        // Emitted by hand, because activated stands for a choice made by the user and changing the
        // index in code does not send it. The prepared answers are used in order: first a
        // cancelled dialog, then blue.
        emit box.activated(box.otherColorIndex());
        QCOMPARE(box.colorText(), QStringLiteral("clWindowText"));
        emit box.activated(box.otherColorIndex());
        // The dialog returned plain RGB 0, 0, 255, which matches a named colour, so the name is
        // given and not a "$" number.
        QCOMPARE(box.colorText(), QStringLiteral("clBlue"));
        QCOMPARE(fake.colorDialogInitial.size(), 2);
    }

    // A name the box does not know gets an entry of its own. Setting it again in other letter case
    // finds that entry, so the count grows by one and the first spelling stays. An empty name
    // leaves the box with no font.
    void fontBoxKeepsNamesThatAreNotInstalled()
    {
        FontNameBox box;
        const int installed = box.count();
        box.setFontName(QStringLiteral("B Koodak"));
        box.setFontName(QStringLiteral("b koodak"));
        QCOMPARE(box.fontName(), QStringLiteral("B Koodak"));
        QCOMPARE(box.count(), installed + 1);
        box.setFontName(QString());
        QCOMPARE(box.fontName(), QString());
    }

    // The file has to be saved before anything is applied: when saving fails, the window stays
    // open with the user's choices and the main window keeps its fonts.
    void unwritableFileIsReportedAndNothingApplied()
    {
        FakePlatform fake;
        Fixture fx;
        const QString ini = fx.folders().fontIni();
        writeFile(ini, kCustomIni);
        FontSession s(fx);
        TfMain *main = &s.main();
        // A folder where the file should be: the new file cannot replace it.
        QVERIFY(QFile::remove(ini));
        // Done after the session is made, since the main window still needed the real file to
        // start with size 20.
        QVERIFY(QDir().mkpath(ini));
        bool openAfterFailure = false;
        s.open([&](QWidget *f) {
            ui::click(f, "InitialButton");
            ui::click(f, "ConfirmButton");
            openAfterFailure = f->isVisible();
        });
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(openAfterFailure);
        QCOMPARE(ui::find<RichView>(main, "RichView1")->styleSheetObject()->textStyle(0).size, 20);
        // The failed save left the folder in place.
        QVERIFY(QFileInfo(ini).isDir());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below it for the
// signals and slots code to be built.
QAKB_TEST_MAIN(TestFontWindow)
#include "tst_fontwindow.moc"
