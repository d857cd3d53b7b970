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
#include "windowsupport/shownprogram.h"
#include "support/storefixture.h"
#include "widgets/datatree.h"
#include "widgets/picturebutton.h"
#include "widgets/richview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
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

// A login role of this run in a group of the server's (roles belong to the whole cluster,
// which other tests share), dropped at the end; the test cluster trusts its socket.
struct ServerRole
{
    ServerRole(StoreFixture &fx, const char *what, const char *group)
        : fx(fx), name(QStringLiteral("%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid()))
    {
        fx.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
        fx.exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(name, QLatin1String(group)));
    }
    ~ServerRole()
    {
        try {
            fx.exec(QStringLiteral("DROP OWNED BY %1").arg(name));
            fx.exec(QStringLiteral("DROP ROLE %1").arg(name));
        } catch (...) {
        }
    }
    // Runs the statements with psql as this role, each its own transaction, while the event
    // loop runs; false when one failed.
    bool psql(const QString &statements) const
    {
        QProcess p;
        p.start(QStringLiteral("psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                 QStringLiteral("-f"), QStringLiteral("-"), fx.server() + QStringLiteral(" user=") + name});
        p.write(statements.toUtf8());
        p.closeWriteChannel();
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 60000))
            return false;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            qWarning("%s", p.readAllStandardError().constData());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    StoreFixture &fx;
    QString name;
};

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

    // An editor's role writing with plain SQL (psql, no program): the open window reads again
    // only what the writes touch of what it shows. The open question's new answer re-reads it
    // alone; another question of the branch on show the list; a question elsewhere nothing; a
    // renamed branch the tree. A thousand commits then cost a few follows, and a reader's bare
    // NOTIFYs none.
    void plainWritesReloadWhatTheyTouch()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP("no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)");
        StoreFixture fx(StoreFixture::Server);
        FakePlatform fake;
        Tree tree(fx);
        const ServerRole editor(fx, "plain_editor", "qakb_editor");
        const ServerRole reader(fx, "plain_reader", "qakb_reader");
        Program program(fx, false);
        TfMain &m = *program.main;
        auto *view = ui::find<DataTree>(&m, QStringLiteral("dxDBTreeView1"));
        QVERIFY(view->selectKey(tree.prayer));
        QVERIFY(program.dm.questions().locate(QStringLiteral("ID"), tree.questions[1]));
        ui::find<QTabWidget>(&m, QStringLiteral("AdvOfficePager1"))
            ->setCurrentWidget(ui::find<QWidget>(&m, QStringLiteral("TabView")));
        auto shown = [&] { return ui::find<RichView>(&m, QStringLiteral("RichView1"))->toPlainText(); };
        QSignalSpy follows(&program.dm.database(), &Database::changedElsewhere);
        QSignalSpy treeReloads(&program.dm.branches(), &DataSet::rowsChanged);
        QSignalSpy listReloads(&program.dm.questions(), &DataSet::rowsChanged);
        // One write, then the follow it brings: the window handles it as it is announced.
        auto write = [&](const ServerRole &role, const QString &sql) {
            const int before = follows.count();
            QVERIFY2(role.psql(sql), qPrintable(sql));
            QVERIFY2(QTest::qWaitFor([&] { return follows.count() > before; }, 5000), qPrintable(sql));
        };

        write(editor, QStringLiteral("UPDATE main SET a = 'پاسخ تازه' WHERE id = %1").arg(tree.questions[1]));
        QVERIFY(shown().contains(QStringLiteral("پاسخ تازه")));
        QCOMPARE(listReloads.count(), 0);
        QCOMPARE(treeReloads.count(), 0);

        write(editor, QStringLiteral("UPDATE main SET q2 = 'دیگر' WHERE id = %1").arg(tree.questions[0]));
        QCOMPARE(listReloads.count(), 1);
        QCOMPARE(treeReloads.count(), 0);
        QCOMPARE(program.questionId(), tree.questions[1]);

        write(editor, QStringLiteral("INSERT INTO main (p, q) VALUES (%1, 'پرسش روزه')").arg(tree.fasting));
        QCOMPARE(listReloads.count(), 1);
        QCOMPARE(treeReloads.count(), 0);

        write(editor, QStringLiteral("UPDATE subject SET title = 'اعتقادات' WHERE subid = %1").arg(tree.beliefs));
        QCOMPARE(program.node(tree.beliefs)->text(), QStringLiteral("اعتقادات"));
        QCOMPARE(treeReloads.count(), 1);
        QCOMPARE(listReloads.count(), 1);
        QCOMPARE(view->selectedKey(), tree.prayer);

        // A reader may send NOTIFY (the server has no right for it): no write, no follow.
        QTest::qWait(600);
        const int followed = follows.count();
        QVERIFY(reader.psql(QStringLiteral("NOTIFY qakb_changed;\nNOTIFY qakb_changed;\n").repeated(250)));
        QTest::qWait(1000);
        QCOMPARE(follows.count(), followed);

        // A thousand commits by the editor while the window runs, then a rename.
        QString flood;
        for (int i = 0; i < 1000; ++i)
            flood += QStringLiteral("UPDATE main SET a = 'پاسخ %1' WHERE id = %2;\n").arg(i).arg(tree.questions[i % 3]);
        flood += QStringLiteral("UPDATE main SET a = 'پاسخ پایانی' WHERE id = %1;\n").arg(tree.questions[1]);
        flood += QStringLiteral("UPDATE subject SET title = 'روزه‌ها' WHERE subid = %1;\n").arg(tree.fasting);
        QVERIFY(editor.psql(flood));
        QTRY_COMPARE(program.node(tree.fasting)->text(), QStringLiteral("روزه‌ها"));
        QTRY_VERIFY(shown().contains(QStringLiteral("پاسخ پایانی")));
        // Whatever was still pending has run by now.
        QTest::qWait(1500);
        const int floodFollows = follows.count() - followed;
        QVERIFY2(floodFollows >= 1 && floodFollows <= 4, qPrintable(QString::number(floodFollows)));
        QVERIFY(treeReloads.count() - 1 <= floodFollows);
        QVERIFY(listReloads.count() - 1 <= floodFollows);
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

    // Under a question being written the tree follows other editors' branches (a new one, a
    // new title) and stays on the branch the question goes into; the list and the typed text
    // stay until the editor closes, and the window catches up then.
    void treeFollowsUnderTheEditor_data() { StoreFixture::addStoreRows(); }
    void treeFollowsUnderTheEditor()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        QVERIFY(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectKey(tree.prayer));
        OtherEditor other(fx);
        qint64 added = 0;
        bool addedUnderTheEditor = false;
        QString titleUnderTheEditor;
        int questionsAtFirst = -1;
        int questionsUnderTheEditor = 0;
        QString typed;
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "QuestionMemo", QStringLiteral("نوشته"));
            questionsAtFirst = admin.dm.questions().recordCount();
            added = other.addBranch(tree.top, QStringLiteral("خمس"));
            other.rename(tree.beliefs, QStringLiteral("اعتقادات"));
            other.saveQuestion(tree.prayer, 0, QStringLiteral("پرسش دیگری"), QString());
            addedUnderTheEditor = QTest::qWaitFor(
                [&] { return admin.node(added) && admin.node(tree.beliefs)->text() == QStringLiteral("اعتقادات"); });
            titleUnderTheEditor = admin.node(tree.beliefs)->text();
            questionsUnderTheEditor = admin.dm.questions().recordCount();
            typed = modal::find<QPlainTextEdit>(w, "QuestionMemo")->toPlainText();
            modal::click(w, "SaveButton");
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton3"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(addedUnderTheEditor);
        QCOMPARE(titleUnderTheEditor, QStringLiteral("اعتقادات"));
        // The list waits: not yet the other editor's question.
        QCOMPARE(questionsUnderTheEditor, questionsAtFirst);
        QCOMPARE(typed, QStringLiteral("نوشته"));
        QCOMPARE(ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"))->selectedKey(), tree.prayer);
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE Q = ?", {QStringLiteral("نوشته")}).toLongLong(), tree.prayer);
        QTRY_COMPARE(admin.dm.questions().recordCount(), 5);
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
    // shows both titles, the other marked. Going on typing opens the box again as typed (the
    // next Enter meets the change again); both joined open the box for an edit written over
    // the other's title; the typed one is written knowingly; the other one is kept, nothing
    // written.
    void renameMeetsAnotherEditorsRename_data() { StoreFixture::addStoreRows(); }
    void renameMeetsAnotherEditorsRename()
    {
        QAKB_STORE_FIXTURE(fx);
        FakePlatform fake;
        Tree tree(fx);
        Program admin(fx);
        auto *view = ui::find<DataTree>(admin.main.get(), QStringLiteral("dxDBTreeView1"));
        QVERIFY(view->selectKey(tree.beliefs));
        OtherEditor other(fx);
        auto stored = [&] { return fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {tree.beliefs}).toString(); };
        // Types typed over the title while the other editor renames it to othersTitle, and
        // answers the window of both titles with button; what the window showed.
        auto round = [&](const QString &typed, const QString &othersTitle, const char *button) {
            ui::click(admin.main.get(), QStringLiteral("RzToolbarButton9"));
            if (!typeTitle(view, typed))
                return QStringList{QStringLiteral("no title box")};
            other.rename(tree.beliefs, othersTitle);
            QStringList shown;
            auto act = onNextModal([&](QWidget *w) {
                shown << w->objectName() << modal::find<QLineEdit>(w, "MineTitle")->text()
                      << modal::find<QLineEdit>(w, "OtherTitle")->text();
                modal::click(w, button);
            });
            if (QLineEdit *editor = titleEditor(view))
                QTest::keyClick(editor, Qt::Key_Return);
            (void)QTest::qWaitFor([&] { return act.ran(); }, 2000);
            settle();
            if (!act.ran())
                shown << QString::fromLatin1(act.why());
            return shown;
        };
        const QString typed = QStringLiteral("باورها");
        const QStringList both{QStringLiteral("fTitleConflict"), typed, QStringLiteral("اعتقادات")};

        QCOMPARE(round(typed, QStringLiteral("اعتقادات"), "CancelButton"), both);
        QCOMPARE(stored(), QStringLiteral("اعتقادات"));
        QLineEdit *editor = titleEditor(view);
        QVERIFY(editor);
        QCOMPARE(editor->text(), typed);
        // The same Enter meets the same change again; both titles go into the box.
        {
            QStringList shown;
            auto act = onNextModal([&](QWidget *w) {
                shown << w->objectName() << modal::find<QLineEdit>(w, "MineTitle")->text()
                      << modal::find<QLineEdit>(w, "OtherTitle")->text();
                modal::click(w, "KeepBothButton");
            });
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
            QVERIFY2(act.ran(), act.why());
            QCOMPARE(shown, both);
        }
        QCOMPARE(stored(), QStringLiteral("اعتقادات"));
        QCOMPARE(admin.node(tree.beliefs)->text(), QStringLiteral("اعتقادات"));
        editor = titleEditor(view);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("باورها / اعتقادات"));
        // Edited into one and written over the other's title, with no question.
        editor->setObjectName(QStringLiteral("TitleBox"));
        ui::type(view, QStringLiteral("TitleBox"), QStringLiteral("باورها و اعتقادات"));
        auto none = whenModalShows([](QWidget *) {}, 300);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(400);
        QVERIFY(!*none);
        QVERIFY(!titleEditor(view));
        QCOMPARE(stored(), QStringLiteral("باورها و اعتقادات"));
        QCOMPARE(admin.node(tree.beliefs)->text(), QStringLiteral("باورها و اعتقادات"));

