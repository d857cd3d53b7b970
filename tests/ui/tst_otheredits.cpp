#include "windowsupport/testmain.h"
// Two programs on one knowledge base (two connections, on the SQLite file and on the server):
// one writes, the other's windows follow; the question editor meets another editor's save.
#include "context/appcontext.h"
#include "core/deploymentsettings.h"
#include "data/operations.h"
#include "data/uDM.h"
#include "editing/conflictpanel.h"
#include "editing/uZelkEdit.h"
#include "main/uMain.h"
#include "search/uSearch.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "windowsupport/modalhelper.h"
#include "support/storefixture.h"
#include "widgets/datatree.h"
#include "widgets/picturebutton.h"
#include "widgets/richview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {
const QString kConflictQuestion = QStringLiteral(
    "این پرسش را ویرایشگر دیگری در این میان تغییر داده است. "
    "متن تازه بارگذاری شود و نوشته‌های شما نگه داشته شود؟");

// A program with its main window shown, as after entry, on its own connection.
struct Program
{
    explicit Program(StoreFixture &fx, bool admin = true)
    {
        dm.openKnowledgeBase(fx.folders().databaseDir(), QString());
        dm.AdminUser = admin;
        context = std::make_unique<AppContext>(dm, FakePlatform::installed(), fx.folders(), DeploymentSettings{});
        main = std::make_unique<TfMain>(*context);
        // Modal, as the program runs it.
        main->setWindowModality(Qt::ApplicationModal);
        main->show();
    }
    ~Program()
    {
        main.reset();
        context.reset();
    }
    qint64 questionId() { return dm.questions().fieldByName(QStringLiteral("ID")).asInteger(); }
    QStandardItem *node(qint64 key)
    {
        return ui::find<DataTree>(main.get(), QStringLiteral("dxDBTreeView1"))->nodeOf(key);
    }

    TDM dm;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TfMain> main;
};

// Another editor's program, writing through the data module's operations on a connection of
// its own; no window.
struct OtherEditor
{
    explicit OtherEditor(StoreFixture &fx)
    {
        dm.openKnowledgeBase(fx.folders().databaseDir(), QString());
        dm.openTables();
    }
    void onBranch(qint64 subId) { QVERIFY(dm.branches().locate(QStringLiteral("SubID"), subId)); }
    qint64 addBranch(qint64 parent, const QString &title)
    {
        onBranch(parent);
        return Operations::insertBranch(dm, Operations::BranchPlace::Child, title);
    }
    void rename(qint64 subId, const QString &title) { Operations::renameBranch(dm, subId, title); }
    void moveBranch(qint64 subId, qint64 parent)
    {
        onBranch(subId);
        Operations::moveBranch(dm, subId, parent);
    }
    void deleteBranch(qint64 subId)
    {
        onBranch(subId);
        Operations::deleteBranch(dm, subId);
    }
    void saveQuestion(qint64 branch, qint64 id, const QString &q, const QString &a)
    {
        onBranch(branch);
        dm.questions().setFilter(QStringLiteral("P = %1").arg(branch));
        if (id == 0)
            dm.questions().insert();
        else
            QVERIFY(dm.questions().locate(QStringLiteral("ID"), id));
        Operations::saveQuestion(dm, q, a);
    }
    TDM dm;
};

