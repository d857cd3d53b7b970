/*
 * Drives the branch picker through the application's own windows: moving a branch, moving a
 * question, choosing a search scope, and searching inside the picker. Each test fills a fresh
 * database first, then starts a session on it and works by clicks, keys and cursor calls. The
 * picker is modal, so what happens inside it is handed over as a callback before the call that
 * opens it; the callback records or acts, and the checks follow once that call has returned.
 * Results are read both from the database by SQL and from the trees, lists and labels that must
 * follow it.
 */
#include "windowsupport/testmain.h"
#include "editing/MoveUnit.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "core/persiandigits.h"
#include "windowsupport/modalhelper.h"
#include "widgets/picturebutton.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "search/uSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QtTest>

namespace {
// احکام / نماز / نماز جمعه, احکام / روزه, and اعتقادات at the top.
struct Tree
{
    // Parents are added before their children, because each child takes its parent's id from the
    // hash. The tests count on the totals: five branches, two questions directly in C1, one in G1
    // and none in the others.
    explicit Tree(Fixture &fx)
    {
        ids["R1"] = fx.addBranch(QStringLiteral("احکام"));
        ids["C1"] = fx.addBranch(QStringLiteral("نماز"), ids["R1"]);
        ids["G1"] = fx.addBranch(QStringLiteral("نماز جمعه"), ids["C1"]);
        ids["C2"] = fx.addBranch(QStringLiteral("روزه"), ids["R1"]);
        ids["R2"] = fx.addBranch(QStringLiteral("اعتقادات"));
        ids["q1"] = fx.addQuestion(ids["C1"], QStringLiteral("پرسش یک"));
        ids["q2"] = fx.addQuestion(ids["C1"], QStringLiteral("پرسش دو"));
        ids["q3"] = fx.addQuestion(ids["G1"], QStringLiteral("پرسش سه"));
    }
    // Short names to database ids, so that data rows can name a branch before any database exists.
    // The lookup by operator[] inserts 0 for an unknown name, so a mistyped name gives id 0 and no
    // error.
    QHash<QString, qint64> ids;
};

// One string for the whole branch table, as id:title:parent joined by "|", to compare before and
// after. The inner query fixes the order. COALESCE is needed because joining a NULL parent gives
// NULL, which group_concat leaves out: the row would vanish from the snapshot. Only these three
// columns are compared, so a change in another one does not show.
QString subjectRows(Fixture &fx)
{
    return fx
        .scalar("SELECT group_concat(SubID || ':' || Title || ':' || COALESCE(Parent, ''), '|') FROM "
                "(SELECT * FROM Subject ORDER BY SubID)")
        .toString();
}

// Key of the node above the given one in the tree. 0 stands both for a key the tree does not hold
// and for a node at the top level, so compare it with a real id: then either case fails.
qint64 parentNode(DataTree *tree, qint64 key)
{
    QStandardItem *item = tree->nodeOf(key);
    return item && item->parent() ? item->parent()->data(DataTree::KeyRole).toLongLong() : 0;
}

// Runs open, which opens the picker modally; in the picker selects the branch and confirms.
// A refused confirmation runs whileOpen (which only records) and is then cancelled. Returns the
// branch the picker opened on.
qint64 confirmIn(const std::function<void()> &open, qint64 branch, std::function<void()> whileOpen = {})
{
    bool selected = false;
    // -1 marks a callback that never ran; 0 would not do, since a tree with nothing selected can
    // report it.
    qint64 openedOn = -1;
    QString window;
    // Must be set up before open() is called: open() comes back only when the picker has closed,
    // so nothing after it could reach the picker.
    auto confirm = onNextModal([&](QWidget *w) {
        auto *tree = ui::find<DataTree>(w, "dxDBTreeView2");
        // Read before selectKey, which replaces the selection the picker started with.
        openedOn = tree->selectedKey();
        selected = tree->selectKey(branch);
        ui::click(w, "OkButton");
        // Still visible after OK means the choice was refused. Cancel must then be clicked, or the
        // modal loop would go on and open() would not return.
        if (w->isVisible()) {
            if (whileOpen)
                whileOpen();
            ui::click(w, "CancelButton");
        }
    });
    open();
    // QVERIFY and QCOMPARE leave by a plain return, which does not compile in a function with a
    // result, hence the lambda. A failure here is recorded but ends only the lambda: the caller
    // still gets openedOn and carries on.
    [&] {
        QVERIFY2(confirm.ran(), confirm.why());
        QCOMPARE(confirm.windowName(), QStringLiteral("MoveForm"));
        QVERIFY(selected);
    }();
    return openedOn;
}
}

