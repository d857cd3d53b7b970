#include "support/appsession.h"
#include "widgets/datatree.h"
#include "support/fakeplatform.h"
#include "support/fixture.h"
#include "support/modalhelper.h"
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
    void selectBranch(qint64 subId) { QVERIFY(main().dxDBTreeView1->selectKey(subId)); }
};

QString text(Fixture &fx, const char *column, qint64 id)
{
    return fx.scalar(QStringLiteral("SELECT %1 FROM Main WHERE ID = ?").arg(QLatin1String(column)), {id}).toString();
}

const QString kAlefMaksura = QStringLiteral("\u0649");
const QString kKeheh = QStringLiteral("\u06A9");
const QString kFarsiYeh = QStringLiteral("\u06CC");
const QString kYeh = QStringLiteral("\u064A");
const QString kKaf = QStringLiteral("\u0643");
}

class TestEditor : public QObject
{
    Q_OBJECT
private slots:
    void saveNewQuestion_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("storedQ");
        QTest::addColumn<QString>("storedA");
        QTest::addColumn<QString>("listTitle");

        const QString typed = QStringLiteral("مسئله ") + kAlefMaksura + kKeheh + kFarsiYeh;
        const QString folded = QStringLiteral("مسئله ") + kYeh + kKaf + kFarsiYeh;
        QTest::newRow("letters folded, Farsi Yeh kept") << typed << kKeheh + kAlefMaksura << folded << kKaf + kYeh << folded;
        const QString longQ = QString(600, QChar(0x0628));
        QTest::newRow("long question: Q whole, list title 500") << longQ << "a" << longQ << "a" << QString(500, QChar(0x0628));
        QTest::newRow("blank-led question") << "\n\n  \tسوال  \n" << "" << "\n\n  \tسوال  \n" << "" << "سوال";
        QTest::newRow("empty texts") << "" << "" << "" << "" << "";
        const QString pair = QString::fromUtf8("\xF0\x9F\x93\x96");  // one character, two UTF-16 units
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
        fx.addBranch("first");
        const qint64 branch = fx.addBranch("second");
        fx.addQuestion(branch, "old");
        EditorSession s(fx);
        TDM *DM = &s.dm();
        TfZelkEdit *fZelkEdit = &s.main().editor();
        TfMain *fMain = &s.main();
        s.selectBranch(branch);
        QCOMPARE(DM->tbMain->recordCount(), 1);

        auto shown = whenModalShows([&](QWidget *w) {
            QCOMPARE(w, fZelkEdit);
            QCOMPARE(fZelkEdit->currentPage(), fZelkEdit->TabEdit);
            QVERIFY(fZelkEdit->QuestionMemo->isVisible());
            QCOMPARE(fZelkEdit->QuestionMemo->toPlainText(), QString());
            fZelkEdit->QuestionMemo->setPlainText(question);
            fZelkEdit->AnswerMemo->setPlainText(answer);
            fZelkEdit->SaveButton->click();
        });
        fMain->RzToolbarButton3->click();
        QVERIFY(*shown);
        QVERIFY(!fZelkEdit->isVisible());
        QCOMPARE(DM->tbMain->state(), DataSet::Browse);

