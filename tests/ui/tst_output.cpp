/*
 * Exercises what a reader can do with a displayed question: copy it, save it as RTF, preview it
 * and print it. A test builds either a bare View or a whole AppSession over a Fixture, with a fake
 * platform standing in for clipboard, file dialogs, confirmations, error boxes and the print
 * dialog. Answers are queued on the fake before the action is triggered, and what it recorded is
 * checked afterwards together with the files left on disk. The preview tests drive the form
 * through its named child widgets, so those object names and the order of the zoom list are part
 * of what is tested.
 */
#include "windowsupport/testmain.h"
#include "output/PreviewUnit.h"
#include "core/documentoutput.h"
#include "core/persiandigits.h"
#include "windowsupport/controls.h"
#include "support/filesizelimit.h"
#include "tools/admincommands.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "output/documentprint.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "core/fontsettings.h"
#include "windowsupport/modalhelper.h"
#include "output/outputcommands.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "core/rtfreader.h"
#include "core/rtfwriter.h"
#include "core/rvstyle.h"
#include "data/uDM.h"
#include "main/uMain.h"

#include <QAction>
#include <QComboBox>
#include <QGraphicsView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {
// Compared for equality with the recorded errors, so a change of wording breaks the zoom test. It
// asks for a number between 10 and 500, the limits that the rows of zoomByTyping_data test from
// both sides.
const QString kZoomMessage = QStringLiteral("لطفا عددی بین ۱۰ تا ۵۰۰ وارد نمایید.");