class TestMovePicker : public QObject
{
    Q_OBJECT
private slots:
    // Rows for moveTree, which runs once for each. A move is refused when the target is the branch
    // itself or lies anywhere below it; G1 is under C1, which is under R1, so R1 onto G1 covers a
    // depth of two.
    void moveTree_data()
    {
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::newRow("onto itself") << "C1"
                                     << "C1" << true;
        QTest::newRow("onto its child") << "C1"
                                        << "G1" << true;
        QTest::newRow("onto its grandchild") << "R1"
                                             << "G1" << true;
        // Choosing the present parent is accepted like a real move, though Parent keeps its value.
        QTest::newRow("onto its present parent") << "C1"
                                                 << "R1" << false;
        QTest::newRow("onto a sibling") << "C1"
                                        << "C2" << false;
        QTest::newRow("onto another top-level branch") << "C1"
                                                       << "R2" << false;
        QTest::newRow("a top-level branch below another") << "R1"
                                                          << "R2" << false;
    }
    void moveTree()
    {
        QFETCH(QString, moving);
        QFETCH(QString, target);
        QFETCH(bool, refused);
        FakePlatform fake;
        Fixture fx;
        // The branches are written before the session starts, so its windows find them when they
        // load.
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TDM &dm = w.dm();
        TMoveForm *picker = &w.main().picker();
        const qint64 id = t.ids[moving];
        // The toolbar button moves the branch selected in the main tree, so the selection comes
        // first.
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(id));
        const QString before = subjectRows(fx);
        // Counted after the selection, since the list holds the selected branch's questions: 2 of
        // the 3 for C1.
        const int questions = dm.questions().recordCount();