        const qint64 id = fx.scalar("SELECT MAX(ID) FROM Main").toLongLong();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        QCOMPARE(text(fx, "Q", id), storedQ);
        QCOMPARE(text(fx, "A", id), storedA);
        QCOMPARE(text(fx, "Q2", id), listTitle);
        QCOMPARE(text(fx, "Lang", id), QStringLiteral("Fa"));
        QCOMPARE(text(fx, "Mazhab", id), QStringLiteral("تشیع"));
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {id}).toLongLong(), branch);
        // The folded texts were written back into the boxes.
        QCOMPARE(fZelkEdit->QuestionMemo->toPlainText(), storedQ);
        QCOMPARE(fZelkEdit->AnswerMemo->toPlainText(), storedA);
        // The list shows the new question as its current row.
        QCOMPARE(DM->tbMain->recordCount(), 2);
        QCOMPARE(DM->tbMain->key(), id);
        QVERIFY(fake.errors.isEmpty());
    }

    void editExistingQuestionAndRecomposeTheView()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch("فقه");
        fx.addQuestion(branch, "one", "answer one");
        const qint64 second = fx.addQuestion(branch, "two", "answer two");
        fx.exec("UPDATE Main SET Lang = 'xx' WHERE ID = ?", {second});
        EditorSession s(fx);
        TDM *DM = &s.dm();
        TfMain *fMain = &s.main();
        TfZelkEdit *fZelkEdit = &s.main().editor();
        s.selectBranch(branch);
        DM->tbMain->next();
        fMain->setActivePage(fMain->TabView);
        QVERIFY(fMain->RichView1->toPlainText().contains("two"));

        auto shown = whenModalShows([&](QWidget *) {
            QCOMPARE(fZelkEdit->QuestionMemo->toPlainText(), QStringLiteral("two"));
            QCOMPARE(fZelkEdit->AnswerMemo->toPlainText(), QStringLiteral("answer two"));
            fZelkEdit->QuestionMemo->selectAll();
            QTest::keyClicks(fZelkEdit->QuestionMemo, "changed ");
            fZelkEdit->QuestionMemo->insertPlainText(kKeheh);
            fZelkEdit->SaveButton->click();
        });
        fMain->RzToolbarButton5->click();
        QVERIFY(*shown);
        QCOMPARE(text(fx, "Q", second), "changed " + kKaf);
        QCOMPARE(text(fx, "A", second), QStringLiteral("answer two"));
        QCOMPARE(text(fx, "Q2", second), "changed " + kKaf);
        QCOMPARE(text(fx, "Lang", second), QStringLiteral("Fa"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        // The main view shows the saved question.
        QVERIFY(fMain->RichView1->toPlainText().contains("changed " + kKaf));
    }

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
        TfZelkEdit *fZelkEdit = &s.main().editor();
        TDM *DM = &s.dm();
        TfMain *fMain = &s.main();
        s.selectBranch(branch);

        auto shown = whenModalShows([&](QWidget *) {
            fZelkEdit->QuestionMemo->setPlainText("typed q");
            fZelkEdit->AnswerMemo->setPlainText("typed a");
            QCOMPARE(DM->tbMain->state(), newQuestion ? DataSet::Insert : DataSet::Edit);
            if (how == "cancel button")
                fZelkEdit->CancelButton->click();
            else if (how == "close box")
                fZelkEdit->close();
            else
                QTest::keyClick(fZelkEdit->QuestionMemo, Qt::Key_Escape);
        });
        if (newQuestion)
            fMain->RzToolbarButton3->click();
        else
            fMain->RzToolbarButton5->click();
        QVERIFY(*shown);
        QVERIFY(!fZelkEdit->isVisible());
        QCOMPARE(DM->tbMain->state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QCOMPARE(text(fx, "Q", id), QStringLiteral("stored q"));
        QCOMPARE(text(fx, "A", id), QStringLiteral("stored a"));
        QCOMPARE(DM->tbMain->recordCount(), 1);
        QCOMPARE(DM->tbMain->fieldByName("Q").asString(), QStringLiteral("stored q"));

        // The next edit starts from what is stored.
        auto again = whenModalShows([&](QWidget *) {
            QCOMPARE(fZelkEdit->QuestionMemo->toPlainText(), QStringLiteral("stored q"));
            fZelkEdit->CancelButton->click();
        });
        fMain->RzToolbarButton5->click();
        QVERIFY(*again);
    }

    void noBranchNoNewQuestion()
    {
        // A question below no branch could never be reached: the save is refused.
        FakePlatform fake;
        Fixture fx;
        EditorSession s(fx);
        TDM *DM = &s.dm();
        TfMain *fMain = &s.main();
        TfZelkEdit *fZelkEdit = &s.main().editor();
        QCOMPARE(DM->tbSubject->recordCount(), 0);
        // Refused before the editor opens: no question is written outside the tree.
        fMain->RzToolbarButton3->click();
        QVERIFY(!fZelkEdit->isVisible());
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
        QCOMPARE(DM->tbMain->state(), DataSet::Browse);
    }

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
        fx.exec("CREATE TRIGGER refuseInsert BEFORE INSERT ON Main WHEN new.Q LIKE 'boom%' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        fx.exec("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Main WHEN new.Q LIKE 'boom%' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EditorSession s(fx);
        TfZelkEdit *fZelkEdit = &s.main().editor();
        TDM *DM = &s.dm();
        TfMain *fMain = &s.main();
        s.selectBranch(branch);
        const DataSet::State writing = newQuestion ? DataSet::Insert : DataSet::Edit;

        auto shown = whenModalShows([&](QWidget *) {
            fZelkEdit->QuestionMemo->setPlainText("boom " + kKeheh);
            fZelkEdit->AnswerMemo->setPlainText("answer");
            QVERIFY_THROWS_EXCEPTION(StoreError, fZelkEdit->SaveButton->click());
            QVERIFY(fZelkEdit->isVisible());
            QCOMPARE(DM->tbMain->state(), writing);
            // Nothing typed is lost; the folded form stays in view.
            QCOMPARE(fZelkEdit->QuestionMemo->toPlainText(), "boom " + kKaf);
            QCOMPARE(fZelkEdit->AnswerMemo->toPlainText(), QStringLiteral("answer"));
            QCOMPARE(DM->Database->transactionDepth(), 0);
            if (retry) {
                fZelkEdit->QuestionMemo->setPlainText("fixed");
                fZelkEdit->SaveButton->click();
            } else {
                fZelkEdit->CancelButton->click();
            }
        });
        if (newQuestion)
            fMain->RzToolbarButton3->click();
        else
            fMain->RzToolbarButton5->click();
        QVERIFY(*shown);
        QVERIFY(!fZelkEdit->isVisible());
        QCOMPARE(DM->tbMain->state(), DataSet::Browse);
        const int expectedCount = newQuestion && retry ? 2 : 1;
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), expectedCount);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE Q LIKE 'boom%'").toInt(), 0);
        QCOMPARE(text(fx, "Q", id), !newQuestion && retry ? QStringLiteral("fixed") : QStringLiteral("stored"));
        if (retry)
            QCOMPARE(fx.scalar("SELECT A FROM Main WHERE Q = 'fixed'").toString(), QStringLiteral("answer"));
    }

    void previewShowsTheCurrentQuestionAsTheMainView()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("احکام");
        const qint64 branch = fx.addBranch("نماز", top);
        fx.addQuestion(branch, "first", "a1");
        fx.addQuestion(branch, "second\nline", "a2");
        EditorSession s(fx);
        TfMain *fMain = &s.main();
        TfZelkEdit *fZelkEdit = &s.main().editor();
        TDM *DM = &s.dm();
        s.selectBranch(branch);
        fMain->setActivePage(fMain->TabView);
        fMain->RzToolbarButton14->click();
        const QString mainText = fMain->RichView1->toPlainText();
        QVERIFY(mainText.contains("second"));

        QString previewText;
        bool tabsHidden = false;
        bool boxesShown = true;
        auto shown = whenModalShows([&](QWidget *) {
            previewText = fZelkEdit->PreviewView->toPlainText();
            tabsHidden = !fZelkEdit->PageControl->tabBar()->isVisible();
            boxesShown = fZelkEdit->QuestionMemo->isVisible();
            // Copy from the preview's menu; the print item is hidden.
            fZelkEdit->PreviewView->selectAll();
            fZelkEdit->CopyAction->trigger();
            QVERIFY(fZelkEdit->PrintAction->isVisible());
            fZelkEdit->close();
        });
        fMain->RzToolbarButton13->click();
        QVERIFY(*shown);
        QCOMPARE(previewText, mainText);
        QVERIFY(previewText.contains(QStringLiteral("احکام/نماز")));
        QVERIFY(tabsHidden);
        QVERIFY(!boxesShown);
        QCOMPARE(fZelkEdit->PreviewView->styleSheetObject(), fMain->RVStyle1);
        QCOMPARE(DM->tbMain->state(), DataSet::Browse);
        QCOMPARE(fake.clipboard.size(), 1);
        QVERIFY(fake.clipboard.first().contains("second"));
    }

    void newQuestionOnAnEmptyBranchOpensTheEditPage()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch("empty");
        EditorSession s(fx);
        TfMain *fMain = &s.main();
        TfZelkEdit *fZelkEdit = &s.main().editor();
        QCOMPARE(fMain->AdvOfficePager1->currentWidget(), fMain->TabNull);
        fZelkEdit->setCurrentPage(fZelkEdit->TabQView);
        QWidget *page = nullptr;
        auto shown = whenModalShows([&](QWidget *) {
            page = fZelkEdit->currentPage();
            fZelkEdit->close();
        });
        fMain->RzToolbarButton3->click();
        QVERIFY(*shown);
        QCOMPARE(page, fZelkEdit->TabEdit);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
    }
};

QTEST_MAIN(TestEditor)
#include "tst_editor.moc"