// The tree's in-place title editor, when one is open.
QLineEdit *titleEditor(DataTree *tree)
{
    for (QLineEdit *editor : tree->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Types over the title in the tree's open editor, as a keyboard does.
bool typeTitle(DataTree *tree, const QString &text)
{
    QLineEdit *editor = titleEditor(tree);
    if (!editor)
        return false;
    editor->setObjectName(QStringLiteral("TitleBox"));
    return ui::type(tree, QStringLiteral("TitleBox"), text);
}

// What the tree's closing editor leaves behind: queued steps and the editor's deletion.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

qint64 orphans(StoreFixture &fx)
{
    return fx.scalar("SELECT COUNT(*) FROM Main WHERE P NOT IN (SELECT SubID FROM Subject)").toLongLong();
}

// احکام > (نماز: three questions, روزه), عقاید
struct Tree
{
    explicit Tree(StoreFixture &fx)
    {
        top = fx.addBranch(QStringLiteral("احکام"), 0, 1);
        prayer = fx.addBranch(QStringLiteral("نماز"), top, 1);
        fasting = fx.addBranch(QStringLiteral("روزه"), top, 2);
        beliefs = fx.addBranch(QStringLiteral("عقاید"), 0, 2);
        for (const char *q : {"پرسش اول", "پرسش دوم", "پرسش سوم"})
            questions << fx.addQuestion(prayer, QString::fromUtf8(q), QStringLiteral("پاسخ"));
    }
    qint64 top, prayer, fasting, beliefs;
    QVector<qint64> questions;
};
}

class TestOtherEdits : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowFollows_data() { StoreFixture::addStoreRows(); }
    void mainWindowFollows()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program reader(fx, false);
        TfMain &m = *reader.main;
        QVERIFY(ui::find<DataTree>(&m, QStringLiteral("dxDBTreeView1"))->selectKey(tree.prayer));
        QVERIFY(reader.dm.questions().locate(QStringLiteral("ID"), tree.questions[1]));
        ui::find<QTabWidget>(&m, QStringLiteral("AdvOfficePager1"))
            ->setCurrentWidget(ui::find<QWidget>(&m, QStringLiteral("TabView")));
        QVERIFY(
            ui::find<RichView>(&m, QStringLiteral("RichView1"))->toPlainText().contains(QStringLiteral("پرسش دوم")));

        OtherEditor other(fx);
        const qint64 added = other.addBranch(tree.top, QStringLiteral("خمس"));
        other.rename(tree.beliefs, QStringLiteral("اعتقادات"));
        other.saveQuestion(tree.prayer, tree.questions[1], QStringLiteral("پرسش دوم"), QStringLiteral("پاسخ تازه"));
        other.saveQuestion(tree.prayer, 0, QStringLiteral("پرسش چهار"), QString());

        QTRY_VERIFY(reader.node(added));
        QTRY_COMPARE(reader.node(tree.beliefs)->text(), QStringLiteral("اعتقادات"));
        QTRY_COMPARE(reader.dm.questions().recordCount(), 4);
        QTRY_VERIFY(
            ui::find<RichView>(&m, QStringLiteral("RichView1"))->toPlainText().contains(QStringLiteral("پاسخ تازه")));
        // Where the reader was stays: the open branch, the branch, the question, the page.
        QCOMPARE(reader.node(added)->parent(), reader.node(tree.top));
        QVERIFY(ui::find<DataTree>(&m, QStringLiteral("dxDBTreeView1"))->isExpanded(reader.node(tree.top)->index()));
        QCOMPARE(ui::find<DataTree>(&m, QStringLiteral("dxDBTreeView1"))->selectedKey(), tree.prayer);
        QCOMPARE(reader.questionId(), tree.questions[1]);
        QCOMPARE(ui::find<QTabWidget>(&m, QStringLiteral("AdvOfficePager1"))->currentWidget(),
                 ui::find<QWidget>(&m, QStringLiteral("TabView")));
        QVERIFY(fake.errors.isEmpty());

        // The branch on show goes: the window moves to the branch the tree now selects.
        other.deleteBranch(tree.prayer);
        QTRY_VERIFY(!reader.node(tree.prayer));
        const qint64 shown = ui::find<DataTree>(&m, QStringLiteral("dxDBTreeView1"))->selectedKey();
        QVERIFY(shown != 0);
        QCOMPARE(reader.dm.branches().fieldByName(QStringLiteral("SubID")).asInteger(), shown);
        QCOMPARE(reader.dm.questions().filter(), QStringLiteral("P = %1").arg(shown));
        QCOMPARE(reader.dm.questions().recordCount(), 0);
        QVERIFY(fake.errors.isEmpty());
    }

    // A thousand commits on the server within a second or so (another program's NOTIFYs,
    // spread over the open window's event loop, then a rename): the window follows a few
    // times, not a thousand, and ends showing the rename.
    void notificationFloodCostsFewReloads()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP("no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)");
        StoreFixture fx(StoreFixture::Server);
        FakePlatform fake;
        Tree tree(fx);
        Program reader(fx, false);
        QSignalSpy follows(&reader.dm.database(), &Database::changedElsewhere);
        for (int i = 0; i < 1000; ++i) {
            fx.exec("NOTIFY qakb_changed");
            if (i % 20 == 0)
                QCoreApplication::processEvents();
        }
        fx.exec("UPDATE Subject SET Title = ? WHERE SubID = ?", {QStringLiteral("اعتقادات"), tree.beliefs});
        fx.exec("NOTIFY qakb_changed");
        QTRY_COMPARE(reader.node(tree.beliefs)->text(), QStringLiteral("اعتقادات"));
        // Whatever was still pending has run by now.
        QTest::qWait(1500);
        QVERIFY2(follows.count() >= 1 && follows.count() <= 4, qPrintable(QString::number(follows.count())));
        QVERIFY(fake.errors.isEmpty());
    }

    // The search window's hits: one edited shows as stored now, one deleted leaves the list.
    void searchHitsFollow_data() { StoreFixture::addStoreRows(); }
    void searchHitsFollow()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program reader(fx, false);
        TfSearch &search = reader.main->searchWindow();
        Query *hits = &reader.dm.searchHits();
        OtherEditor other(fx);
        // The action only waits and records; the checks come after the window closed.
        bool listed = false, movedToSecond = false, editShown = false, deletedLeft = false;
        qint64 keyAfterEdit = 0, keyAfterDelete = 0;
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "SearchEdit", QStringLiteral("پرسش"));
            modal::click(w, "SearchButton");
            listed = QTest::qWaitFor([&] { return hits->recordCount() == 3; });
            movedToSecond = listed && hits->moveTo(1);
            ui::find<QTabWidget>(&search, QStringLiteral("RzPageControl1"))
                ->setCurrentWidget(ui::find<QWidget>(&search, QStringLiteral("SearchViewTab")));
            other.saveQuestion(tree.prayer, tree.questions[1], QStringLiteral("پرسش دوم"), QStringLiteral("پاسخ تازه"));
            auto *view = ui::find<RichView>(&search, QStringLiteral("RichViewEdit1"));
            editShown = QTest::qWaitFor([&] { return view->toPlainText().contains(QStringLiteral("پاسخ تازه")); });
            keyAfterEdit = hits->key();
            if (other.dm.questions().locate(QStringLiteral("ID"), tree.questions[0]))
                other.dm.questions().remove();
            deletedLeft = QTest::qWaitFor([&] { return hits->recordCount() == 2; });
            keyAfterDelete = hits->key();
        });
        ui::click(reader.main.get(), QStringLiteral("AdvGlowButton2"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(listed);
        QVERIFY(movedToSecond);
        QVERIFY(editShown);
        QCOMPARE(keyAfterEdit, tree.questions[1]);
        QVERIFY(deletedLeft);
        QCOMPARE(keyAfterDelete, tree.questions[1]);
        // Quietly: the count box of the search itself is the only one.
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(fake.errors.isEmpty());
    }

    // Nothing reloads under a question being written; the window catches up once it closes.
    void followingWaitsForTheEditor_data() { StoreFixture::addStoreRows(); }
    void followingWaitsForTheEditor()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        QVERIFY(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectKey(tree.prayer));
        OtherEditor other(fx);
        qint64 added = 0;
        bool followedUnderTheEditor = true;
        bool announced = false;
        QString typed;
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "QuestionMemo", QStringLiteral("نوشته"));
            QSignalSpy changed(&admin.dm.database(), &Database::changedElsewhere);
            added = other.addBranch(tree.top, QStringLiteral("خمس"));
            announced = QTest::qWaitFor([&] { return changed.count() > 0; });
            QCoreApplication::processEvents();
            followedUnderTheEditor = admin.node(added) != nullptr;
            typed = modal::find<QPlainTextEdit>(w, "QuestionMemo")->toPlainText();
            modal::click(w, "SaveButton");
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton3"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(announced);
        QVERIFY(!followedUnderTheEditor);
        QCOMPARE(typed, QStringLiteral("نوشته"));
        QTRY_VERIFY(admin.node(added));
        QCOMPARE(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectedKey(), tree.prayer);
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE Q = ?", {QStringLiteral("نوشته")}).toLongLong(), tree.prayer);
        QVERIFY(fake.errors.isEmpty());
    }

    // The branch picker's tree stays as it opened while another editor renames a branch (the
    // choice being made stays in place); the main window follows once the picker closes.
    void pickerTreeStaysStill_data() { StoreFixture::addStoreRows(); }
    void pickerTreeStaysStill()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        QVERIFY(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectKey(tree.fasting));
        OtherEditor other(fx);
        bool announced = false;
        QString shownInPicker;
        qint64 chosenInPicker = 0;
        auto act = onNextModal([&](QWidget *w) {
            auto *picker = modal::find<DataTree>(w, "dxDBTreeView2");
            QVERIFY(picker->selectKey(tree.prayer));
            QSignalSpy changed(&admin.dm.database(), &Database::changedElsewhere);
            other.rename(tree.beliefs, QStringLiteral("اعتقادات"));
            announced = QTest::qWaitFor([&] { return changed.count() > 0; });
            QTest::qWait(700);
            shownInPicker = picker->nodeOf(tree.beliefs)->text();
            chosenInPicker = picker->selectedKey();
            modal::click(w, "CancelButton");
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton10"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(announced);
        QCOMPARE(shownInPicker, QStringLiteral("عقاید"));
        QCOMPARE(chosenInPicker, tree.prayer);
        QTRY_COMPARE(admin.node(tree.beliefs)->text(), QStringLiteral("اعتقادات"));
        QVERIFY(fake.errors.isEmpty());
    }

    // Another editor saved the same question: "no" keeps everything as typed, "yes" reloads it
    // keeping the typed question over the other's answer, and the next save writes both.
    void conflictOffersReload_data() { StoreFixture::addStoreRows(); }
    void conflictOffersReload()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        fake.confirmAnswers = {false, true};
        Tree tree(fx);
        Program admin(fx);
        QVERIFY(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectKey(tree.prayer));
        QVERIFY(admin.dm.questions().locate(QStringLiteral("ID"), tree.questions[0]));
        OtherEditor other(fx);
        bool openAfterNo = false, openAfterYes = false;
        QString questionAfterNo, answerAfterNo, storedAfterNo, questionAfterYes, answerAfterYes;
        auto act = onNextModal([&](QWidget *w) {
            auto *question = modal::find<QPlainTextEdit>(w, "QuestionMemo");
            auto *answer = modal::find<QPlainTextEdit>(w, "AnswerMemo");
            modal::type(w, "QuestionMemo", QStringLiteral("پرسش بازنوشته"));
            other.saveQuestion(tree.prayer, tree.questions[0], QStringLiteral("پرسش اول"),
                               QStringLiteral("پاسخ دیگری"));
            modal::click(w, "SaveButton");
            openAfterNo = w->isVisible();
            questionAfterNo = question->toPlainText();
            answerAfterNo = answer->toPlainText();
            storedAfterNo = fx.scalar("SELECT Q FROM Main WHERE ID = ?", {tree.questions[0]}).toString();
            modal::click(w, "SaveButton");
            openAfterYes = w->isVisible();
            questionAfterYes = question->toPlainText();
            answerAfterYes = answer->toPlainText();
            modal::click(w, "SaveButton");
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton5"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(!act.leftOpen());
        QCOMPARE(fake.confirmations, QStringList({kConflictQuestion, kConflictQuestion}));
        QVERIFY(openAfterNo);
        QCOMPARE(questionAfterNo, QStringLiteral("پرسش بازنوشته"));
        QCOMPARE(answerAfterNo, QStringLiteral("پاسخ"));
        QCOMPARE(storedAfterNo, QStringLiteral("پرسش اول"));
        QVERIFY(openAfterYes);
        QCOMPARE(questionAfterYes, QStringLiteral("پرسش بازنوشته"));
        QCOMPARE(answerAfterYes, QStringLiteral("پاسخ دیگری"));
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {tree.questions[0]}).toString(),
                 QStringLiteral("پرسش بازنوشته"));
        QCOMPARE(fx.scalar("SELECT A FROM Main WHERE ID = ?", {tree.questions[0]}).toString(),
                 QStringLiteral("پاسخ دیگری"));
        QCOMPARE(admin.dm.questions().state(), DataSet::Browse);
        QVERIFY(fake.errors.isEmpty());
    }

    // Both editors changed the question; the other changed the answer too. After "yes" the
    // question box keeps the typed text with the other's beside it, the answer box takes the
    // other's answer; Save waits for a choice, then writes the chosen question.
    void sameBoxConflictShowsBothTexts_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");
        const QString mine = QStringLiteral("پرسش من");
        const QString theirs = QStringLiteral("پرسش او");
        for (const bool server : {false, true}) {
            const char *store = server ? "server" : "sqlite";
            QTest::addRow("%s, keep mine", store) << server << "KeepMineButton" << mine;
            QTest::addRow("%s, take theirs", store) << server << "TakeOtherButton" << theirs;
            QTest::addRow("%s, both", store) << server << "KeepBothButton" << (mine + QStringLiteral("\n\n") + theirs);
        }
    }
    void sameBoxConflictShowsBothTexts()
    {
        QFETCH(QString, button);
        QFETCH(QString, stored);
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        QVERIFY(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectKey(tree.prayer));
        QVERIFY(admin.dm.questions().locate(QStringLiteral("ID"), tree.questions[0]));
        OtherEditor other(fx);
        bool panelShown = false, answerPanelShown = true, openAfterEarlySave = false;
        QString typedKept, otherShown, answerShown, storedAfterEarlySave;
        auto act = onNextModal([&](QWidget *w) {
            auto *panel = modal::find<ConflictPanel>(w, "QuestionConflict");
            modal::type(w, "QuestionMemo", QStringLiteral("پرسش من"));
            other.saveQuestion(tree.prayer, tree.questions[0], QStringLiteral("پرسش او"), QStringLiteral("پاسخ او"));
            modal::click(w, "SaveButton");
            panelShown = panel->isVisible();
            answerPanelShown = modal::find<ConflictPanel>(w, "AnswerConflict")->isVisible();
            typedKept = modal::find<QPlainTextEdit>(w, "QuestionMemo")->toPlainText();
            otherShown = ui::find<QPlainTextEdit>(panel, QStringLiteral("OtherText"))->toPlainText();
            answerShown = modal::find<QPlainTextEdit>(w, "AnswerMemo")->toPlainText();
            // No choice yet: nothing is written, and the editor stays.
            modal::click(w, "SaveButton");
            openAfterEarlySave = w->isVisible();
            storedAfterEarlySave = fx.scalar("SELECT Q FROM Main WHERE ID = ?", {tree.questions[0]}).toString();
            QVERIFY(ui::click(panel, button));
            modal::click(w, "SaveButton");
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton5"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(!act.leftOpen());
        QCOMPARE(fake.confirmations, QStringList({kConflictQuestion}));
        QVERIFY(panelShown);
        QVERIFY(!answerPanelShown);
        QCOMPARE(typedKept, QStringLiteral("پرسش من"));
        QCOMPARE(otherShown, QStringLiteral("پرسش او"));
        QCOMPARE(answerShown, QStringLiteral("پاسخ او"));
        QVERIFY(openAfterEarlySave);
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(storedAfterEarlySave, QStringLiteral("پرسش او"));
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {tree.questions[0]}).toString(), stored);
        QCOMPARE(fx.scalar("SELECT A FROM Main WHERE ID = ?", {tree.questions[0]}).toString(),
                 QStringLiteral("پاسخ او"));
        QCOMPARE(admin.dm.questions().state(), DataSet::Browse);
        QVERIFY(fake.errors.isEmpty());
    }

    // A new question saved into a branch that another editor moved meanwhile lands in it where
    // it is now. Into one deleted meanwhile it is refused with advice to choose another
    // branch (not to cancel): the text stays, the picker opens, and the question is stored in
    // the branch chosen; a picker closed without a choice leaves the text in the editor.
    void saveIntoBranchChangedElsewhere_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("deleted");
        for (const bool server : {false, true}) {
            const char *store = server ? "server" : "sqlite";
            QTest::addRow("%s, branch moved", store) << server << false;
            QTest::addRow("%s, branch deleted", store) << server << true;
        }
    }
    void saveIntoBranchChangedElsewhere()
    {
        QFETCH(bool, deleted);
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        QVERIFY(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectKey(tree.prayer));
        OtherEditor other(fx);
        bool openAfterSave = false, openAfterChoice = true, pickerTwice = false;
        QString kept;
        qint64 storedBeforeChoice = -1;
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "QuestionMemo", QStringLiteral("پرسش نو"));
            if (deleted)
                other.deleteBranch(tree.prayer);
            else
                other.moveBranch(tree.prayer, tree.beliefs);
            // The first picker is closed without a choice, the second chooses.
            auto cancelled = onNextModal([&](QWidget *picker) { modal::click(picker, "CancelButton"); });
            modal::click(w, "SaveButton");
            openAfterSave = w->isVisible();
            kept = modal::find<QPlainTextEdit>(w, "QuestionMemo")->toPlainText();
            storedBeforeChoice = fx.scalar("SELECT COUNT(*) FROM Main").toLongLong();
            if (!deleted)
                return;
            pickerTwice = cancelled.ran();
            auto chosen = onNextModal([&](QWidget *picker) {
                QVERIFY(modal::find<DataTree>(picker, "dxDBTreeView2")->selectKey(tree.beliefs));
                modal::click(picker, "OkButton");
            });
            modal::click(w, "SaveButton");
            pickerTwice = pickerTwice && chosen.ran();
            openAfterChoice = w->isVisible();
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton3"));
        QVERIFY2(act.ran(), act.why());
        QCOMPARE(openAfterSave, deleted);
        QCOMPARE(orphans(fx), 0);
        QVERIFY(fake.errors.isEmpty());
        if (deleted) {
            QVERIFY(pickerTwice);
            QCOMPARE(kept, QStringLiteral("پرسش نو"));
            QCOMPARE(storedBeforeChoice, 0);
            QCOMPARE(fake.messages.size(), 2);
            QVERIFY(fake.messages[0].contains(QStringLiteral("شاخهٔ دیگری برگزینید")));
            QVERIFY(!fake.messages[0].contains(QStringLiteral("لغو")));
            QVERIFY(!openAfterChoice);
            QCOMPARE(fx.scalar("SELECT P FROM Main WHERE Q = ?", {QStringLiteral("پرسش نو")}).toLongLong(),
                     tree.beliefs);
            QTRY_VERIFY(!admin.node(tree.prayer));
        } else {
            QCOMPARE(fx.scalar("SELECT P FROM Main WHERE Q = ?", {QStringLiteral("پرسش نو")}).toLongLong(),
                     tree.prayer);
            QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {tree.prayer}).toLongLong(), tree.beliefs);
            QTRY_COMPARE(admin.node(tree.prayer)->parent(), admin.node(tree.beliefs));
        }
        QCOMPARE(admin.dm.questions().state(), DataSet::Browse);
    }

    // Another editor renamed the branch while its title was being typed in the tree: Enter
    // asks; "no" keeps the editor open as typed, "yes" loads the branch as it is now keeping
    // the typed title, and the next Enter writes it.
    void renameMeetsAnotherEditorsRename_data() { StoreFixture::addStoreRows(); }
    void renameMeetsAnotherEditorsRename()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        fake.confirmAnswers = {false, true};
        Tree tree(fx);
        Program admin(fx);
        auto *view = ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"));
        QVERIFY(view->selectKey(tree.beliefs));
        OtherEditor other(fx);
        const QString typed = QStringLiteral("باورها");
        const QString question = QStringLiteral(
            "عنوان این شاخه را ویرایشگر دیگری در این میان به «اعتقادات» تغییر داده است. "
            "شاخه همان‌گونه که اکنون هست بارگذاری شود و عنوانی که نوشته‌اید نگه داشته شود؟");

        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton9"));
        QVERIFY(typeTitle(view, typed));
        QLineEdit *editor = titleEditor(view);
        other.rename(tree.beliefs, QStringLiteral("اعتقادات"));
        // Enter asks; after "no" the same Enter meets the same change again. Either way the
        // other's title stays stored and the box opens again as typed.
        for (int asked = 1; asked <= 2; ++asked) {
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
            QCOMPARE(fake.confirmations, QStringList(asked, question));
            QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {tree.beliefs}).toString(),
                     QStringLiteral("اعتقادات"));
            editor = titleEditor(view);
            QVERIFY(editor);
            QCOMPARE(editor->text(), typed);
        }

        // After "yes" the typed title is written knowingly.
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        QCOMPARE(fake.confirmations.size(), 2);
        QVERIFY(!titleEditor(view));
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {tree.beliefs}).toString(), typed);
        QCOMPARE(admin.node(tree.beliefs)->text(), typed);
        QCOMPARE(admin.dm.branches().state(), DataSet::Browse);
        QVERIFY(fake.errors.isEmpty());

        // A branch moved meanwhile is renamed where it is now: a move is no other title.
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton9"));
        QVERIFY(typeTitle(view, QStringLiteral("عقاید")));
        editor = titleEditor(view);
        other.moveBranch(tree.beliefs, tree.top);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        QCOMPARE(fake.confirmations.size(), 2);
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {tree.beliefs}).toString(),
                 QStringLiteral("عقاید"));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {tree.beliefs}).toLongLong(), tree.top);
        QVERIFY(fake.errors.isEmpty());
    }

    // A branch moved or deleted by another editor after the tree showed it: each move command
    // says so, writes nothing, and the tree shows the branch where it is now (or no more); a
    // second try moves it from there.
    void moveMeetsAnotherEditorsChange_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("deleted");
        for (const bool server : {false, true}) {
            const char *store = server ? "server" : "sqlite";
            for (const char *command : {"picker", "RootButton", "RzToolbarButton7", "RzToolbarButton11"})
                QTest::addRow("%s, %s, moved", store, command) << server << QString::fromLatin1(command) << false;
            QTest::addRow("%s, picker, deleted", store) << server << QStringLiteral("picker") << true;
            QTest::addRow("%s, RzToolbarButton7, deleted", store)
                << server << QStringLiteral("RzToolbarButton7") << true;
        }
    }
    void moveMeetsAnotherEditorsChange()
    {
        QFETCH(QString, command);
        QFETCH(bool, deleted);
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        auto *view = ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"));
        QVERIFY(view->selectKey(tree.fasting));
        OtherEditor other(fx);
        const QString kMoved = QStringLiteral(
            "ویرایشگر دیگری این شاخه را در این میان جابجا کرده است و جابجایی شما انجام نشد. "
            "درخت از نو بارگذاری شد تا جای کنونی شاخه را ببینید؛ اگر هنوز لازم است، دوباره آن را جابجا کنید.");
        const QString kDeleted = QStringLiteral(
            "ویرایشگر دیگری این شاخه را در این میان حذف کرده است و جابجایی انجام نشد. درخت از نو بارگذاری شد.");
        auto otherEdit = [&] {
            if (deleted)
                other.deleteBranch(tree.fasting);
            else
                other.moveBranch(tree.fasting, tree.beliefs);
        };
        // One try of the command; the other editor's change comes while the tree still shows
        // the branch where it was (the picker open, or before any event is handled).
        auto move = [&](bool otherFirst) {
            if (command == QLatin1String("picker") || command == QLatin1String("RootButton")) {
                auto act = onNextModal([&](QWidget *w) {
                    if (otherFirst)
                        otherEdit();
                    if (command == QLatin1String("picker")) {
                        modal::find<DataTree>(w, "dxDBTreeView2")->selectKey(tree.prayer);
                        modal::click(w, "OkButton");
                    } else {
                        modal::click(w, "RootButton");
                    }
                });
                ui::click(admin.main.get(), QStringLiteral("RzToolbarButton10"));
                QVERIFY2(act.ran(), act.why());
            } else {
                if (otherFirst)
                    otherEdit();
                ui::click(admin.main.get(), command);
            }
        };
        move(true);
        QCOMPARE(fake.messages, QStringList({deleted ? kDeleted : kMoved}));
        QVERIFY(fake.errors.isEmpty());
        QCOMPARE(orphans(fx), 0);
        QCOMPARE(admin.dm.branches().state(), DataSet::Browse);
        if (deleted) {
            QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE SubID = ?", {tree.fasting}).toInt(), 0);
            QVERIFY(!admin.node(tree.fasting));
            // The list shows the questions of the branch the tree selects now.
            QCOMPARE(admin.dm.questions().filter(), QStringLiteral("P = %1").arg(view->selectedKey()));
            return;
        }
        // The other editor's move stands, and the tree shows it at once.
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {tree.fasting}).toLongLong(), tree.beliefs);
        QCOMPARE(admin.node(tree.fasting)->parent(), admin.node(tree.beliefs));
        QCOMPARE(view->selectedKey(), tree.fasting);

        // Moving again now moves it from where it is.
        move(false);
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(fake.errors.isEmpty());
        const qint64 parent = fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {tree.fasting}).toLongLong();
        if (command == QLatin1String("picker"))
            QCOMPARE(parent, tree.prayer);
        else if (command == QLatin1String("RzToolbarButton11"))
            QCOMPARE(parent, tree.beliefs);  // its only branch: one place up is where it is
        else
            QCOMPARE(parent, 0);
        QCOMPARE(view->selectedKey(), tree.fasting);
    }
};

QAKB_TEST_MAIN(TestOtherEdits)
#include "tst_otheredits.moc"
