/*
 * Drives the administrator's commands through the real main window and checks the result in three
 * places: the widgets, the open data sets and the database file. A test fills a Fixture first,
 * then starts an AdminSession on it, selects a branch and clicks a control by its object name.
 * Modal windows block that click, so the code that answers them is armed beforehand and runs
 * inside the window's event loop. FakePlatform stands in for messages, confirmations and file
 * choices, and records what was asked. The fixture's own connection then reads back what was
 * really stored.
 */
#include "windowsupport/testmain.h"
#include "editing/MoveUnit.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/imagebox.h"
#include "windowsupport/modalhelper.h"
#include "core/persiandigits.h"
#include "widgets/picturebutton.h"
#include "widgets/richview.h"
#include "store/storeerror.h"
#include "output/uAbout.h"
#include "data/uDM.h"
#include "editing/uInsTree.h"
#include "main/uMain.h"
#include "editing/uPassword.h"
#include "editing/uZelkEdit.h"

#include <QAction>
#include <QBuffer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// An administrator's session with the main window shown, as after entry.
struct AdminSession : AppSession
{
    explicit AdminSession(Fixture &fx) : AppSession(fx, AppSession::Admin | AppSession::ShowMain) {}
    DataTree *tree() const { return ui::find<DataTree>(&main(), "dxDBTreeView1"); }
    // QVERIFY contains a plain return, so a helper that uses it has to return void.
    void select(qint64 subId) { QVERIFY(tree()->selectKey(subId)); }
};

// Closes every modal window that shows while it lives, and names them.
class ModalGuard
{
public:
    // A modal window runs its own event loop inside the click that opened it, and this timer fires
    // in that loop. Closing the window lets the click return, so a test that expects no window
    // fails on the list of names and does not hang. The guard must exist before the click.
    ModalGuard()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = topModalWindow();
            if (w && w->isVisible()) {
                // The name is noted before the close, since closing may let the caller go on. A
                // window that is still showing at the next tick is noted again.
                seen << w->objectName();
                w->close();
            }
        });
        m_timer.start(5);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

// An in-place editor is open on one of the tree's nodes.
bool editingTitle(DataTree *tree)
{
    // A closed editor can stay a child of the tree until its deferred deletion runs, so only a
    // visible one counts as open.
    for (QLineEdit *e : tree->findChildren<QLineEdit *>())
        if (e->isVisible())
            return true;
    return false;
}

// Walks the whole tree below the given item. The item itself is not tested, so the model's
// invisible root can be passed in. A parent without rows gives false.
bool anyEditable(const QStandardItem *parent)
{
    for (int r = 0; r < parent->rowCount(); ++r)
        if (parent->child(r)->isEditable() || anyEditable(parent->child(r)))
            return true;
    return false;
}

// Gives 0 when no branch has the title, because the fixture's scalar then returns an invalid
// QVariant. Titles are not unique in the table, so a test that uses this should have only one
// branch with the title it asks for.
qint64 branchId(Fixture &fx, const QString &title)
{
    return fx.scalar("SELECT SubID FROM Subject WHERE Title = ?", {title}).toLongLong();
}

// Reads only the record the branch cursor stands on and does not search for one. An empty result
// therefore also means that the cursor is on another branch, which lets titleEdit check the
// cursor's place and the title in one comparison.
QString titleOf(TDM &dm, qint64 subId)
{
    Table *t = &dm.branches();
    return t->isActive() && t->recordCount() > 0 && t->fieldByName("SubID").asInteger() == subId
        ? t->fieldByName("Title").asString()
        : QString();
}

// Makes a one-colour picture and encodes it in memory, so that a test has the exact bytes at hand
// and can compare them with what the database holds.
QByteArray encoded(const QSize &size, const char *format, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The QFile is closed and flushed when it goes out of scope on return, so the whole content is on
// disk before the caller passes the path on.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// These texts are compared in full with what the program asked. The branch question is only the
// first line of the expected text: deleteBranch adds a second line with the counts.
const QString kDeleteQuestion = QStringLiteral("آیا از حذف سوال اطمینان دارید؟");
const QString kDeleteBranch = QStringLiteral("آیا از حذف شاخه اطمینان دارید؟");
const QString kJpegFilter = QStringLiteral("JPEG Image File (*.jpg *.jpeg)");
const QString kPngFilter = QStringLiteral("PNG Image File (*.png)");
}

