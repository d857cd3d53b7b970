/*
 * Drives the question editor as a user does, through the main window's toolbar buttons, and then
 * checks the database, the question dataset and the windows. The editor runs modally, so the
 * button click does not return until it closes. A test that expects it to open therefore first
 * hands onNextModal a lambda, which acts inside the open window and stores what it sees in local
 * variables. The checks on those variables come after the click, where a failing QCOMPARE ends the
 * test and not just the lambda. The data-driven tests repeat one scenario for texts, ways of
 * leaving, or new against existing questions.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "windowsupport/modalhelper.h"
#include "widgets/richview.h"
#include "store/storeerror.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "editing/uZelkEdit.h"

#include "widgets/picturebutton.h"
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {
// An administrator's session with the main window shown, as after entry.
struct EditorSession : AppSession
{
    explicit EditorSession(Fixture &fx) : AppSession(fx, AppSession::Admin | AppSession::ShowMain) {}
    // QVERIFY returns only from this helper, so after a failed selection the test is marked failed
    // but its next lines still run.
    void selectBranch(qint64 subId) { QVERIFY(ui::find<DataTree>(&main(), "dxDBTreeView1")->selectKey(subId)); }
};

// The column name is spliced into the statement because SQL cannot bind an identifier, so pass
// only fixed column names. The id is bound. A NULL column reads as an empty string here and
// compares equal to a stored "".
QString text(Fixture &fx, const char *column, qint64 id)
{
    return fx.scalar(QStringLiteral("SELECT %1 FROM Main WHERE ID = ?").arg(QLatin1String(column)), {id}).toString();
}

// Written as escapes because these letters look alike in an editor. Saving folds U+0649 to U+064A
// and U+06A9 to U+0643, while U+06CC stays as typed.
const QString kAlefMaksura = QStringLiteral("\u0649");
const QString kKeheh = QStringLiteral("\u06A9");
const QString kFarsiYeh = QStringLiteral("\u06CC");
const QString kYeh = QStringLiteral("\u064A");
const QString kKaf = QStringLiteral("\u0643");
}

// Each test declares the fake platform first, then the fixture, then the session. Destruction runs
// in reverse, so the session goes while the database and the platform it works on still exist.
// Keep that order in new tests.
class TestEditor : public QObject
{
    Q_OBJECT
private slots:
    // The first two columns are what goes into the boxes. The other three are what must be read
    // back from Q, A and Q2, so each row states the folding and the title rule by example.
    void saveNewQuestion_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("storedQ");
        QTest::addColumn<QString>("storedA");
        QTest::addColumn<QString>("listTitle");

        // The last three letters are U+0649 U+06A9 U+06CC, and the stored form is U+064A U+0643
        // U+06CC. The third letter guards against folding that reaches too far.
        const QString typed = QStringLiteral("مسئله ") + kAlefMaksura + kKeheh + kFarsiYeh;
        const QString folded = QStringLiteral("مسئله ") + kYeh + kKaf + kFarsiYeh;
        QTest::newRow("letters folded, Farsi Yeh kept")
            << typed << kKeheh + kAlefMaksura << folded << kKaf + kYeh << folded;
        // One UTF-16 unit per letter, and a letter that folding leaves alone, so only length
        // matters: Q keeps all 600 units while Q2 stops at 500.
        const QString longQ = QString(600, QChar(0x0628));
        QTest::newRow("long question: Q whole, list title 500")
            << longQ << "a" << longQ << "a" << QString(500, QChar(0x0628));
        // Q keeps the blank lines, the tab and the trailing blanks exactly. Only the list title
        // loses them, since a title taken from the raw start would look empty in the list.
        QTest::newRow("blank-led question") << "\n\n  \tسوال  \n"
                                            << ""
                                            << "\n\n  \tسوال  \n"
                                            << ""
                                            << "سوال";
        // Empty texts are accepted: the save still has to add a row, with an empty title.
        QTest::newRow("empty texts") << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "";
        const QString pair = QString::fromUtf8("\xF0\x9F\x93\x96");  // one character, two UTF-16 units
        // The 499 letters fill units 0 to 498, so the pair takes units 499 and 500. A plain cut at
        // 500 units would keep only its first half, so the title has to end one unit earlier, at
        // 499.
        const QString cut = QString(499, QLatin1Char('x')) + pair + "tail";
        QTest::newRow("no half surrogate pair") << cut << "" << cut << "" << QString(499, QLatin1Char('x'));
    }
    void saveNewQuestion()
    {
        QFETCH(QString, question);
        QFETCH(QString, answer);
        QFETCH(QString, storedQ);
        QFETCH(QString, storedA);
        QFETCH(QString, listTitle);
        FakePlatform fake;
        Fixture fx;
        // Two branches, with the second one selected, so that the later check on P can tell the
        // selected branch from merely the first one.
        fx.addBranch("first");
        const qint64 branch = fx.addBranch("second");
        fx.addQuestion(branch, "old");
        EditorSession s(fx);
        TDM &dm = s.dm();
        TfZelkEdit *editor = &s.main().editor();
        TfMain *main = &s.main();
        s.selectBranch(branch);
        QCOMPARE(dm.questions().recordCount(), 1);

        // The starting values differ from the expected ones, so a lambda that never ran cannot
        // pass for a correct window. boxText starts as "unread" because the expected text is
        // empty.
        QWidget *shownWindow = nullptr, *page = nullptr;
        bool boxShown = false;
        QString boxText = QStringLiteral("unread");
        // Has to be armed before the click below, which blocks until the editor is closed again.
        auto edit = onNextModal([&](QWidget *w) {
            shownWindow = w;
            page = ui::find<QTabWidget>(w, "PageControl")->currentWidget();
            auto *questionBox = ui::find<QPlainTextEdit>(w, "QuestionMemo");
            boxShown = questionBox->isVisible();
            boxText = questionBox->toPlainText();
            questionBox->setPlainText(question);
            ui::find<QPlainTextEdit>(w, "AnswerMemo")->setPlainText(answer);
            ui::click(w, "SaveButton");
        });
        ui::click(main, "RzToolbarButton3");
        // Checked before the recorded values: if the lambda did not run, they are only their
        // starting values, and why() is the message worth seeing.
        QVERIFY2(edit.ran(), edit.why());
        QCOMPARE(shownWindow, editor);
        QCOMPARE(page, ui::find<QWidget>(editor, "TabEdit"));
        QVERIFY(boxShown);
        QCOMPARE(boxText, QString());
        QVERIFY(!edit.leftOpen());
        QVERIFY(!editor->isVisible());
        QCOMPARE(dm.questions().state(), DataSet::Browse);

        // The new row is found as the one with the highest ID. The count of 2 on the next line
        // shows that exactly one row was added to the old one.
        const qint64 id = fx.scalar("SELECT MAX(ID) FROM Main").toLongLong();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        QCOMPARE(text(fx, "Q", id), storedQ);
        QCOMPARE(text(fx, "A", id), storedA);
        QCOMPARE(text(fx, "Q2", id), listTitle);
        // Neither Lang nor Mazhab was entered in the window: the save has to fill them in by
        // itself.
        QCOMPARE(text(fx, "Lang", id), QStringLiteral("Fa"));
        QCOMPARE(text(fx, "Mazhab", id), QStringLiteral("تشیع"));
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {id}).toLongLong(), branch);
        // The folded texts were written back into the boxes.
        QCOMPARE(ui::find<QPlainTextEdit>(editor, "QuestionMemo")->toPlainText(), storedQ);
        QCOMPARE(ui::find<QPlainTextEdit>(editor, "AnswerMemo")->toPlainText(), storedA);
        // The list shows the new question as its current row.
        QCOMPARE(dm.questions().recordCount(), 2);
        // The list must not only hold the new row but stand on it, or the next edit would open
        // another question.
        QCOMPARE(dm.questions().key(), id);
        QVERIFY(fake.errors.isEmpty());
    }

    // Follows one existing question from the list into the boxes, through the save and back into
    // the main view. A neighbouring question in the same branch makes an edit of the wrong row
    // visible.
    void editExistingQuestionAndRecomposeTheView()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch("فقه");
        fx.addQuestion(branch, "one", "answer one");
        const qint64 second = fx.addQuestion(branch, "two", "answer two");
        // An odd value planted behind the program's back. Finding "Fa" after the save proves that
        // editing writes Lang too, and not just inserting.
        fx.exec("UPDATE Main SET Lang = 'xx' WHERE ID = ?", {second});
        EditorSession s(fx);
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        s.selectBranch(branch);
        // Moves from "one" to "two", so that the edit cannot succeed by simply taking the first
        // row.
        dm.questions().next();
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains("two"));

        QStringList loaded;
        auto edit = onNextModal([&](QWidget *w) {
            auto *question = ui::find<QPlainTextEdit>(w, "QuestionMemo");
            loaded << question->toPlainText() << ui::find<QPlainTextEdit>(w, "AnswerMemo")->toPlainText();
            // With everything selected, the first typed key replaces the loaded text. Without it,
            // the new words would be added to "two".
            question->selectAll();
            QTest::keyClicks(question, "changed ");
            // Inserted directly because keyClicks sends Latin-1 text only.
            question->insertPlainText(kKeheh);
            ui::click(w, "SaveButton");
        });
        ui::click(main, "RzToolbarButton5");
        QVERIFY2(edit.ran(), edit.why());
        QCOMPARE(loaded, (QStringList{"two", "answer two"}));
        QVERIFY(!edit.leftOpen());
        // The typed U+06A9 is stored as U+0643, in the title as well. The view checked at the end
        // shows U+06A9 again, so the stored and the displayed forms differ on purpose.
        QCOMPARE(text(fx, "Q", second), "changed " + kKaf);
        QCOMPARE(text(fx, "A", second), QStringLiteral("answer two"));
        QCOMPARE(text(fx, "Q2", second), "changed " + kKaf);
        QCOMPARE(text(fx, "Lang", second), QStringLiteral("Fa"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        // The main view shows the saved question, in Persian letter forms.
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains(QStringLiteral("changed \u06A9")));
    }

    // Three ways out for each of two modes give six rows. All of them must end the same way.
    void leavingWithoutSaveStoresNothing_data()
    {
        QTest::addColumn<bool>("newQuestion");
        QTest::addColumn<QString>("how");
        for (const char *how : {"cancel button", "close box", "escape"}) {
            QTest::newRow(qPrintable(QStringLiteral("new, ") + how)) << true << how;
            QTest::newRow(qPrintable(QStringLiteral("edit, ") + how)) << false << how;
        }
    }
    void leavingWithoutSaveStoresNothing()
    {
        QFETCH(bool, newQuestion);
        QFETCH(QString, how);
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch("b");
        const qint64 id = fx.addQuestion(branch, "stored q", "stored a");
        EditorSession s(fx);
        TfZelkEdit *editor = &s.main().editor();
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        s.selectBranch(branch);

        // Inactive is neither of the two expected states, so it exposes a lambda that did not get
        // this far.
        DataSet::State whileOpen = DataSet::Inactive;
        auto edit = onNextModal([&](QWidget *w) {
            // Both boxes are changed first, so that there is typed text which could be stored by
            // mistake.
            ui::find<QPlainTextEdit>(w, "QuestionMemo")->setPlainText("typed q");
            ui::find<QPlainTextEdit>(w, "AnswerMemo")->setPlainText("typed a");
            whileOpen = dm.questions().state();
            if (how == "cancel button")
                ui::click(w, "CancelButton");
            else if (how == "close box")
                w->close();
            else
                ui::press(w, "QuestionMemo", Qt::Key_Escape);
        });
        if (newQuestion)
            ui::click(main, "RzToolbarButton3");
        else
            ui::click(main, "RzToolbarButton5");
        QVERIFY2(edit.ran(), edit.why());
        // The dataset is already in Insert or Edit while the window is open. Leaving therefore has
        // to cancel that state, and the check for Browse below shows that it did.
        QCOMPARE(whileOpen, newQuestion ? DataSet::Insert : DataSet::Edit);
        QVERIFY(!edit.leftOpen());
        QVERIFY(!editor->isVisible());
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        // The database is checked first, then the dataset: typed text left in the dataset's
        // current row would not show up in the SQL results.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QCOMPARE(text(fx, "Q", id), QStringLiteral("stored q"));
        QCOMPARE(text(fx, "A", id), QStringLiteral("stored a"));
        QCOMPARE(dm.questions().recordCount(), 1);
        QCOMPARE(dm.questions().fieldByName("Q").asString(), QStringLiteral("stored q"));

        // The next edit starts from what is stored.
        QString loaded;
        // The second round uses the edit button in both modes. After an abandoned new question,
        // the current row has to be the stored one again, not an empty leftover.
        auto again = onNextModal([&](QWidget *w) {
            loaded = ui::find<QPlainTextEdit>(w, "QuestionMemo")->toPlainText();
            ui::click(w, "CancelButton");
        });
        ui::click(main, "RzToolbarButton5");
        QVERIFY2(again.ran(), again.why());
        QCOMPARE(loaded, QStringLiteral("stored q"));
    }

    // No onNextModal lambda is armed here, because the click must return without opening a window.
    // One message to the user is the whole visible result.
    void noBranchNoNewQuestion()
    {
        // A question below no branch could never be reached: the save is refused.
        FakePlatform fake;
        Fixture fx;
        EditorSession s(fx);
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        TfZelkEdit *editor = &s.main().editor();
        QCOMPARE(dm.branches().recordCount(), 0);
        // Refused before the editor opens: no question is written outside the tree.
        ui::click(main, "RzToolbarButton3");
        QVERIFY(!editor->isVisible());
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
        QCOMPARE(dm.questions().state(), DataSet::Browse);
    }

    // Covers both kinds of write, since insert and update fail through separate triggers, and both
    // ways on from the failure: correcting the text or giving up.
    void failedPostKeepsTheWindowAndTheText_data()
    {
        QTest::addColumn<bool>("newQuestion");
        QTest::addColumn<bool>("retry");
        QTest::newRow("new, corrected and saved") << true << true;
        QTest::newRow("new, then cancelled") << true << false;
        QTest::newRow("edit, corrected and saved") << false << true;
        QTest::newRow("edit, then cancelled") << false << false;
    }
    void failedPostKeepsTheWindowAndTheText()
    {
        QFETCH(bool, newQuestion);
        QFETCH(bool, retry);
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch("b");
        const qint64 id = fx.addQuestion(branch, "stored");
        // The triggers refuse only texts that begin with "boom", so the same window can fail first
        // and then save "fixed". They are created after the stored question and before the
        // session.
        fx.exec("CREATE TRIGGER refuseInsert BEFORE INSERT ON Main WHEN new.Q LIKE 'boom%' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        fx.exec("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Main WHEN new.Q LIKE 'boom%' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EditorSession s(fx);
        TfZelkEdit *editor = &s.main().editor();
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        s.selectBranch(branch);
        const DataSet::State writing = newQuestion ? DataSet::Insert : DataSet::Edit;

        bool threw = false, openAfterFailure = false;
        DataSet::State stateAfterFailure = DataSet::Inactive;
        // -1 is not a possible depth, so the 0 expected later can only come from the lambda.
        int depthAfterFailure = -1;
        QStringList kept;
        auto edit = onNextModal([&](QWidget *w) {
            auto *question = ui::find<QPlainTextEdit>(w, "QuestionMemo");
            auto *answer = ui::find<QPlainTextEdit>(w, "AnswerMemo");
            // The Keheh makes the text change during the failing save, which shows whether the
            // boxes hold the folded form afterwards.
            question->setPlainText("boom " + kKeheh);
            answer->setPlainText("answer");
            // The refused save has to be reported as an error through the fake platform. A save
            // that failed silently would leave the user believing that the text is stored.
            threw = fake.reportsError([&] { ui::click(w, "SaveButton"); });
            openAfterFailure = w->isVisible();
            stateAfterFailure = dm.questions().state();
            kept << question->toPlainText() << answer->toPlainText();
            // Read before the retry: the failed save must have closed its own transaction, or the
            // next save would start inside it.
            depthAfterFailure = dm.database().transactionDepth();
            if (retry) {
                // Only the question is corrected. The answer stays as it was typed before the
                // failure, and the last check finds it stored beside "fixed".
                question->setPlainText("fixed");
                ui::click(w, "SaveButton");
            } else {
                ui::click(w, "CancelButton");
            }
        });
        if (newQuestion)
            ui::click(main, "RzToolbarButton3");
        else
            ui::click(main, "RzToolbarButton5");
        QVERIFY2(edit.ran(), edit.why());
        QVERIFY(threw);
        QVERIFY(openAfterFailure);
        QCOMPARE(stateAfterFailure, writing);
        // Nothing typed is lost; the folded form stays in view.
        QCOMPARE(kept, (QStringList{"boom " + kKaf, "answer"}));
        QCOMPARE(depthAfterFailure, 0);
        QVERIFY(!edit.leftOpen());
        QVERIFY(!editor->isVisible());
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        // Only a new question that is corrected adds a row, 1 + 1 = 2. In the other three cases
        // the stored question remains alone.
        const int expectedCount = newQuestion && retry ? 2 : 1;
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), expectedCount);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE Q LIKE 'boom%'").toInt(), 0);
        // The original row reads "fixed" only when it was itself edited and then corrected. A new
        // question must leave it untouched.
        QCOMPARE(text(fx, "Q", id), !newQuestion && retry ? QStringLiteral("fixed") : QStringLiteral("stored"));
        if (retry)
            QCOMPARE(fx.scalar("SELECT A FROM Main WHERE Q = 'fixed'").toString(), QStringLiteral("answer"));
    }

    // The preview is the editor's own window on another page, so the test compares it with the
    // main view and also checks that nothing of the editing side shows.
    void previewShowsTheCurrentQuestionAsTheMainView()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("احکام");
        // A branch below another one, so that the text has to contain the full path with a slash
        // and not just the nearest branch's name.
        const qint64 branch = fx.addBranch("نماز", top);
        fx.addQuestion(branch, "first", "a1");
        fx.addQuestion(branch, "second\nline", "a2");
        EditorSession s(fx);
        TfMain *main = &s.main();
        TfZelkEdit *editor = &s.main().editor();
        TDM &dm = s.dm();
        s.selectBranch(branch);
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));
        ui::click(main, "RzToolbarButton14");
        // Taken before the preview opens. The check for "second" makes sure that the comparison is
        // about the second question and not about two empty texts.
        const QString mainText = ui::find<RichView>(main, "RichView1")->toPlainText();
        QVERIFY(mainText.contains("second"));

        QString previewText;
        // Each flag starts as the opposite of what is expected, so it has to be set by the lambda.
        bool tabsHidden = false;
        bool boxesShown = true, printOffered = false;
        auto view = onNextModal([&](QWidget *w) {
            auto *preview = ui::find<RichView>(w, "PreviewView");
            previewText = preview->toPlainText();
            tabsHidden = !ui::find<QTabWidget>(w, "PageControl")->tabBar()->isVisible();
            boxesShown = ui::find<QPlainTextEdit>(w, "QuestionMemo")->isVisible();
            // Copy from the preview's menu.
            preview->selectAll();
            // The copied text lands in the fake platform's clipboard list, where exactly one entry
            // is expected below.
            ui::click(w, "CopyAction");
            printOffered = ui::find<QAction>(w, "PrintAction")->isVisible();
            w->close();
        });
        ui::click(main, "RzToolbarButton13");
        QVERIFY2(view.ran(), view.why());
        QVERIFY(printOffered);
        QCOMPARE(previewText, mainText);
        QVERIFY(previewText.contains(QStringLiteral("احکام/نماز")));
        QVERIFY(tabsHidden);
        QVERIFY(!boxesShown);
        QCOMPARE(ui::find<RichView>(editor, "PreviewView")->styleSheetObject(),
                 ui::find<RichView>(main, "RichView1")->styleSheetObject());
        // Looking at a question must not put the dataset into Edit.
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        QCOMPARE(fake.clipboard.size(), 1);
        QVERIFY(fake.clipboard.first().contains("second"));
    }

    void newQuestionOnAnEmptyBranchOpensTheEditPage()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch("empty");
        EditorSession s(fx);
        TfMain *main = &s.main();
        TfZelkEdit *editor = &s.main().editor();
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabNull"));
        // Puts the editor on its other page beforehand. Without this, a window that happened to
        // start on TabEdit would pass even if the new-question button never switched pages.
        ui::find<QTabWidget>(editor, "PageControl")->setCurrentWidget(ui::find<QWidget>(editor, "TabQView"));
        QWidget *page = nullptr;
        auto edit = onNextModal([&](QWidget *w) {
            page = ui::find<QTabWidget>(w, "PageControl")->currentWidget();
            w->close();
        });
        ui::click(main, "RzToolbarButton3");
        QVERIFY2(edit.ran(), edit.why());
        QCOMPARE(page, ui::find<QWidget>(editor, "TabEdit"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
    }
};

// A class with Q_OBJECT inside a .cpp needs its moc output included after the class definition, as
// done below.
QAKB_TEST_MAIN(TestEditor)
#include "tst_editor.moc"