        bool stayedOpen = false;
        QString whileOpen;
        const qint64 openedOn = confirmIn([&] { ui::click(main, "RzToolbarButton10"); }, t.ids[target],
                                          [&] {
                                              // This runs only when OK was refused, so stayedOpen
                                              // doubles as the sign of a refusal. It records
                                              // instead of checking, because a failed check would
                                              // leave only this callback.
                                              stayedOpen = true;
                                              whileOpen = subjectRows(fx);
                                          });
        // The picker starts at the branch being moved.
        QCOMPARE(openedOn, id);
        QCOMPARE(picker->purpose(), TMoveForm::Purpose::MoveBranch);
        if (refused) {
            // Taken between OK and Cancel: the refused OK itself wrote nothing. The same
            // comparison further down covers the state after Cancel.
            QCOMPARE(whileOpen, before);
            QCOMPARE(
                fake.messages,
                QStringList{QStringLiteral(
                    "شاخه انتخابی صحیح نمی باشد: شاخه را نمی‌توان به زیر خودش یا یکی از زیرشاخه‌هایش برد.")});
            QVERIFY(stayedOpen);
            // Rejected comes from the Cancel click in confirmIn, not from the refused OK.
            QCOMPARE(picker->result(), int(QDialog::Rejected));
            QCOMPARE(subjectRows(fx), before);
            return;
        }
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(!stayedOpen);
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {id}).toLongLong(), t.ids[target]);
        // Still five: the branch was moved, not copied.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 5);
        // Questions and sub-branches go with the branch; both trees show it in its new place.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {id}).toInt(), moving == "C1" ? 2 : 0);
        QCOMPARE(parentNode(ui::find<DataTree>(main, "dxDBTreeView1"), id), t.ids[target]);
        // G1 keeps C1 as its parent in every accepted row, also when R1 moves and takes both
        // along.
        QCOMPARE(parentNode(ui::find<DataTree>(main, "dxDBTreeView1"), t.ids["G1"]), t.ids["C1"]);
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), id);
        QCOMPARE(dm.questions().recordCount(), questions);
    }

    // C1 lists q1 and q2, and q2 is moved: to R2 leaves 1 in the list, to C1 itself leaves 2.
    void moveQuestion_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("leftInList");
        QTest::newRow("to another branch") << "R2" << 1;
        QTest::newRow("to its own branch") << "C1" << 2;
    }
    void moveQuestion()
    {
        QFETCH(QString, target);
        QFETCH(int, leftInList);
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TDM &dm = w.dm();
        TMoveForm *picker = &w.main().picker();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C1"]));
        QCOMPARE(dm.questions().recordCount(), 2);
        // The question under the cursor is the one that moves, so the cursor is put on q2; q1 is
        // checked below to have stayed.
        QVERIFY(dm.questions().locate("ID", t.ids["q2"]));

        // The picker starts at the question's branch.
        QCOMPARE(confirmIn([&] { ui::click(main, "RzToolbarButton6"); }, t.ids[target]), t.ids["C1"]);
        QCOMPARE(picker->purpose(), TMoveForm::Purpose::MoveQuestion);
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {t.ids["q2"]}).toLongLong(), t.ids[target]);
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {t.ids["q1"]}).toLongLong(), t.ids["C1"]);
        // The list and the count follow.
        QCOMPARE(dm.questions().recordCount(), leftInList);
        // The cursor's count and the grid's rows are checked apart, since the model between them
        // could miss the change.
        QCOMPARE(ui::find<ShadedGrid>(main, "DBGrid1")->model()->rowCount(), leftInList);
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(),
                 QStringLiteral("تعداد سوالات : %1").arg(persianNumber(leftInList)));
        // The main tree did not move.
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), t.ids["C1"]);
        QVERIFY(fake.messages.isEmpty());
    }

    void searchScopeConfirmAndCancel()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TfSearch *search = &w.main().searchWindow();
        // The search window opens a picker of its own for its scope.
        TMoveForm *picker = &search->picker();
        const qint64 mainBranch = ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey();
        const QString before = subjectRows(fx);

        // Set up before the radio button is clicked, because that click opens the picker and
        // returns after it closes.
        auto confirmed = onNextModal([&](QWidget *m) {
            ui::find<DataTree>(m, "dxDBTreeView2")->selectKey(t.ids["C2"]);
            ui::click(m, "OkButton");
        });
        ui::click(search, "RzRadioButton2");
        QVERIFY2(confirmed.ran(), confirmed.why());
        QCOMPARE(confirmed.windowName(), picker->objectName());
        QVERIFY(!confirmed.leftOpen());
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        QCOMPARE(picker->purpose(), TMoveForm::Purpose::SearchScope);
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), QStringLiteral("روزه"));
        QCOMPARE(search->scopeBranch(), std::optional<qint64>(t.ids["C2"]));

        // Cancel: no caption, yet the branch last selected in the picker is the scope. (The whole
        // knowledge base first, so that the branch choice opens the picker again, on the scope.)
        ui::click(search, "RzRadioButton1");
        // Read just before the picker opens again, as the caption that Cancel must leave in place.
        const QString plainCaption = ui::find<QRadioButton>(search, "RzRadioButton2")->text();
        qint64 openedOn = 0;
        auto fired = whenModalShows([&](QWidget *) {
            openedOn = ui::find<DataTree>(picker, "dxDBTreeView2")->selectedKey();
            ui::find<DataTree>(picker, "dxDBTreeView2")->selectKey(t.ids["G1"]);
            ui::click(picker, "CancelButton");
        });
        ui::click(search, "RzRadioButton2");
        QVERIFY(*fired);
        // C2 was confirmed the first time, so the picker reopens on the current scope.
        QCOMPARE(openedOn, t.ids["C2"]);
        QCOMPARE(picker->result(), int(QDialog::Rejected));
        QCOMPARE(ui::find<QRadioButton>(search, "RzRadioButton2")->text(), plainCaption);
        QCOMPARE(search->scopeBranch(), std::optional<qint64>(t.ids["G1"]));

        // Choosing a scope writes nothing to the branch table and leaves the main tree where it
        // was.
        QCOMPARE(subjectRows(fx), before);
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), mainBranch);
        QVERIFY(fake.messages.isEmpty());
    }

    // Enter belongs to the title search box: it searches, and never confirms a move.
    void enterInTheSearchBoxSearchesOnly()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TfMain *main = &w.main();
        TMoveForm *picker = &w.main().picker();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C1"]));
        const QString before = subjectRows(fx);
        bool stayedOpen = false;
        QList<qint64> selected;
        auto search = onNextModal([&](QWidget *m) {
            auto *tree = ui::find<DataTree>(m, "dxDBTreeView2");
            ui::find<QLineEdit>(m, "TreeSearchEdit")->setText(QStringLiteral("روزه"));
            // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as
            // different keys, so both are pressed.
            ui::press(m, "TreeSearchEdit", Qt::Key_Return);
            selected << tree->selectedKey();
            ui::press(m, "TreeSearchEdit", Qt::Key_Enter);
            stayedOpen = m->isVisible();
            // No title matches this text. The selection must stay on C2, which is why the expected
            // list below holds C2 twice, and the one message expected comes from this search.
            ui::find<QLineEdit>(m, "TreeSearchEdit")->setText(QStringLiteral("هیچ"));
            ui::press(m, "TreeSearchEdit", Qt::Key_Return);
            selected << tree->selectedKey();
            ui::click(m, "CancelButton");
        });
        // Calls the picker directly, without the toolbar button. A cancelled picker returns
        // nullopt.
        QCOMPARE(picker->chooseBranch(TMoveForm::Purpose::MoveBranch, t.ids["C1"]), std::nullopt);
        QVERIFY2(search.ran(), search.why());
        QCOMPARE(selected, (QList<qint64>{t.ids["C2"], t.ids["C2"]}));
        QVERIFY(stayedOpen);
        QCOMPARE(subjectRows(fx), before);
        QCOMPARE(fake.messages, QStringList{QStringLiteral("عبارت مورد نظر یافت نشد!")});
        // The picker's search moved its own tree only.
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), t.ids["C1"]);
    }

    void pickerShowsTheBranchesAsTheyAre()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TMoveForm *picker = &w.main().picker();
        TDM &dm = w.dm();
        TfMain *main = &w.main();
        // Puts the picker's tree to use before the table changes, so that it has an old state to
        // get rid of when it opens.
        QVERIFY(ui::find<DataTree>(picker, "dxDBTreeView2")->selectKey(t.ids["R2"]));
        dm.branches().insert();
        dm.branches().fieldByName("Title").setAsString(QStringLiteral("تازه"));
        dm.branches().fieldByName("Parent").setAsInteger(t.ids["R2"]);
        dm.branches().post();
        // Read after post, while the cursor is still on the new record.
        const qint64 added = dm.branches().fieldByName("SubID").asInteger();
        // Selecting in the main tree moves the cursor of dm.branches() as well, so the remove()
        // that follows deletes C2; the count below confirms it was that one.
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C2"]));
        dm.branches().remove();
        QVERIFY(!fx.scalar("SELECT COUNT(*) FROM Subject WHERE SubID = ?", {t.ids["C2"]}).toInt());

        // Both start at the opposite of what is expected, so a callback that did not run cannot
        // pass.
        bool deletedShown = true;
        bool addedShown = false;
        auto fired = whenModalShows([&](QWidget *) {
            deletedShown = ui::find<DataTree>(picker, "dxDBTreeView2")->nodeOf(t.ids["C2"]) != nullptr;
            addedShown = ui::find<DataTree>(picker, "dxDBTreeView2")->nodeOf(added) != nullptr;
            ui::click(picker, "CancelButton");
        });
        // A start of 0 means none is given.
        QCOMPARE(picker->chooseBranch(TMoveForm::Purpose::MoveQuestion, 0), std::nullopt);
        QVERIFY(*fired);
        QVERIFY(!deletedShown);
        QVERIFY(addedShown);

        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(t.ids["C1"]));
        // The new branch can be chosen as a target too, not only seen.
        confirmIn([&] { ui::click(main, "RzToolbarButton10"); }, added);
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {t.ids["C1"]}).toLongLong(), added);
        // It opens on the start it is given, or where it was when there is none.
        qint64 openedOn = 0;
        fired = whenModalShows([&](QWidget *) {
            openedOn = ui::find<DataTree>(picker, "dxDBTreeView2")->selectedKey();
            ui::click(picker, "CancelButton");
        });
        // The picker last closed on the added branch, so opening on R2 shows that the given start
        // wins over the old position.
        QCOMPARE(picker->chooseBranch(TMoveForm::Purpose::MoveQuestion, t.ids["R2"]), std::nullopt);
        QVERIFY(*fired);
        QCOMPARE(openedOn, t.ids["R2"]);
        // closedOn keeps the branch selected at closing, even though the picker was cancelled.
        QCOMPARE(picker->closedOn(), t.ids["R2"]);
    }

    void windowLooksRight()
    {
        FakePlatform fake;
        Fixture fx;
        Tree t(fx);
        AppSession w(fx, AppSession::Admin);
        TMoveForm *picker = &w.main().picker();
        TDM &dm = w.dm();
        TfMain *main = &w.main();
        QCOMPARE(picker->objectName(), QStringLiteral("MoveForm"));
        QCOMPARE(picker->windowTitle(), QStringLiteral("انتخاب شاخه"));
        QCOMPARE(picker->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(ui::find<DataTree>(picker, "dxDBTreeView2")->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(ui::find<QLabel>(picker, "Label1")->text(),
                 QStringLiteral("شاخه موردنظر خود را انتخاب و تأیید نمایید"));
        QCOMPARE(ui::find<QPushButton>(picker, "OkButton")->text(), QStringLiteral("تأیید"));
        QCOMPARE(ui::find<QPushButton>(picker, "CancelButton")->text(), QStringLiteral("صرفنظر"));
        auto *ok = ui::find<QPushButton>(picker, "OkButton");
        // In a dialog, Enter presses a default or auto-default button. OK is neither, so Enter in
        // the title search box cannot confirm a move.
        QVERIFY(!ok->autoDefault() && !ok->isDefault());
        QCOMPARE(ui::find<DataTree>(picker, "dxDBTreeView2")->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Its tree is over a cursor of its own: selecting there leaves the main window's tree alone.
        auto *tree = ui::find<DataTree>(picker, "dxDBTreeView2");
        // With a shared cursor, selecting in the picker would move the main window's branch and
        // its question list too.
        QVERIFY(tree->table() != &dm.branches());
        const qint64 mainBranch = ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey();
        auto fired = whenModalShows([&](QWidget *) {
            QVERIFY(tree->selectKey(t.ids["G1"]));
            ui::click(picker, "OkButton");
        });
        QCOMPARE(picker->chooseBranch(TMoveForm::Purpose::SearchScope, 0), std::optional<qint64>(t.ids["G1"]));
        QVERIFY(*fired);
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), mainBranch);
        // Deleting with the Delete key deletes nothing.
        QTest::keyClick(tree, Qt::Key_Delete);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 5);
    }
};

QAKB_TEST_MAIN(TestMovePicker)
#include "tst_movepicker.moc"