        // Mine: the typed title is written knowingly.
        QCOMPARE(round(typed, QStringLiteral("عقاید نو"), "KeepMineButton"),
                 QStringList({QStringLiteral("fTitleConflict"), typed, QStringLiteral("عقاید نو")}));
        QVERIFY(!titleEditor(view));
        QCOMPARE(stored(), typed);
        QCOMPARE(admin.node(tree.beliefs)->text(), typed);

        // The other's: nothing written, the tree shows it.
        QCOMPARE(round(QStringLiteral("اصول"), QStringLiteral("اعتقادات"), "TakeOtherButton"),
                 QStringList({QStringLiteral("fTitleConflict"), QStringLiteral("اصول"), QStringLiteral("اعتقادات")}));
        QVERIFY(!titleEditor(view));
        QCOMPARE(stored(), QStringLiteral("اعتقادات"));
        QCOMPARE(admin.node(tree.beliefs)->text(), QStringLiteral("اعتقادات"));
        QCOMPARE(admin.dm.branches().state(), DataSet::Browse);
        QCOMPARE(fake.confirmations.size(), 0);
        QVERIFY(fake.errors.isEmpty());

        // A branch moved meanwhile is renamed where it is now: a move is no other title.
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton9"));
        QVERIFY(typeTitle(view, QStringLiteral("عقاید")));
        editor = titleEditor(view);
        other.moveBranch(tree.beliefs, tree.top);
        auto noConflict = whenModalShows([](QWidget *) {}, 300);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(400);
        QVERIFY(!*noConflict);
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