// Qt Test calls each private slot as a test, once for each row when a slot of the same name ending
// in _data exists. Every run makes its own fixture and session, so no state passes from one to the
// next. The FakePlatform is always declared first: it is in place before the windows are made and
// is destroyed after them.
class TestAdminCommands : public QObject
{
    Q_OBJECT
private slots:
    // The left column is the button's x position inside its panel. Top, width and height are the
    // same for all rows and stand in the test itself.
    void toolButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("hint");
        QTest::newRow("new question") << "RzToolbarButton3"
                                      << "ToolsPanel" << 5 << "سوال جدید";
        QTest::newRow("delete question") << "RzToolbarButton4"
                                         << "ToolsPanel" << 34 << "حذف سوال";
        QTest::newRow("edit question") << "RzToolbarButton5"
                                       << "ToolsPanel" << 63 << "ویرایش";
        QTest::newRow("move question") << "RzToolbarButton6"
                                       << "ToolsPanel" << 96 << "انتقال به شاخه دیگر";
        QTest::newRow("up arrow") << "RzToolbarButton11"
                                  << "TreePanel" << 6 << "انتقال به بالا";
        QTest::newRow("down arrow") << "RzToolbarButton12"
                                    << "TreePanel" << 31 << "انتقال به پایین";
        QTest::newRow("move branch") << "RzToolbarButton10"
                                     << "TreePanel" << 56 << "انتقال به شاخه دیگر";
        QTest::newRow("right arrow") << "RzToolbarButton7"
                                     << "TreePanel" << 82 << "انتقال به ریشه";
        QTest::newRow("delete branch") << "RzToolbarButton8"
                                       << "TreePanel" << 108 << "حذف شاخه";
        QTest::newRow("edit title") << "RzToolbarButton9"
                                    << "TreePanel" << 136 << "ویرایش";
        QTest::newRow("insert menu") << "RzMenuToolbarButton1"
                                     << "TreePanel" << 162 << "درج شاخه";
    }
    void toolButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, panel);
        QFETCH(int, left);
        QFETCH(QString, hint);
        FakePlatform fake;
        Fixture fx;
        AdminSession s(fx);
        TfMain *main = &s.main();
        auto *button = main->findChild<PictureButton *>(name);
        QVERIFY(button);
        // The geometry below is relative to the parent widget, so the parent has to be the
        // expected panel for the numbers to mean anything.
        QCOMPARE(button->parentWidget()->objectName(), panel);
        QCOMPARE(button->geometry(), QRect(left, 3, 23, 22));
        QCOMPARE(button->toolTip(), hint);
        // A child widget counts as visible only when all its parents are shown as well, so this
        // needs the main window that AdminSession shows.
        QVERIFY(button->isVisible());
        QCOMPARE(ui::find<QAction>(main, "N20")->text(), QStringLiteral("درج در ریشه"));
        QCOMPARE(ui::find<QAction>(main, "N21")->text(), QStringLiteral("درج در زیرشاخه"));
        // Comparing the whole list checks the order of the two entries and also that the menu
        // holds no third one.
        QCOMPARE(ui::find<QMenu>(main, "PopupMenu3")->actions(),
                 (QList<QAction *>{ui::find<QAction>(main, "N20"), ui::find<QAction>(main, "N21")}));
    }

    // These three commands act on the current question. The new question command is left out, as
    // it needs a branch and not a question.
    void commandsOnAnEmptyListDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("delete question") << "RzToolbarButton4";
        QTest::newRow("edit question") << "RzToolbarButton5";
        QTest::newRow("move question") << "RzToolbarButton6";
    }
    void commandsOnAnEmptyListDoNothing()
    {
        QFETCH(QString, name);
        FakePlatform fake;
        Fixture fx;
        // The question in the other branch is there to be missed: if a command acted on a record
        // outside the empty list, the row count at the end would no longer be 1 or a window would
        // open.
        const qint64 full = fx.addBranch("full");
        fx.addQuestion(full, "q");
        const qint64 empty = fx.addBranch("empty");
        AdminSession s(fx);
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        s.select(empty);
        QCOMPARE(dm.questions().recordCount(), 0);
        // Messages are compared with this copy, so that only those caused by the click count and
        // not any from the start of the session or the selection.
        const QStringList messagesBefore = fake.messages;
        // Armed before the click, so that a window opened by mistake is closed and named instead
        // of blocking the run.
        ModalGuard guard;
        main->findChild<PictureButton *>(name)->click();
        QCOMPARE(guard.seen, QStringList());
        QVERIFY(fake.confirmations.isEmpty());
        QCOMPARE(fake.messages, messagesBefore);
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
    }

    // The object name serves as both the row's name and its value, so a failure shows directly
    // which button was pressed.
    void commandsOnAnEmptyTreeDoNothing_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *n : {"RzToolbarButton7", "RzToolbarButton11", "RzToolbarButton12", "RzToolbarButton8",
                              "RzToolbarButton9", "RzToolbarButton10"})
            QTest::newRow(n) << n;
    }
    void commandsOnAnEmptyTreeDoNothing()
    {
        // The fixture has no branches, so each button is pressed without a current record. The
        // data set must stay in Browse, which shows that no edit was begun and left pending, and
        // the check for an open editor covers the title command.
        QFETCH(QString, name);
        FakePlatform fake;
        Fixture fx;
        AdminSession s(fx);
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        QCOMPARE(dm.branches().recordCount(), 0);
        ModalGuard guard;
        main->findChild<PictureButton *>(name)->click();
        QCOMPARE(guard.seen, QStringList());
        QVERIFY(fake.confirmations.isEmpty());
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(!editingTitle(s.tree()));
        QCOMPARE(dm.branches().state(), DataSet::Browse);
    }

    void commandsThatOpenWindows_data()
    {
        // The mode column is read according to the window: for fZelkEdit it is the name of the
        // page in front, for MoveForm the purpose, for fInsTree the place of the new branch. The
        // password window has no mode, so its row holds an empty string.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("mode");
        QTest::newRow("new question") << "RzToolbarButton3"
                                      << "fZelkEdit"
                                      << "TabEdit";
        QTest::newRow("edit question") << "RzToolbarButton5"
                                       << "fZelkEdit"
                                       << "TabEdit";
        QTest::newRow("view question") << "RzToolbarButton13"
                                       << "fZelkEdit"
                                       << "TabQView";
        QTest::newRow("move question") << "RzToolbarButton6"
                                       << "MoveForm"
                                       << "question";
        QTest::newRow("move branch") << "RzToolbarButton10"
                                     << "MoveForm"
                                     << "branch";
        QTest::newRow("insert at the top") << "N20"
                                           << "fInsTree"
                                           << "top level";
        QTest::newRow("insert below") << "N21"
                                      << "fInsTree"
                                      << "child";
        QTest::newRow("password") << "N11"
                                  << "fPassword"
                                  << "";
    }
    void commandsThatOpenWindows()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, mode);
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "q");
        AdminSession s(fx);
        TfZelkEdit *editor = &s.main().editor();
        TMoveForm *picker = &s.main().picker();
        TfInsTree *inserter = &s.main().branchInserter();
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        s.select(b);
        auto *pages = ui::find<QTabWidget>(editor, "PageControl");
        // The editor is first put on the page that is not expected, so the right page can only
        // come from the command. A row with TabEdit starts on TabQView; every other row, also
        // those for other windows, starts on TabEdit.
        pages->setCurrentWidget(ui::find<QWidget>(editor, mode == "TabEdit" ? "TabQView" : "TabEdit"));
        QString shown, seenMode;
        // Runs while the window is open, since its page or purpose has to be read then. The window
        // is closed at the end so that the click below can return. A window that is none of the
        // three leaves seenMode empty.
        auto fired = whenModalShows([&](QWidget *w) {
            shown = w->objectName();
            if (w == editor)
                seenMode = ui::find<QTabWidget>(editor, "PageControl")->currentWidget()->objectName();
            else if (w == picker)
                seenMode = picker->purpose() == TMoveForm::Purpose::MoveQuestion ? "question"
                    : picker->purpose() == TMoveForm::Purpose::MoveBranch        ? "branch"
                                                                                 : "scope";
            else if (w == inserter)
                seenMode = inserter->place() == Operations::BranchPlace::Child ? "child" : "top level";
            w->close();
        });
        ui::click(main, command);
        // Without this check, a command that opened nothing would only show up as a confusing
        // mismatch of empty names.
        QVERIFY(*fired);
        QCOMPARE(shown, window);
        QCOMPARE(seenMode, mode);
        // The window was opened and closed without saving. The data sets must be back in Browse
        // and the counts unchanged, so that a new question or branch merely begun leaves no record
        // behind.
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        QCOMPARE(dm.branches().state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 1);
    }

    void deleteQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteQuestion()
    {
        QFETCH(bool, yes);
        FakePlatform fake;
        // The answer is queued before the session starts and is used up by the one confirmation
        // that the delete command asks for.
        fake.confirmAnswers = {yes};
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "one");
        const qint64 two = fx.addQuestion(b, "two");
        fx.addQuestion(b, "three");
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        s.select(b);
        ui::find<QTabWidget>(main, "AdvOfficePager1")->setCurrentWidget(ui::find<QWidget>(main, "TabView"));
        // Moves on from the first question to the second, as the key check confirms. Deleting a
        // question in the middle leaves a neighbour on either side, so the test can tell which one
        // becomes current.
        ui::click(main, "RzToolbarButton14");
        QCOMPARE(dm.questions().key(), two);
        ui::click(main, "RzToolbarButton4");
        QCOMPARE(fake.confirmations, QStringList{kDeleteQuestion});
        // The fake keeps a separate list of confirmations that warn of a loss. Equal lists mean
        // that this question was asked as one of those.
        QCOMPARE(fake.lossConfirmations, fake.confirmations);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE ID = ?", {two}).toInt(), yes ? 0 : 1);
        QCOMPARE(dm.questions().recordCount(), yes ? 2 : 3);
        // The list stands on the neighbour, which the view shows; the count follows at once.
        const QString current = dm.questions().fieldByName("Q").asString();
        QCOMPARE(current, yes ? QStringLiteral("three") : QStringLiteral("two"));
        QVERIFY(ui::find<RichView>(main, "RichView1")->toPlainText().contains(current));
        // The label uses Persian digits: after a yes two of the three questions remain, after a no
        // all three.
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(),
                 yes ? QStringLiteral("تعداد سوالات : ۲") : QStringLiteral("تعداد سوالات : ۳"));
    }

    void deletingTheOnlyQuestionShowsTheEmptyPage()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "only");
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        s.select(b);
        // With a question in the branch the list page is in front. Checking this first proves that
        // the change to the empty page comes from the deletion.
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabList"));
        // No answer is queued here, so the test relies on the fake agreeing by default; the row
        // count below shows that it did.
        ui::click(main, "RzToolbarButton4");
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
        QCOMPARE(dm.questions().recordCount(), 0);
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabNull"));
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۰"));
    }

    void moveQuestionThroughThePicker()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 from = fx.addBranch("from"), to = fx.addBranch("to");
        fx.addQuestion(from, "stays");
        const qint64 moving = fx.addQuestion(from, "moves");
        AdminSession s(fx);
        TDM &dm = s.dm();
        TMoveForm *picker = &s.main().picker();
        TfMain *main = &s.main();
        s.select(from);
        // Steps from "stays" to "moves", so the question that is moved is not the one the list
        // selects first.
        dm.questions().next();
        bool picked = false;
        // The callback only stores what it sees and the checks follow after the click. A check
        // macro inside it would return from the callback alone and leave the test running.
        auto move = onNextModal([&](QWidget *w) {
            picked = ui::find<DataTree>(w, "dxDBTreeView2")->selectKey(to);
            ui::click(w, "OkButton");
        });
        ui::click(main, "RzToolbarButton6");
        QVERIFY2(move.ran(), move.why());
        QVERIFY(picked);
        QVERIFY(!move.leftOpen());
        QVERIFY(!picker->isVisible());
        // The list is filtered to the old branch, so the moved question must vanish from it while
        // its row lives on under the new branch.
        QCOMPARE(fx.scalar("SELECT P FROM Main WHERE ID = ?", {moving}).toLongLong(), to);
        QCOMPARE(dm.questions().recordCount(), 1);
        QCOMPARE(dm.questions().fieldByName("Q").asString(), QStringLiteral("stays"));
        // The tree stays on the branch the question left.
        QCOMPARE(s.tree()->selectedKey(), from);
    }

    void moveBranchThroughThePicker()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 a = fx.addBranch("a"), a1 = fx.addBranch("a1", a), b = fx.addBranch("b");
        // This question hangs on the sub-branch. It must still belong to a1 after the move,
        // because only the Parent of a is to change.
        fx.addQuestion(a1, "q");
        AdminSession s(fx);
        TfMain *main = &s.main();
        s.select(a);
        // The shape is written with children in brackets after their parent and siblings separated
        // by blanks: here a has the child a1, and b stands beside a.
        QCOMPARE(shape(s.tree()), QStringLiteral("a(a1) b"));
        QStringList refusedWith;
        bool openAfterRefusal = false;
        QList<bool> picked;
        // Three attempts in one showing of the picker: a onto itself, a below its own child a1,
        // and a below b. Only the third is valid.
        auto move = onNextModal([&](QWidget *w) {
            // Onto itself, and below its own sub-branch: refused, the picker stays open.
            auto *tree = ui::find<DataTree>(w, "dxDBTreeView2");
            picked << tree->selectKey(a);
            ui::click(w, "OkButton");
            picked << tree->selectKey(a1);
            ui::click(w, "OkButton");
            // Copied between the second and third attempts, so the list holds just the two
            // refusals, and the visibility is read while the picker should still be waiting for a
            // valid choice.
            refusedWith = fake.messages;
            openAfterRefusal = w->isVisible();
            picked << tree->selectKey(b);
            ui::click(w, "OkButton");
        });
        ui::click(main, "RzToolbarButton10");
        QVERIFY2(move.ran(), move.why());
        // All three keys could be selected in the picker's tree. Otherwise a refusal might be due
        // to an older selection and not to the branch meant.
        QCOMPARE(picked, QList<bool>(3, true));
        QVERIFY(!move.leftOpen());
        QCOMPARE(
            refusedWith,
            QStringList(
                2,
                QStringLiteral(
                    "شاخه انتخابی صحیح نمی باشد: شاخه را نمی‌توان به زیر خودش یا یکی از زیرشاخه‌هایش برد.")));
        QVERIFY(openAfterRefusal);
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {a}).toLongLong(), b);
        QCOMPARE(shape(s.tree()), QStringLiteral("b(a(a1))"));
        // The moved branch stays selected, although its node now sits at another place in the
        // tree.
        QCOMPARE(s.tree()->selectedKey(), a);
        QCOMPARE(fx.scalar("SELECT P FROM Main").toLongLong(), a1);
    }

    void moveToTheTopLevel_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("treeAfter");
        // The number of records posted: one when a sub-branch is moved up, none when the branch is
        // at the top already and nothing has to be written.
        QTest::addColumn<int>("posts");
        for (const char *button : {"RzToolbarButton7"}) {
            // The child takes its grandchild along while its sibling "other" stays below "top".
            QTest::newRow(qPrintable(QStringLiteral("%1, sub-branch").arg(button)))
                << button << "child"
                << "top(other) child(grandchild)" << 1;
            QTest::newRow(qPrintable(QStringLiteral("%1, top-level").arg(button)))
                << button << "top"
                << "top(child(grandchild) other)" << 0;
        }
    }
    void moveToTheTopLevel()
    {
        QFETCH(QString, button);
        QFETCH(QString, branch);
        QFETCH(QString, treeAfter);
        QFETCH(int, posts);
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        const qint64 child = fx.addBranch("child", top, 7);
        fx.addBranch("grandchild", child);
        fx.addBranch("other", top, 9);
        fx.addQuestion(child, "q");
        AdminSession s(fx);
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        const qint64 id = branchId(fx, branch);
        s.select(id);
        // Created after the selection, so it counts only what the button itself posts to the
        // branch table.
        QSignalSpy posted(&dm.branches(), &Table::afterPost);
        main->findChild<PictureButton *>(button)->click();
        QCOMPARE(posted.count(), posts);
        // Holds for both rows: 0 is the Parent of a top-level branch, which "top" had from the
        // start.
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {id}).toLongLong(), 0);
        QCOMPARE(shape(s.tree()), treeAfter);
        QCOMPARE(s.tree()->selectedKey(), id);
        // The sibling order column is never written.
        QCOMPARE(fx.scalar("SELECT ItemOrder FROM Subject WHERE SubID = ?", {child}).toInt(), 7);
        QVERIFY(fake.confirmations.isEmpty());
    }

    void arrowsOrderSiblings()
    {
        FakePlatform fake;
        Fixture fx;
        // The siblings a and b share the order number 5. Exchanging two equal numbers would change
        // nothing, so this case only works if the siblings get new numbers.
        const qint64 top = fx.addBranch("top");
        const qint64 a = fx.addBranch("a", top, 5);
        const qint64 b = fx.addBranch("b", top, 5);
        fx.addBranch("c", top, 9);
        fx.addBranch("other");
        AdminSession s(fx);
        TfMain *main = &s.main();
        QCOMPARE(shape(s.tree()), QStringLiteral("top(a b c) other"));
        s.select(b);
        // The up arrow: b goes from second place to first, and the selection goes with it.
        ui::click(main, "RzToolbarButton11");
        QCOMPARE(shape(s.tree()), QStringLiteral("top(b a c) other"));
        QCOMPARE(s.tree()->selectedKey(), b);
        // Every sibling is numbered in the new order; nothing leaves its parent.
        QCOMPARE(
            fx.scalar("SELECT group_concat(Title) FROM (SELECT Title FROM Subject WHERE Parent = ? ORDER BY ItemOrder)",
                      {top})
                .toString(),
            QStringLiteral("b,a,c"));
        // First already: nothing changes.
        ui::click(main, "RzToolbarButton11");
        QCOMPARE(shape(s.tree()), QStringLiteral("top(b a c) other"));
        // From the order b a c, the first click on the down arrow gives b c a. The second finds a
        // in last place already and changes nothing.
        s.select(a);
        ui::click(main, "RzToolbarButton12");
        ui::click(main, "RzToolbarButton12");
        QCOMPARE(shape(s.tree()), QStringLiteral("top(b c a) other"));
        QCOMPARE(s.tree()->selectedKey(), a);
        // The same arrows work on top-level branches. Both of these have the order number 0, so
        // this is again a tie, and the children travel along with "top".
        s.select(top);
        ui::click(main, "RzToolbarButton12");
        QCOMPARE(shape(s.tree()), QStringLiteral("other top(b c a)"));
        QVERIFY(fake.confirmations.isEmpty());
        QVERIFY(fake.messages.isEmpty());
    }

    void branchPickerOffersTheTopLevel()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        const qint64 child = fx.addBranch("child", top);
        fx.addBranch("last", 0, 4);
        AdminSession s(fx);
        TMoveForm *picker = &s.main().picker();
        TfMain *main = &s.main();
        s.select(child);
        bool rootOffered = false;
        // The button's visibility has to be read while the picker shows, because a child of a
        // hidden window is never visible. The click on it then chooses the top level.
        auto fired = whenModalShows([&](QWidget *) {
            rootOffered = ui::find<QPushButton>(picker, "RootButton")->isVisible();
            ui::click(picker, "RootButton");
        });
        ui::click(main, "RzToolbarButton10");
        QVERIFY(*fired);
        QVERIFY(rootOffered);
        // The moved branch had the order number 0 and "last" has 4, yet it now stands after
        // "last". It is placed at the end of the top level and not where its old number would put
        // it.
        QCOMPARE(shape(s.tree()), QStringLiteral("top last child"));
        // Moving a question offers no top level.
        fx.addQuestion(child, "q");
        // The variable still holds true from the first showing. The false checked below can
        // therefore only come from this callback, which is also why the test checks that it ran.
        auto shown = whenModalShows([&](QWidget *) {
            rootOffered = ui::find<QPushButton>(picker, "RootButton")->isVisible();
            picker->close();
        });
        // Called directly and not through a button. Closing the picker without a choice gives no
        // value, which is different from choosing the top level.
        QCOMPARE(picker->chooseBranch(TMoveForm::Purpose::MoveQuestion, child), std::nullopt);
        QVERIFY(*shown);
        QVERIFY(!rootOffered);
    }

    void newQuestionNeedsABranch()
    {
        FakePlatform fake;
        Fixture fx;
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        // The command is expected to answer with a single message and no window, so the guard must
        // have seen nothing. The data set must not be left in an insert that was begun before the
        // branch was found missing.
        ModalGuard guard;
        ui::click(main, "RzToolbarButton3");
        QCOMPARE(guard.seen, QStringList());
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
    }

    void deleteBranch_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteBranch()
    {
        QFETCH(bool, yes);
        FakePlatform fake;
        fake.confirmAnswers = {yes};
        Fixture fx;
        const qint64 first = fx.addBranch("first");
        // The branch to delete has a branch before and after it, two levels below it, and a
        // question on each of the first two levels. This shows whether the deletion goes all the
        // way down and whether it stops at the neighbours.
        const qint64 doomed = fx.addBranch("doomed");
        const qint64 sub = fx.addBranch("sub", doomed);
        fx.addBranch("subsub", sub);
        fx.addBranch("last");
        fx.addQuestion(first, "f1");
        fx.addQuestion(first, "f2");
        fx.addQuestion(doomed, "d1");
        fx.addQuestion(sub, "s1");
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        s.select(doomed);
        ui::click(main, "RzToolbarButton8");
        // The question names what goes with the branch.
        QCOMPARE(fake.confirmations,
                 QStringList{kDeleteBranch + QStringLiteral("\nبا این شاخه ۲ زیرشاخه و ۲ سوال نیز حذف می شود.")});
        QCOMPARE(fake.lossConfirmations, fake.confirmations);
        // After a refusal everything stays, including the selection, and the checks that follow do
        // not apply.
        if (!yes) {
            QCOMPARE(shape(s.tree()), QStringLiteral("first doomed(sub(subsub)) last"));
            QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 4);
            QCOMPARE(s.tree()->selectedKey(), doomed);
            return;
        }
        QCOMPARE(shape(s.tree()), QStringLiteral("first last"));
        // Of five branches three are gone, and of four questions two. Both questions left belong
        // to "first".
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        // The tree selected another branch and the list followed it.
        const qint64 selected = s.tree()->selectedKey();
        // Either neighbour is accepted as the new selection. The checks that follow take the
        // selected key as given and compare cursor, filter, list and label with it.
        QVERIFY(selected != 0 && selected != doomed);
        QCOMPARE(dm.branches().fieldByName("SubID").asInteger(), selected);
        QCOMPARE(dm.questions().filter(), QStringLiteral("P = %1").arg(selected));
        // The expected number comes from the database: 2 if "first" became current, 0 if "last"
        // did.
        const int count = fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {selected}).toInt();
        QCOMPARE(dm.questions().recordCount(), count);
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(),
                 QStringLiteral("تعداد سوالات : %1").arg(persianNumber(count)));
    }

    void deletingTheLastBranchEmptiesTreeAndList()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 only = fx.addBranch("only");
        fx.addQuestion(only, "q");
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        s.select(only);
        // Goes through because the fake agrees when no answer is queued. The count of
        // confirmations after the second click is still 1, so the command stopped before asking
        // again.
        ui::click(main, "RzToolbarButton8");
        QCOMPARE(shape(s.tree()), QString());
        QCOMPARE(dm.branches().recordCount(), 0);
        QCOMPARE(dm.questions().recordCount(), 0);
        // And the branch commands now find nothing to act on.
        ui::click(main, "RzToolbarButton8");
        QCOMPARE(fake.confirmations.size(), 1);
    }

    void failedBranchDeleteLeavesTreeAndListAsTheyWere()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        const qint64 sub = fx.addBranch("sub", top);
        fx.addQuestion(top, "t");
        fx.addQuestion(sub, "s");
        // The trigger refuses to delete the question of the sub-branch only. The deletion of "top"
        // therefore fails partway, and whatever had been removed by then has to come back for the
        // counts below to hold.
        fx.exec("CREATE TRIGGER refuse BEFORE DELETE ON Main WHEN old.Q = 's' BEGIN SELECT RAISE(ABORT, 'no'); END");
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        s.select(top);
        // The error raised by the trigger is expected to reach the user, so it is caught through
        // the fake and its text is checked for the trigger's own message.
        QVERIFY(fake.reportsError([&] { ui::click(main, "RzToolbarButton8"); }));
        QVERIFY(fake.errors.last().contains(QStringLiteral("no")));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        QCOMPARE(shape(s.tree()), QStringLiteral("top(sub)"));
        QCOMPARE(s.tree()->selectedKey(), top);
        // The list shows the one question of "top" again, because the question of the sub-branch
        // never belongs to this list.
        QCOMPARE(dm.questions().recordCount(), 1);
        // A transaction left open would hold later writes back, so the failure must unwind all
        // nested levels.
        QCOMPARE(dm.database().transactionDepth(), 0);
    }

    void titleEdit_data()
    {
        // The ending column chooses how the editor is left, and kept tells whether the typed title
        // should then be in the database.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("kept");
        QTest::newRow("enter keeps") << "enter" << true;
        QTest::newRow("leaving keeps") << "focus" << true;
        QTest::newRow("escape discards") << "escape" << false;
    }
    void titleEdit()
    {
        QFETCH(QString, ending);
        QFETCH(bool, kept);
        FakePlatform fake;
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        const qint64 sub = fx.addBranch("old title", top);
        fx.addQuestion(sub, "q");
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        // Leaving the editor by a change of focus only works in a window that is active, so the
        // test waits for that before it begins.
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        s.select(sub);
        ui::click(main, "RzToolbarButton9");
        QVERIFY(editingTitle(s.tree()));
        // The in-place editor is the widget the view holds for the current index. A failed cast
        // would mean that some other kind of editor was opened.
        auto *editor = qobject_cast<QLineEdit *>(s.tree()->indexWidget(s.tree()->currentIndex()));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("old title"));
        // Typed as it is: no folding, blanks kept.
        const QString typed = QStringLiteral(" عنوان \u0649\u06A9 ");
        editor->setText(typed);
        if (ending == "enter")
            QTest::keyClick(editor, Qt::Key_Return);
        else if (ending == "escape")
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            ui::find<QLineEdit>(main, "SearchEdit")->setFocus();
        QCoreApplication::processEvents();
        // processEvents does not by itself carry out deletions requested with deleteLater from
        // this level, so they are delivered here. The checks below then see the tree without the
        // old editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QString expected = kept ? typed : QStringLiteral("old title");
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {sub}).toString(), expected);
        QVERIFY(!editingTitle(s.tree()));
        QCOMPARE(shape(s.tree()), QStringLiteral("top(%1)").arg(expected));
        QCOMPARE(s.tree()->selectedKey(), sub);
        // An empty string here would mean that the branch cursor had left the edited record, so
        // this checks both the cursor and its copy of the title.
        QCOMPARE(titleOf(s.dm(), sub), expected);
        QCOMPARE(dm.branches().state(), DataSet::Browse);
        // The node is made editable only for the length of one edit. If a flag stayed set, a later
        // key press could start an edit that did not come from the command.
        QVERIFY(!anyEditable(s.tree()->treeModel()->invisibleRootItem()));
        // The branch's path follows the new title.
        QCOMPARE(dm.ShowTreePath(QString::number(sub)), QStringLiteral("top/") + expected);
        // The tree is read-only again: the edit key starts nothing.
        s.tree()->setFocus();
        QTest::keyClick(s.tree(), Qt::Key_F2);
        QVERIFY(!editingTitle(s.tree()));
    }

    void insertBranch_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("emptyTree");
        QTest::addColumn<QString>("treeAfter");
        // The new branch goes beside "a" with the first command and below the selected "b" with
        // the second. In an empty tree there is nothing to be below, so both commands make a
        // top-level branch.
        QTest::newRow("root") << "N20" << false << "a(b) new";
        QTest::newRow("child") << "N21" << false << "a(b(new))";
        QTest::newRow("root, empty tree") << "N20" << true << "new";
        QTest::newRow("child, empty tree") << "N21" << true << "new";
    }
    void insertBranch()
    {
        QFETCH(QString, command);
        QFETCH(bool, emptyTree);
        QFETCH(QString, treeAfter);
        FakePlatform fake;
        Fixture fx;
        // Stays 0 for an empty tree. It then serves as the expected parent too, since 0 marks the
        // top level.
        qint64 b = 0;
        if (!emptyTree) {
            const qint64 a = fx.addBranch("a");
            b = fx.addBranch("b", a);
            fx.addQuestion(b, "q");
        }
        AdminSession s(fx);
        TfInsTree *inserter = &s.main().branchInserter();
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        if (b)
            s.select(b);
        // Fills in the title and confirms while the window is open. The trigger call below returns
        // once the window has closed itself after a successful insert.
        auto fired = whenModalShows([&](QWidget *) {
            ui::find<QLineEdit>(inserter, "InsertEdit")->setText("new");
            ui::click(inserter, "InsertButton");
        });
        main->findChild<QAction *>(command)->trigger();
        QVERIFY(*fired);
        QVERIFY(!inserter->isVisible());
        const qint64 added = branchId(fx, "new");
        QVERIFY(added > 0);
        // For N21 the parent is the selected branch, or 0 in an empty tree. For N20 it is 0, even
        // though "b" is selected.
        const qint64 parent = command == "N21" ? b : 0;
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {added}).toLongLong(), parent);
        // After its last sibling.
        const int lastSibling = fx.scalar(
                                      "SELECT COALESCE(MAX(ItemOrder), 0) FROM Subject WHERE COALESCE(Parent, 0) = ? "
                                      "AND SubID <> ?",
                                      {parent, added})
                                    .toInt();
        QCOMPARE(fx.scalar("SELECT ItemOrder FROM Subject WHERE SubID = ?", {added}).toInt(), lastSibling + 1);
        QCOMPARE(shape(s.tree()), treeAfter);
        // The new branch is selected and the branch change ran for it.
        QCOMPARE(s.tree()->selectedKey(), added);
        // A new branch has no questions, so the empty page and a count of zero show that the list
        // followed the selection away from the question in "b".
        QCOMPARE(ui::find<QTabWidget>(main, "AdvOfficePager1")->currentWidget(), ui::find<QWidget>(main, "TabNull"));
        QCOMPARE(ui::find<QLabel>(main, "CountLabel")->text(), QStringLiteral("تعداد سوالات : ۰"));
        // The path is built from the titles of the parents. For the child command in a filled tree
        // it runs through both older branches, in the other rows it is the title alone.
        QCOMPARE(dm.ShowTreePath(QString::number(added)),
                 command == "N21" && b ? QStringLiteral("a/b/new") : QStringLiteral("new"));
    }

    void insertedTitleIsStoredAsTyped()
    {
        FakePlatform fake;
        Fixture fx;
        AdminSession s(fx);
        TfInsTree *inserter = &s.main().branchInserter();
        TfMain *main = &s.main();
        // The blanks at both ends would show trimming, the two letters would show folding to
        // another form, and the quotes would break a statement that was put together from text.
        const QString typed = QStringLiteral("  \u0649\u06A9 'x' ");
        auto fired = whenModalShows([&](QWidget *) {
            ui::find<QLineEdit>(inserter, "InsertEdit")->setText(typed);
            ui::click(inserter, "InsertButton");
        });
        ui::click(main, "N20");
        QVERIFY(*fired);
        QCOMPARE(fx.scalar("SELECT Title FROM Subject").toString(), typed);
        // An empty title, or one another branch has, is posted unchanged.
        auto again = whenModalShows([&](QWidget *) {
            ui::find<QLineEdit>(inserter, "InsertEdit")->clear();
            ui::click(inserter, "InsertButton");
        });
        ui::click(main, "N20");
        QVERIFY(*again);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE Title = ''").toInt(), 1);
    }

    void cancelledInsertKeepsTheTitleForNextTime()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch("a");
        AdminSession s(fx);
        TfInsTree *inserter = &s.main().branchInserter();
        TfMain *main = &s.main();
        // Types a title but leaves with the cancel button, so the window is hidden with text in
        // its field and without a new row.
        auto fired = whenModalShows([&](QWidget *) {
            ui::find<QLineEdit>(inserter, "InsertEdit")->setText("draft");
            ui::click(inserter, "CancelButton");
        });
        // Opened with the child command here and with the top-level command further down, so the
        // kept text does not depend on where the branch was to go.
        ui::click(main, "N21");
        QVERIFY(*fired);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 1);
        QString seen;
        // Reads the field as soon as the window shows again. Closing it in the usual way must not
        // insert the draft either.
        auto again = whenModalShows([&](QWidget *) {
            seen = ui::find<QLineEdit>(inserter, "InsertEdit")->text();
            inserter->close();
        });
        ui::click(main, "N20");
        QVERIFY(*again);
        QCOMPARE(seen, QStringLiteral("draft"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 1);
        QCOMPARE(shape(s.tree()), QStringLiteral("a"));
    }

    void failedInsert_data()
    {
        // All three rows begin with the same refused insert and differ only in what the user does
        // next in the window that stayed open.
        QTest::addColumn<QString>("then");
        QTest::newRow("cancel discards the pending record") << "cancel";
        QTest::newRow("close box discards it too") << "close";
        QTest::newRow("corrected and inserted below the branch held") << "retry";
    }
    void failedInsert()
    {
        QFETCH(QString, then);
        FakePlatform fake;
        Fixture fx;
        const qint64 a = fx.addBranch("a");
        fx.addBranch("z");
        // Refuses just the one title, so the same window can succeed with another title in the
        // retry row.
        fx.exec("CREATE TRIGGER refuse BEFORE INSERT ON Subject WHEN new.Title = 'boom' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        AdminSession s(fx);
        TfInsTree *inserter = &s.main().branchInserter();
        TDM &dm = s.dm();
        TfMain *main = &s.main();
        s.select(a);
        bool threw = false, openAfterFailure = false;
        // Starts at a value that the check does not accept, so Browse can only have been set by
        // the callback.
        DataSet::State stateAfterFailure = DataSet::Inactive;
        QString keptText;
        auto insert = onNextModal([&](QWidget *w) {
            ui::type(w, "InsertEdit", QStringLiteral("boom"));
            // The click raises an error inside the modal window. The fake takes it, so the
            // callback goes on and can look at the state right after the failure.
            threw = fake.reportsError([&] { ui::click(w, "InsertButton"); });
            openAfterFailure = w->isVisible();
            stateAfterFailure = dm.branches().state();
            keptText = ui::find<QLineEdit>(w, "InsertEdit")->text();
            // The first two ways give the insert up, and the last corrects the title and tries
            // again. Each of them must end with the window closed, which is checked after the
            // click has returned.
            if (then == "cancel") {
                ui::click(w, "CancelButton");
            } else if (then == "close") {
                w->close();
            } else {
                ui::type(w, "InsertEdit", QStringLiteral("fine"));
                ui::click(w, "InsertButton");
            }
        });
        ui::click(main, "N21");
        QVERIFY2(insert.ran(), insert.why());
        QVERIFY(threw);
        QVERIFY(openAfterFailure);
        // Nothing is left pending: the tree's table is back on the branch, for another try.
        QCOMPARE(stateAfterFailure, DataSet::Browse);
        QCOMPARE(keptText, QStringLiteral("boom"));
        QVERIFY(!insert.leftOpen());
        QVERIFY(!inserter->isVisible());
        QCOMPARE(dm.branches().state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE Title = 'boom'").toInt(), 0);
        // The corrected branch lands below "a", so the failed attempt did not lose the parent that
        // was chosen when the window opened.
        if (then == "retry") {
            QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE Title = 'fine'").toLongLong(), a);
            QCOMPARE(shape(s.tree()), QStringLiteral("a(fine) z"));
        } else {
            // Only the two branches from the start are left, and the selection has not moved from
            // the one the command was given for.
            QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
            QCOMPARE(shape(s.tree()), QStringLiteral("a z"));
            QCOMPARE(s.tree()->selectedKey(), a);
        }
    }

    void storePicture_data()
    {
        // Each row ties a menu command to the column of tbPic that it writes, the format it
        // accepts and the image box that should change at once.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("control");  // the picture shown at once; empty: none
        QTest::newRow("entry window") << "N8"
                                      << "Login"
                                      << "JPEG"
                                      << "";
        QTest::newRow("main background") << "N9"
                                         << "Main"
                                         << "JPEG"
                                         << "ImageMain";
        QTest::newRow("empty page") << "N4041"
                                    << "NullPage"
                                    << "JPEG"
                                    << "ImageNull";
        QTest::newRow("about window") << "N16"
                                      << "About"
                                      << "JPEG"
                                      << "RzFormShape1";
        QTest::newRow("logo") << "N18"
                              << "Logo1"
                              << "PNG"
                              << "Image1";
        QTest::newRow("logo hover") << "N19"
                                    << "Logo2"
                                    << "PNG"
                                    << "Image2";
    }
    void storePicture()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        QFETCH(QString, format);
        QFETCH(QString, control);
        FakePlatform fake;
        Fixture fx;
        QTemporaryDir files;
        AdminSession s(fx);
        TfMain *main = &s.main();
        TfAbout *about = &s.main().aboutWindow();
        TDM &dm = s.dm();
        // The old content of the column, kept to prove that a cancelled choice writes nothing.
        const QByteArray stored = fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(field)).toByteArray();
        // An uncommon size, which makes the new picture easy to tell from those already shown: the
        // boxes are compared by picture size alone.
        const QByteArray bytes = encoded(QSize(37, 23), qPrintable(format), Qt::darkCyan);
        const QString path = writeFile(files, format == "PNG" ? "pic.png" : "pic.jpg", bytes);
        // Takes in every image box of the main window and the one in the about window, so that a
        // picture loaded into the wrong box is noticed too.
        QList<ImageBox *> boxes = main->findChildren<ImageBox *>();
        boxes << ui::find<ImageBox>(about, "RzFormShape1");
        QHash<ImageBox *, QSize> before;
        for (ImageBox *b : boxes)
            before.insert(b, b->picture().size());

        // Cancelled: nothing stored, nothing shown.
        main->findChild<QAction *>(command)->trigger();
        QCOMPARE(fake.lastFilter, format == "PNG" ? kPngFilter : kJpegFilter);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(field)).toByteArray(), stored);

        fake.fileAnswers = {path};
        main->findChild<QAction *>(command)->trigger();
        QVERIFY(fake.messages.isEmpty());
        // The column must hold the file byte for byte. A picture that was decoded and encoded
        // again would fail here, even if it looked the same.
        QCOMPARE(fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(field)).toByteArray(), bytes);
        QVERIFY(!dm.hasPendingWrite());
        for (ImageBox *b : boxes) {
            // Only the box named in the row may take the size 37 x 23. All others must keep the
            // size noted before, and in the entry window row, with no control named, that is true
            // of every box.
            const QSize expected = b->objectName() == control ? QSize(37, 23) : before.value(b);
            QCOMPARE(b->picture().size(), expected);
        }
    }

    void picturesOfTheOtherKindAreOffered()
    {
        // Each command sets the filter of its own kind, whichever ran before.
        FakePlatform fake;
        Fixture fx;
        AdminSession s(fx);
        TfMain *main = &s.main();
        QStringList filters;
        // The order changes from PNG to JPEG and back before it ends in a run of JPEG commands, so
        // a filter left over from the command before would show up. No file is queued, so each
        // dialog counts as cancelled.
        for (const char *item : {"N18", "N9", "N19", "N8", "N4041", "N16"}) {
            ui::click(main, item);
            filters << fake.lastFilter;
        }
        QCOMPARE(filters, (QStringList{kPngFilter, kJpegFilter, kPngFilter, kJpegFilter, kJpegFilter, kJpegFilter}));
    }

    void fileThatIsNotAPictureOfTheKindIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // Plain text under a .jpg name: the first row shows that the content decides and not the
        // ending of the file name.
        const QByteArray text = "not a picture at all\n";
        QTest::newRow("text for the background") << "N9"
                                                 << "Main"
                                                 << "main.jpg" << text;
        QTest::newRow("PNG for the background") << "N9"
                                                << "Main"
                                                << "main.png" << encoded({8, 8}, "PNG", Qt::red);
        QTest::newRow("JPEG for the logo") << "N18"
                                           << "Logo1"
                                           << "logo.jpg" << encoded({8, 8}, "JPEG", Qt::red);
        QTest::newRow("empty file for the entry window") << "N8"
                                                         << "Login"
                                                         << "login.jpg" << QByteArray();
        // Keeps only the first 20 bytes of a valid JPEG. The file still begins like one, so a look
        // at its opening bytes alone would accept it.
        QTest::newRow("cut-off JPEG for the about window")
            << "N16"
            << "About"
            << "about.jpg" << encoded({64, 64}, "JPEG", Qt::red).left(20);
    }
    void fileThatIsNotAPictureOfTheKindIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        FakePlatform fake;
        Fixture fx;
        QTemporaryDir files;
        AdminSession s(fx);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        const QByteArray stored = fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(field)).toByteArray();
        // The background's size is noted in every row, also where another picture is the target,
        // since a refused file must not change what the main window shows.
        const QSize shown = ui::find<ImageBox>(main, "ImageMain")->picture().size();
        fake.fileAnswers = {writeFile(files, fileName, bytes)};
        main->findChild<QAction *>(command)->trigger();
        // Exactly one message, and its text must say that the picture was not saved. The old bytes
        // stay in the column and no write is left pending.
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(fake.messages.first().contains(QStringLiteral("ذخیره نشد")));
        QCOMPARE(fx.scalar(QStringLiteral("SELECT %1 FROM tbPic").arg(field)).toByteArray(), stored);
        QVERIFY(!dm.hasPendingWrite());
        QCOMPARE(ui::find<ImageBox>(main, "ImageMain")->picture().size(), shown);
    }

    void missingFileIsReportedAndNothingStored()
    {
        FakePlatform fake;
        Fixture fx;
        AdminSession s(fx);
        TfMain *main = &s.main();
        const QByteArray stored = fx.scalar("SELECT Main FROM tbPic").toByteArray();
        // The folder does not exist, so opening the file fails. The command has to report this
        // once and leave the stored picture alone.
        fake.fileAnswers = {QStringLiteral("/no/such/folder/picture.jpg")};
        ui::click(main, "N9");
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(fx.scalar("SELECT Main FROM tbPic").toByteArray(), stored);
    }

    void newBackgroundShowsAfterARestart()
    {
        FakePlatform fake;
        Fixture fx;
        QTemporaryDir files;
        const QByteArray bytes = encoded(QSize(95, 74), "JPEG", Qt::darkYellow);
        {
            AdminSession s(fx);
            TfMain *main = &s.main();
            fake.fileAnswers = {writeFile(files, "bg.jpeg", bytes)};
            ui::click(main, "N9");
        }
        // This session has stored nothing itself, so the size 95 x 74 can only come from the
        // picture read back from the knowledge base.
        AdminSession again(fx);
        TfMain *main = &again.main();
        QCOMPARE(ui::find<ImageBox>(main, "ImageMain")->picture().size(), QSize(95, 74));
    }
};

// The class with Q_OBJECT is declared in a source file and not in a header, so the code that moc
// generates for it has to be included at the end, after the class is complete.
QAKB_TEST_MAIN(TestAdminCommands)
#include "tst_admincommands.moc"