// Collects plain paragraph texts only, so two documents compare equal even when their fonts,
// colours or alignment differ.
QStringList blockTexts(const QTextDocument &doc)
{
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

// A file that cannot be opened gives an empty array, the same as an empty file. Callers that must
// tell these apart check for existence or for non-empty content themselves.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds text of a chosen length to force a number of pages. Lines are numbered from 1 and joined
// without a trailing newline, so 3 gives three lines with two breaks, and 0 gives an empty string.
QString answerOfLines(int lines)
{
    QStringList all;
    for (int i = 1; i <= lines; ++i)
        all << QStringLiteral("سطر %1 از پاسخ، با متنی به اندازه یک خط کامل برای صفحه بندی.").arg(i);
    return all.join(QLatin1Char('\n'));
}

// A question view with its own style sheet and a composed question.
struct View
{
    explicit View(const QString &answer = QStringLiteral("پاسخ کوتاه"))
    {
        // The view is given a pointer to the style, and the style must be set before composing.
        view.setStyleSheetObject(&style);
        // The sample question holds braces and a backslash, which are control characters in RTF,
        // so the save tests also cover their escaping.
        QuestionDocument::compose(
            view.document(), style,
            {QStringLiteral("احکام/نماز"), QStringLiteral("آیا {نماز} مسافر \\ شکسته است؟"), answer});
        view.resize(400, 300);
    }
    // Declared before the view because members are destroyed in reverse order: the style outlives
    // the view that points to it.
    RVStyle style;
    RichView view;
};

// The print dialog of a test: it checks what it was given and chooses as a user would.
class PrintingPlatform : public FakePlatform
{
public:
    // Left empty, it makes printDialog() return false, which is how a test plays a user who
    // cancels.
    std::function<bool(QPrinter *)> dialog;
    int dialogs = 0;
    // Counts the call before answering, so a cancelled dialog is counted too. The printer passed
    // on is the caller's own, so settings made by the callback are seen by the code that asked.
    bool printDialog(QWidget *, QPrinter *printer) override
    {
        ++dialogs;
        return dialog ? dialog(printer) : false;
    }
};

// Counts page objects in the raw bytes of a PDF instead of rendering it. This relies on the page
// dictionaries being written uncompressed. A missing file counts as 0 pages.
int pdfPageCount(const QString &path)
{
    // The lookahead skips the page tree node: "/Type /Page" counts, "/Type /Pages" does not.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    // Latin-1 maps every byte to one character, so binary streams in the file cannot upset the
    // decoding.
    const QString text = QString::fromLatin1(readAll(path));
    int count = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

// The box around everything that is not white.
QRect inkBox(const QImage &image)
{
    // The start values lie outside the image on the far side, so the first coloured pixel sets all
    // four edges at once.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                // The mask above drops the alpha byte, so only the colour decides whether a pixel
                // is ink.
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // With no ink, right is still -1 and a null rectangle is returned. Otherwise both corners are
    // inclusive: ink in columns 10 to 20 gives left() 10 and right() 20.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Sends the event straight to the widget and returns when it has been handled, so neither keyboard
// focus nor an event loop is needed. It carries no text and therefore suits keys such as Return
// only.
void press(QWidget *w, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Delivers the focus-out event without really moving the focus, so the widget reacts as if the
// user had tabbed away.
void leave(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}
}

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table, and the
// slot of the same name without the ending runs once per row.
class TestOutput : public QObject
{
    Q_OBJECT
private slots:
    void copyPutsSelectionOnClipboard()
    {
        FakePlatform fake;
        View v;
        QAction copy(nullptr), save(nullptr);
        QWidget owner;
        // The nullptr takes the place of the print action, which is not needed here.
        OutputCommands::attach(FakePlatform::installed(), &v.view, &copy, &save, nullptr, &owner);

        // find() returns a cursor that has the match selected, so giving it to the view selects
        // exactly that text.
        const QTextCursor found = v.view.document()->find(QStringLiteral("مسافر \\ شکسته"));
        QVERIFY(!found.isNull());
        v.view.setTextCursor(found);
        copy.trigger();
        QCOMPARE(fake.clipboard, QStringList{QStringLiteral("مسافر \\ شکسته")});

        // A selection across paragraphs keeps its line breaks.
        QTextCursor across(v.view.document());
        // The first call sets anchor and position at the heading, the second moves only the
        // position. The selection thus runs over the paragraph end between the heading and the
        // question.
        across.setPosition(v.view.document()->find(QStringLiteral("پرسش:")).selectionStart());
        across.setPosition(v.view.document()->find(QStringLiteral("آیا")).selectionEnd(), QTextCursor::KeepAnchor);
        v.view.setTextCursor(across);
        copy.trigger();
        // The expected break is CR LF. QTextCursor::selectedText() would give U+2029 between
        // paragraphs, so the copied text has to be converted.
        QCOMPARE(fake.clipboard.last(), QStringLiteral("پرسش:\r\nآیا"));

        // Nothing selected: the whole question, not an empty clipboard.
        QTextCursor none(v.view.document());
        // A fresh cursor stands at position 0 without a selection, which clears the selection left
        // from the step before.
        v.view.setTextCursor(none);
        copy.trigger();
        // Three triggers so far, three clipboard entries: the copy without a selection must still
        // put something there.
        QCOMPARE(fake.clipboard.size(), 3);
        QVERIFY(fake.clipboard.last().startsWith(QStringLiteral("موضوع: ")));
        QVERIFY(fake.clipboard.last().contains(QStringLiteral("پرسش:\r\nآیا")));
        QVERIFY(fake.clipboard.last().contains(QStringLiteral("مسافر \\ شکسته")));
    }

    // The three rows cover a foreign suffix, no suffix and the right suffix. All of them must end
    // as notes.rtf.
    void saveWritesWholeDocument_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("notes.txt") << "notes.txt"
                                   << "notes.rtf";
        QTest::newRow("notes") << "notes"
                               << "notes.rtf";
        QTest::newRow("notes.rtf") << "notes.rtf"
                                   << "notes.rtf";
    }
    void saveWritesWholeDocument()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        FakePlatform fake;
        QTemporaryDir dir;
        View v;
        QAction copy(nullptr), save(nullptr);
        QWidget owner;
        OutputCommands::attach(FakePlatform::installed(), &v.view, &copy, &save, nullptr, &owner);
        // Only a part is selected; the file still holds the whole document.
        v.view.setTextCursor(v.view.document()->find(QStringLiteral("نماز")));
        // Queued before the trigger, because the save asks for the file name while the action is
        // being handled.
        fake.fileAnswers.push_back(dir.filePath(chosen));
        save.trigger();

        QCOMPARE(fake.lastFilter, QStringLiteral("سند متن غنی (*.rtf)"));
        // Comparing the complete listing also proves that no second file was created under the
        // typed name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        const QByteArray bytes = readAll(dir.filePath(written));
        // The file is read back through RtfReader and compared by paragraph text, so the check
        // covers content and paragraph breaks but not formatting.
        QTextDocument back;
        QVERIFY(RtfReader::read(bytes, &back));
        QCOMPARE(blockTexts(back), blockTexts(*v.view.document()));
        QVERIFY(fake.errors.isEmpty());
        QVERIFY(fake.messages.isEmpty());
    }

    // In each row the final name is notes.rtf, which already exists, so the question must come up
    // whether or not the user typed the suffix.
    void replacingAsksAboutTheFileWritten_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("yes");
        QTest::newRow("notes.txt, no") << "notes.txt" << false;
        QTest::newRow("notes, no") << "notes" << false;
        QTest::newRow("notes, yes") << "notes" << true;
        QTest::newRow("notes.rtf, yes") << "notes.rtf" << true;
    }
    void replacingAsksAboutTheFileWritten()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, yes);
        FakePlatform fake;
        // Holds one answer only, for the single confirmation this test expects.
        fake.confirmAnswers = {yes};
        QTemporaryDir dir;
        {
            // The inner block closes the file, so its content is on disk before the save looks at
            // it.
            QFile old(dir.filePath(QStringLiteral("notes.rtf")));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // A file of the typed name that will not be written is no reason to ask.
        QFile(dir.filePath(QStringLiteral("other.txt"))).open(QIODevice::WriteOnly);
        View v;
        QWidget owner;
        fake.fileAnswers.push_back(dir.filePath(chosen));
        // The result follows the user's answer: a refused replacement is reported as not saved.
        QCOMPARE(OutputCommands::saveAsRtf(FakePlatform::installed(), &v.view, &owner), yes);
        // Equal lists mean that the one question asked was also recorded as a loss confirmation.
        QCOMPARE(fake.lossConfirmations, fake.confirmations);
        QCOMPARE(fake.confirmations.size(), 1);
        QVERIFY2(fake.confirmations.first().contains(QStringLiteral("notes.rtf")),
                 qPrintable(fake.confirmations.first()));
        // The content is still "old" exactly when the answer was no. For yes = true the comparison
        // gives false, and so does !yes.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("notes.rtf"))) == "old", !yes);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));

        // This name becomes other.rtf, which does not exist. Only other.txt does, so the save goes
        // through and the number of confirmations stays at 1.
        fake.fileAnswers.push_back(dir.filePath(QStringLiteral("other.txt")));
        QVERIFY(OutputCommands::saveAsRtf(FakePlatform::installed(), &v.view, &owner));
        QCOMPARE(fake.confirmations.size(), 1);
    }

    // No file name is queued, which stands for a cancelled file dialog. Cancelling returns false
    // but must not be reported as an error.
    void cancelledSaveWritesNothing()
    {
        FakePlatform fake;
        QTemporaryDir dir;
        View v;
        QWidget owner;
        QVERIFY(!OutputCommands::saveAsRtf(FakePlatform::installed(), &v.view, &owner));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(fake.errors.isEmpty());
    }

    void failedSaveIsReported()
    {
        FakePlatform fake;
        QTemporaryDir dir;
        View v;
        QWidget owner;
        // The parent folder does not exist, so the file cannot be created whatever its name.
        const QString missing = dir.filePath(QStringLiteral("no such folder/notes.txt"));
        fake.fileAnswers.push_back(missing);
        QVERIFY(!OutputCommands::saveAsRtf(FakePlatform::installed(), &v.view, &owner));
        QCOMPARE(fake.errors.size(), 1);
        QVERIFY(fake.errors.first().startsWith(QStringLiteral("فایل ذخیره نشد")));
        // The message must name the file that was to be written, with the replaced suffix, not the
        // notes.txt that was typed.
        QVERIFY(fake.errors.first().contains(QStringLiteral("notes.rtf")));
        // The save must not create the missing folder on its own.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("no such folder"))));
    }

    // The disk fills up while the file is written: the old file stays whole, no half-written
    // file is left, and the user is told.
    void fullDiskKeepsOldFile()
    {
        FakePlatform fake;
        QTemporaryDir dir;
        // 200 lines of more than 50 characters make over 10000 characters, so the output cannot
        // fit in the 4096 bytes allowed below.
        View v(answerOfLines(200));
        QWidget owner;
        const QString path = dir.filePath(QStringLiteral("notes.rtf"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("{\\rtf1 old}");
        }
        fake.fileAnswers.push_back(path);
        bool saved = true;
        {
            // Kept in its own block so that the limit object is gone before the checks run.
            FileSizeLimit limit(4096);
            saved = OutputCommands::saveAsRtf(FakePlatform::installed(), &v.view, &owner);
        }
        QVERIFY(!saved);
        QCOMPARE(readAll(path), QByteArray("{\\rtf1 old}"));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // fail the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("notes.rtf")});
        QCOMPARE(fake.errors.size(), 1);
    }

    // The main window's context menu works on its view; the admin tool writes the same file.
    void mainWindowSaveAndAdminDocumentAgree()
    {
        FakePlatform fake;
        Fixture fx;
        QTemporaryDir out;
        // The fonts differ from the initial ones and are written before the session starts. The
        // byte comparison further down therefore also shows that window and admin command use the
        // same stored settings.
        auto fonts = FontSettings::initial();
        fonts[FontSettings::NormalText].font = QStringLiteral("Nazli");
        fonts[FontSettings::NormalText].size = QStringLiteral("15");
        fonts[FontSettings::Titr].color = QStringLiteral("clGreen");
        QVERIFY(FontSettings::write(fx.folders().fontIni(), fonts));
        const qint64 top = fx.addBranch(QStringLiteral("احکام"));
        // The branch name itself contains a slash, which must come through unchanged beside the
        // slashes that join the path.
        const qint64 leaf = fx.addBranch(QStringLiteral("نماز/روزه"), top);
        // Mixes braces, a backslash, line breaks and an emoji. The emoji lies outside the 16-bit
        // range and takes two QChars, a case the RTF writer has to handle.
        const qint64 key = fx.addQuestion(leaf, QStringLiteral("پرسش {یک}\nخط دوم 😀"),
                                          QStringLiteral("پاسخ \\ یک\nپاسخ دو"));
        AppSession s(fx);
        TfMain *main = &s.main();
        main->show();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(leaf));
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));
        const QString shown = ui::find<RichView>(main, "RichView1")->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("احکام/نماز/روزه")), qPrintable(shown));

        QVERIFY(ui::find<QAction>(main, "N6")->isVisible());
        // The typed suffix .doc is replaced, which is why window.rtf is read below.
        fake.fileAnswers.push_back(out.filePath(QStringLiteral("window.doc")));
        ui::click(main, "rtf1");
        const QByteArray fromWindow = readAll(out.filePath(QStringLiteral("window.rtf")));
        // Needed before the comparison below: readAll() returns an empty array for a missing file,
        // and two missing files would compare equal.
        QVERIFY(!fromWindow.isEmpty());

        // The command writes its output and errors into these strings instead of the console. The
        // callback in AdminIo answers any prompt with an empty string.
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        AdminIo io{o, e, [](const QString &, bool) { return QString(); }};
        const QString file = out.filePath(QStringLiteral("admin.rtf"));
        QCOMPARE(runAdminCommand({QStringLiteral("document"), QString::number(key), QStringLiteral("-o"), file,
                                  QStringLiteral("--dir"), fx.dir()},
                                 QString(), io),
                 0);
        // Compares bytes, not just text, so fonts, colours and escapes must agree as well.
        QCOMPARE(readAll(file), fromWindow);

        // An ID 100 above the one just added belongs to no question: the command must return 1 and
        // leave no file behind.
        QCOMPARE(runAdminCommand({QStringLiteral("document"), QString::number(key + 100), QStringLiteral("-o"),
                                  out.filePath(QStringLiteral("none.rtf")), QStringLiteral("--dir"), fx.dir()},
                                 QString(), io),
                 1);
        QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("none.rtf"))));
        // Without -o the call itself is wrong, and that gives 2, distinct from the 1 for an
        // unknown question.
        QCOMPARE(runAdminCommand({QStringLiteral("document"), QString::number(key), QStringLiteral("--dir"), fx.dir()},
                                 QString(), io),
                 2);

        // Nothing has been selected in the view, so the whole question is copied, heading
        // included.
        ui::click(main, "N5");
        QCOMPARE(fake.clipboard.size(), 1);
        QVERIFY(fake.clipboard.first().contains(QStringLiteral("پرسش:")));
    }

    void persianQuestionReadsInPersianLetters_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("persianForms");
        QTest::newRow("Persian") << "Fa" << true;
        QTest::newRow("Arabic") << "Ar" << false;
    }

    // Arabic Yeh and Kaf as the editor stored them: shown, copied and saved in Persian forms
    // for a Persian question, the stored row untouched; another language keeps its letters.
    void persianQuestionReadsInPersianLetters()
    {
        QFETCH(QString, lang);
        QFETCH(bool, persianForms);
        FakePlatform fake;
        Fixture fx;
        QTemporaryDir out;
        // Typed with Arabic Kaf (U+0643) and Yeh (U+064A). The expected Persian texts below use
        // U+06A9 and U+06CC, which look much alike on screen but compare as different.
        const QString question = QStringLiteral("مسواك پاك علي");
        const QString answer = QStringLiteral("يك پاسخ");
        const qint64 leaf = fx.addBranch(QStringLiteral("احکام"));
        const qint64 key = fx.addQuestion(leaf, question, answer);
        // The language is set in the row before the session opens, so the window loads the
        // question with it.
        fx.exec(QStringLiteral("UPDATE Main SET Lang = ? WHERE ID = ?"), {lang, key});
        AppSession s(fx);
        TfMain *main = &s.main();
        main->show();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(leaf));
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));

        const QString shownQuestion = persianForms ? QStringLiteral("مسواک پاک علی") : question;
        const QString shownAnswer = persianForms ? QStringLiteral("یک پاسخ") : answer;
        const QString shown = ui::find<RichView>(main, "RichView1")->toPlainText();
        QVERIFY2(shown.contains(shownQuestion) && shown.contains(shownAnswer), qPrintable(shown));

        ui::click(main, "N5");
        QCOMPARE(fake.clipboard.size(), 1);
        QVERIFY2(fake.clipboard.first().contains(shownQuestion), qPrintable(fake.clipboard.first()));

        fake.fileAnswers.push_back(out.filePath(QStringLiteral("q.rtf")));
        ui::click(main, "rtf1");
        QTextDocument back;
        QVERIFY(RtfReader::read(readAll(out.filePath(QStringLiteral("q.rtf"))), &back));
        // contains() on a string list matches whole entries, so a paragraph must equal the
        // expected text exactly. The checks on the view and the clipboard look for a part only.
        QVERIFY(blockTexts(back).contains(shownQuestion));
        QVERIFY(blockTexts(back).contains(shownAnswer));

        // Reads the stored columns directly, to show that the conversion happens on display and
        // never reaches the database.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT Q FROM Main WHERE ID = ?"), {key}).toString(), question);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT A FROM Main WHERE ID = ?"), {key}).toString(), answer);
    }

    void mainWindowPrintOpensAndFreesPreview()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 leaf = fx.addBranch(QStringLiteral("اخلاق"));
        fx.addQuestion(leaf, QStringLiteral("پرسش"), QStringLiteral("پاسخ"));
        AppSession s(fx);
        TfMain *main = &s.main();
        main->show();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(leaf));
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains(QStringLiteral("اخلاق")));
        // A QPointer turns null when its object is deleted, which lets the test see that the form
        // was freed after closing.
        QPointer<TPreviewForm> seen;
        QString status;
        QMarginsF margins;
        // Registered before the click, because a modal form blocks the click until it is closed.
        // Status and margins are copied inside the callback, as the form no longer exists when the
        // click returns.
        auto shown = whenModalShows([&](QWidget *m) {
            seen = qobject_cast<TPreviewForm *>(m);
            if (seen) {
                status = ui::find<QLabel>(seen, "lblPrintPreviewStatus")->text();
                margins = seen->printer()->pageLayout().margins(QPageLayout::Millimeter);
            }
            m->close();
        });
        ui::click(main, "N6");
        // The flag shows that the callback ran at all. Without it, a null pointer below would also
        // pass if no form had ever opened.
        QVERIFY(*shown);
        QCOMPARE(status, QStringLiteral("۱ از ۱"));
        QVERIFY(seen.isNull());
        QCOMPARE(margins.left(), 20.0);
        QCOMPARE(margins.right(), 15.0);
    }

    void previewMargins()
    {
        FakePlatform fake;
        View v;
        TPreviewForm form(FakePlatform::installed());
        // Before preview() each margin is 20 mm. Afterwards the printer's layout has 15 mm at the
        // right and the top, so preview() is what sets these two.
        QCOMPARE(ui::find<DocumentPrint>(&form, "RVPrint")->margins(), QMarginsF(20, 20, 20, 20));
        form.preview(*v.view.document());
        const QMarginsF m = form.printer()->pageLayout().margins(QPageLayout::Millimeter);
        QCOMPARE(m.left(), 20.0);
        QCOMPARE(m.right(), 15.0);
        QCOMPARE(m.top(), 15.0);
        QCOMPARE(m.bottom(), 20.0);
        QCOMPARE(form.windowTitle(), QStringLiteral("پیش نمایش چاپ"));
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // The last two of the nine entries are page width (7) and whole page (8). Other tests
        // choose them by these numbers, so an inserted entry would shift them.
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->count(), 9);
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->itemText(7), QStringLiteral("عرض صفحه"));
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->itemText(8), QStringLiteral("تمام صفحه"));
    }

    // The drawn page keeps inside the margins, right-aligned against the right margin, with no
    // background, whichever way it is drawn.
    void drawnPageKeepsMargins_data()
    {
        // Carried as int because QTest needs a registered type for a column. The test casts it
        // back to the enum.
        QTest::addColumn<int>("drawing");
        QTest::newRow("paper") << int(DocumentPrint::Drawing::Layout);
        QTest::newRow("preview") << int(DocumentPrint::Drawing::Glyphs);
    }
    void drawnPageKeepsMargins()
    {
        QFETCH(int, drawing);
        View v;
        // A red page background serves as a probe: if either drawing mode painted it, the pixel
        // scan below would find it.
        QTextFrameFormat root = v.view.document()->rootFrame()->frameFormat();
        root.setBackground(Qt::red);
        v.view.document()->rootFrame()->setFrameFormat(root);
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        DocumentPrint print;
        // Only right and top are set. The left margin keeps its starting value of 20 mm, which the
        // check of ink.left() relies on.
        print.setRightMargin(15);
        print.setTopMargin(15);
        print.formatPages(*v.view.document(), &printer);
        QCOMPARE(print.pagesCount(), 1);

        // The image covers the whole sheet, while drawing starts at the printable area. Shifting
        // the painter by that area's corner lets ink positions be measured from the edge of the
        // paper.
        const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
        QImage image(paper.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(printer.pageRect(QPrinter::DevicePixel).topLeft());
        print.drawPages(&painter, &printer, 1, 1, DocumentPrint::Drawing(drawing));
        painter.end();

        // Turns millimetres into pixels. At 96 dpi, for example, this is about 3.78, so 20 mm is
        // 75.6 pixels and the ink may begin at column 74 or later.
        const double perMm = printer.resolution() / 25.4;
        const QRect ink = inkBox(image);
        QVERIFY(!ink.isNull());
        QVERIFY2(ink.left() >= qFloor(20 * perMm) - 1, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= qFloor(15 * perMm) - 1, qPrintable(QString::number(ink.top())));
        const int rightMargin = image.width() - qCeil(15 * perMm);
        QVERIFY2(ink.right() <= rightMargin + 1, qPrintable(QString::number(ink.right())));
        // Together with the check before it, this pins the ink's right edge to a band of a few
        // pixels at the margin, proving right alignment and not just text inside the page.
        QVERIFY2(ink.right() >= rightMargin - 4, qPrintable(QString::number(ink.right())));
        // A background would fill an area, so looking at every third pixel in both directions is
        // enough to find it.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3) {
                const QColor c = image.pixelColor(x, y);
                QVERIFY(!(c.red() > 200 && c.green() < 60 && c.blue() < 60));
            }
        // The first line, "موضوع: " and the path, starts at the right margin.
        const QRect firstLine = inkBox(image.copy(0, ink.top(), image.width(), qCeil(4 * perMm)));
        QVERIFY(firstLine.right() >= rightMargin - 4);
        // The line is short, so if it reached into the left half it would not be aligned to the
        // right.
        QVERIFY(firstLine.left() > image.width() / 2);
    }

    void onePageHasNoPageButtons()
    {
        FakePlatform fake;
        View v;
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The label shows page and count in Persian digits, here "1 of 1".
        QCOMPARE(ui::find<QLabel>(&form, "lblPrintPreviewStatus")->text(), QStringLiteral("۱ از ۱"));
        for (const char *button : {"btnPrintFirst", "btnPrintPrior", "btnPrintNext", "btnPrintLast"})
            QVERIFY(!ui::find<QToolButton>(&form, button)->isEnabled());
    }

    void pageButtonsWalkSeveralPages()
    {
        FakePlatform fake;
        View v(answerOfLines(160));
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const int count = ui::find<DocumentPrint>(&form, "RVPrint")->pagesCount();
        // At least three pages are needed so that a middle page exists on which all four buttons
        // are enabled.
        QVERIFY(count >= 3);
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->pageCount(), count);
        // Packs the four buttons and the label into one string, such as "FPNL 2" followed by the
        // count, so one comparison covers both. Digits are turned into ASCII to let the expected
        // text be built with arg().
        auto state = [&form] {
            QString s;
            s += ui::find<QToolButton>(&form, "btnPrintFirst")->isEnabled() ? 'F' : '-';
            s += ui::find<QToolButton>(&form, "btnPrintPrior")->isEnabled() ? 'P' : '-';
            s += ui::find<QToolButton>(&form, "btnPrintNext")->isEnabled() ? 'N' : '-';
            s += ui::find<QToolButton>(&form, "btnPrintLast")->isEnabled() ? 'L' : '-';
            return s + QLatin1Char(' ') + toAsciiDigits(ui::find<QLabel>(&form, "lblPrintPreviewStatus")->text());
        };
        const QString of = QStringLiteral(" از %1").arg(count);
        QCOMPARE(state(), QStringLiteral("--NL 1") + of);
        ui::click(&form, "btnPrintNext");
        QCOMPARE(state(), QStringLiteral("FPNL 2") + of);
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->currentPage(), 2);
        ui::click(&form, "btnPrintLast");
        QCOMPARE(state(), QStringLiteral("FP-- %1").arg(count) + of);
        // With three or more pages the last but one is never the first, so all four buttons must
        // be enabled here.
        ui::click(&form, "btnPrintPrior");
        QCOMPARE(state(), QStringLiteral("FPNL %1").arg(count - 1) + of);
        ui::click(&form, "btnPrintFirst");
        QCOMPARE(state(), QStringLiteral("--NL 1") + of);
        // The dispatch is by tag: a button given the tag of "last" goes to the last page.
        ui::find<QToolButton>(&form, "btnPrintNext")->setProperty("tag", int(DocumentOutput::LastPage));
        ui::click(&form, "btnPrintNext");
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->currentPage(), count);
    }

    void zoomByTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("percent");  // 0: refused
        QTest::newRow("150") << "150" << 150;
        QTest::newRow("150%") << "150%" << 150;
        QTest::newRow("10") << "10" << 10;
        QTest::newRow("500%") << "500%" << 500;
        // Digits and percent sign may come from either script, and the sign may be left out.
        QTest::newRow("Persian digits") << "۱۵۰" << 150;
        QTest::newRow("Persian percent sign") << "۷۵٪" << 75;
        // The list holds 50 %: a typed 5 is not completed to it.
        QTest::newRow("5") << "5" << 0;
        QTest::newRow("2") << "2" << 0;
        QTest::newRow("600") << "600" << 0;
        QTest::newRow("abc") << "abc" << 0;
    }
    void zoomByTyping()
    {
        QFETCH(QString, typed);
        QFETCH(int, percent);
        PrintingPlatform fake;
        View v;
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Kept to show that refused input leaves the zoom exactly as it was.
        const qreal before = ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor();
        ui::find<QComboBox>(&form, "cmbZoom")->lineEdit()->clear();
        // Typed key by key, as a keyboard of either script does.
        for (QChar c : typed) {
            // The character travels as the event's text without a real key code, so Persian digits
            // take the same way into the edit as ASCII ones.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(ui::find<QComboBox>(&form, "cmbZoom")->lineEdit(), &key);
        }
        // Shown in Persian digits as typed, whichever keyboard typed them.
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), toPersianDigits(typed));
        press(ui::find<QComboBox>(&form, "cmbZoom"), Qt::Key_Return);
        if (percent) {
            QVERIFY(fake.errors.isEmpty());
            // The factor is a real number, so it is rounded to a whole percentage before
            // comparing.
            QCOMPARE(qRound(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor() * 100), percent);
            // An accepted entry is rewritten in the box's own format, so "150" and "150%" end up
            // looking the same.
            QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(percent));
            return;
        }
        QCOMPARE(fake.errors, QStringList{kZoomMessage});
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor(), before);
        // Refused text stays in the box for the user to correct.
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), toPersianDigits(typed));
        // Leaving the box with the same text asks again.
        leave(ui::find<QComboBox>(&form, "cmbZoom"));
        QCOMPARE(fake.errors.size(), 2);
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor(), before);
    }

    void fitModesShowTheirPercentage()
    {
        FakePlatform fake;
        View v(answerOfLines(80));
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // preview() starts in fit-to-width mode, so this is the percentage that the width needs in
        // this window.
        const int width = qRound(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor() * 100);
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(width));

        ui::find<QComboBox>(&form, "cmbZoom")->setCurrentIndex(8);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user.
        // The test therefore emits it by hand.
        emit ui::find<QComboBox>(&form, "cmbZoom")->activated(8);
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomMode(), QPrintPreviewWidget::FitInView);
        const int page = qRound(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor() * 100);
        // Fitting the height as well must shrink the page further, which shows that the mode
        // really changed the zoom.
        QVERIFY(page < width);
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(page));

        ui::find<QComboBox>(&form, "cmbZoom")->setCurrentIndex(7);
        emit ui::find<QComboBox>(&form, "cmbZoom")->activated(7);
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomMode(), QPrintPreviewWidget::FitToWidth);
        // Going back to page width must give the first percentage again, not one derived from the
        // whole-page zoom.
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(width));
        QVERIFY(fake.errors.isEmpty());
    }

    void zoomOpensAtTheReadingEdge()
    {
        FakePlatform fake;
        View v(answerOfLines(40));
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ui::find<QComboBox>(&form, "cmbZoom")->lineEdit()->clear();
        QTest::keyClicks(ui::find<QComboBox>(&form, "cmbZoom")->lineEdit(), QStringLiteral("150"));
        press(ui::find<QComboBox>(&form, "cmbZoom"), Qt::Key_Return);
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(150));
        // Lets the event loop run for a moment, so that work queued by the zoom change is done
        // before the scroll bar is read.
        QTest::qWait(20);
        // QPrintPreviewWidget offers no access to its scroll bars, so the graphics view inside it
        // is looked up.
        QScrollBar *bar =
            ui::find<QPrintPreviewWidget>(&form, "rvpp")->findChild<QGraphicsView *>()->horizontalScrollBar();
        // Guards the next check: if the page fitted the window, value and maximum would both be 0
        // and the comparison would prove nothing.
        QVERIFY(bar->maximum() > 0);
        // The maximum is the right edge, where lines of Persian text begin.
        QCOMPARE(bar->value(), bar->maximum());

        // The whole page, asked for twice: the box shows its percentage both times.
        for (int i = 0; i < 2; ++i) {
            ui::find<QComboBox>(&form, "cmbZoom")->setCurrentIndex(8);
            emit ui::find<QComboBox>(&form, "cmbZoom")->activated(8);
            QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomMode(), QPrintPreviewWidget::FitInView);
            QCOMPARE(
                ui::find<QComboBox>(&form, "cmbZoom")->currentText(),
                TPreviewForm::percentText(qRound(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor() * 100)));
        }
        QVERIFY(fake.errors.isEmpty());
    }

    void clickOnPageSwitchesTo100AndBack()
    {
        FakePlatform fake;
        View v;
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *view = ui::find<QPrintPreviewWidget>(&form, "rvpp")->findChild<QGraphicsView *>();
        QVERIFY(view);

        const int fitted = qRound(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor() * 100);
        // If the fitted zoom happened to be 100, the switch below could not be seen.
        QVERIFY(fitted != 100);
        const QPoint at = view->viewport()->rect().center();
        // The first click goes to 100 percent, the second, at the same point, back to the zoom in
        // use before.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(100));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // (Leaving the zoom box for the page applied its text, so the zoom it returns to is
        // that percentage.)
        QCOMPARE(ui::find<QComboBox>(&form, "cmbZoom")->currentText(), TPreviewForm::percentText(fitted));
        QCOMPARE(qRound(ui::find<QPrintPreviewWidget>(&form, "rvpp")->zoomFactor() * 100), fitted);
    }

    // What the print dialog chose reaches the printed file (Linux's "print to file" is a PDF).
    void printWhatTheDialogChose_data()
    {
        // The page counts follow from range times copies: pages 1 to 2 make 4 pages with two
        // copies and 6 with three.
        QTest::addColumn<int>("range");  // QPrinter::PrintRange
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<int>("pages");  // -1: as many as the document has; 0: no file
        QTest::newRow("all pages") << int(QPrinter::AllPages) << 0 << 0 << 1 << true << -1;
        QTest::newRow("page 2 to 2") << int(QPrinter::PageRange) << 2 << 2 << 1 << true << 1;
        QTest::newRow("pages 1 to 2, two copies collated") << int(QPrinter::PageRange) << 1 << 2 << 2 << true << 4;
        QTest::newRow("pages 1 to 2, three copies uncollated") << int(QPrinter::PageRange) << 1 << 2 << 3 << false << 6;
        QTest::newRow("selection prints nothing") << int(QPrinter::Selection) << 0 << 0 << 1 << true << 0;
    }
    void printWhatTheDialogChose()
    {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(int, pages);
        PrintingPlatform fake;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        View v(answerOfLines(120));
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        const int count = ui::find<DocumentPrint>(&form, "RVPrint")->pagesCount();
        // The rows ask for page 2, so the document must have at least two pages.
        QVERIFY(count >= 2);
        int offeredFrom = -1, offeredTo = -1;
        fake.dialog = [&](QPrinter *printer) {
            // The range offered to the user is read first, since setFromTo() below overwrites it.
            offeredFrom = printer->fromPage();
            offeredTo = printer->toPage();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            printer->setPrintRange(QPrinter::PrintRange(range));
            if (range == QPrinter::PageRange)
                printer->setFromTo(from, to);
            printer->setCopyCount(copies);
            printer->setCollateCopies(collate);
            return true;
        };
        ui::click(&form, "btnPrint");
        QCOMPARE(fake.dialogs, 1);
        QCOMPARE(offeredFrom, 1);
        // The dialog is offered the full document, from page 1 to the last one.
        QCOMPARE(offeredTo, count);
        if (pages == 0) {
            QVERIFY(!QFileInfo::exists(pdf));
        } else {
            QCOMPARE(pdfPageCount(pdf), pages < 0 ? count : pages);
            QCOMPARE(form.printer()->docName(), QStringLiteral("Test"));
        }
        // The preview stays open on the same document.
        QCOMPARE(ui::find<QPrintPreviewWidget>(&form, "rvpp")->pageCount(), count);
    }

    void cancelledPrintDialogPrintsNothing()
    {
        PrintingPlatform fake;
        View v;
        TPreviewForm form(FakePlatform::installed());
        form.preview(*v.view.document());
        QTemporaryDir dir;
        // The printer is already set to write a PDF, so printing in spite of the cancelled dialog
        // would leave x.pdf behind and be noticed.
        form.printer()->setOutputFormat(QPrinter::PdfFormat);
        form.printer()->setOutputFileName(dir.filePath(QStringLiteral("x.pdf")));
        ui::click(&form, "btnPrint");
        QCOMPARE(fake.dialogs, 1);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }
};

// Supplies the program's main function for this class. The moc include after it is needed because
// a class with Q_OBJECT is defined in a .cpp file and not in a header.
QAKB_TEST_MAIN(TestOutput)
#include "tst_output.moc"
