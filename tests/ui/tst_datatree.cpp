#include "windowsupport/testmain.h"
// The subject tree: its shape from the branch table however deep, what survives a reload after
// a write, how a selection is repainted, and how titles are laid out.
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "store/table.h"
#include "data/uDM.h"
#include "main/uMain.h"

#include <QAbstractItemModelTester>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>

#include <optional>

namespace {

// Opens protected members to the test.
struct OpenTree : DataTree
{
    using DataTree::visualRegionForSelection;
};
struct OpenDelegate : TreeTitleDelegate
{
    using TreeTitleDelegate::initStyleOption;
};

QString titleOf(const QStandardItem *item)
{
    return item ? item->text() : QStringLiteral("-");
}

struct MainSession : AppSession
{
    explicit MainSession(Fixture &fx) : AppSession(fx, AppSession::Admin | AppSession::ShowMain) {}
    DataTree *tree() const { return ui::find<DataTree>(&main(), "dxDBTreeView1"); }
};

}  // namespace

class TestDataTree : public QObject
{
    Q_OBJECT
private slots:
    void deepChain();
    void levelsAreReadAsTheyOpen();
    void writesIntoUnreadLevels();
    void brokenLinks();
    void expansionAndSelectionSurviveAWrite();
    void selectionRepaintsTheWholeRow();
    void titlesTakeTheirOwnDirection();
};

void TestDataTree::deepChain()
{
    // Deep enough that a walk to the top for every branch, or a recursive teardown, would show.
    constexpr int kDepth = 5000;
    FakePlatform fake;
    Fixture fx;
    fx.exec(QStringLiteral("BEGIN"));
    qint64 parent = 0;
    QVector<qint64> chain;
    for (int i = 0; i < kDepth; ++i)
        chain << (parent = fx.addBranch(QString::number(i), parent));
    const qint64 side = fx.addBranch(QStringLiteral("side"), chain[2]);
    fx.exec(QStringLiteral("COMMIT"));
    MainSession s(fx);
    TDM &dm = s.dm();
    DataTree *tree = s.tree();
    QCOMPARE(tree->treeModel()->rowCount(), 1);
    // Asked for by key, the deepest node reads every level above it.
    QVERIFY(tree->nodeOf(chain.last()));
    QVERIFY(tree->nodeOf(side));
    for (int i = 0; i < kDepth; ++i) {
        const QStandardItem *item = tree->nodeOf(chain[i]);
        QVERIFY(item);
        QCOMPARE(item->text(), QString::number(i));
        QCOMPARE(item->parent() ? item->parent()->data(DataTree::KeyRole).toLongLong() : 0, i ? chain[i - 1] : 0);
        QCOMPARE(item->rowCount(), i == kDepth - 1 ? 0 : i == 2 ? 2 : 1);
    }
    QCOMPARE(titleOf(tree->nodeOf(chain[2])->child(1)), QStringLiteral("side"));
    QCOMPARE(tree->nodeOf(side)->parent(), tree->nodeOf(chain[2]));

    // The deepest branch selected opens every ancestor, and a reload keeps all of it.
    QVERIFY(tree->selectKey(chain.last()));
    QCOMPARE(dm.branches().fieldByName("SubID").asInteger(), chain.last());
    tree->reload();
    QCOMPARE(tree->selectedKey(), chain.last());
    QVERIFY(tree->isExpanded(tree->nodeOf(chain[0])->index()));
    QVERIFY(tree->isExpanded(tree->nodeOf(chain[kDepth - 2])->index()));
    // The subject path walks the whole chain.
    QCOMPARE(dm.ShowTreePath(QString::number(chain.last())).count(QLatin1Char('/')), kDepth - 1);
}

void TestDataTree::levelsAreReadAsTheyOpen()
{
    FakePlatform fake;
    Fixture fx;
    fx.exec(QStringLiteral("BEGIN"));
    QVector<qint64> tops, mids, leaves;
    for (int t = 0; t < 3; ++t) {
        tops << fx.addBranch(QStringLiteral("t%1").arg(t));
        for (int m = 0; m < 10; ++m) {
            mids << fx.addBranch(QStringLiteral("m%1").arg(m), tops.last());
            for (int l = 0; l < 5; ++l)
                leaves << fx.addBranch(QStringLiteral("l%1").arg(l), mids.last());
        }
    }
    fx.exec(QStringLiteral("COMMIT"));
    MainSession s(fx);
    TDM &dm = s.dm();
    DataTree *tree = s.tree();
    QCoreApplication::processEvents();

    // The window opens on the top level alone, each node showing that it can be opened.
    QCOMPARE(tree->rowsRead(), 3);
    QCOMPARE(tree->treeModel()->rowCount(), 3);
    const QModelIndex first = tree->nodeOf(tops[0])->index();
    QVERIFY(tree->model()->hasChildren(first));
    QCOMPARE(tree->treeModel()->rowCount(first), 0);

    // A branch three levels down reached by key, as a search hit or the picker reaches it: the
    // levels on its way are read and opened, and nothing else.
    const qint64 deep = leaves[27 * 5 + 3];
    QVERIFY(dm.branches().locate(QStringLiteral("SubID"), deep));
    QCOMPARE(tree->selectedKey(), deep);
    QCOMPARE(tree->nodeOf(deep)->parent(), tree->nodeOf(mids[27]));
    QVERIFY(tree->isExpanded(tree->nodeOf(tops[2])->index()));
    QVERIFY(tree->isExpanded(tree->nodeOf(mids[27])->index()));
    QCOMPARE(tree->rowsRead(), 3 + 10 + 5);
    s.main().grab();
    QVERIFY(tree->viewport()->rect().intersects(tree->visualRect(tree->currentIndex())));
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("l3"));

    // The keyboard opens an unread level: "+" on the first branch, then down into it.
    QVERIFY(tree->selectKey(tops[0]));
    QTest::keyClick(tree, Qt::Key_Plus);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->selectedKey(), mids[0]);
    QCOMPARE(dm.branches().fieldByName("SubID").asInteger(), mids[0]);
    QCOMPARE(tree->rowsRead(), 3 + 10 + 5 + 10);
    // In the right-to-left tree the left arrow opens a closed node too.
    QTest::keyClick(tree, Qt::Key_Left);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->selectedKey(), leaves[0]);

    // A key no branch has finds nothing and reads nothing more.
    const qint64 before = tree->rowsRead();
    QVERIFY(!tree->selectKey(999999));
    QVERIFY(!tree->nodeOf(999999));
    QCOMPARE(tree->rowsRead(), before);
    QCOMPARE(tree->selectedKey(), leaves[0]);
}

void TestDataTree::writesIntoUnreadLevels()
{
    // Without the model tester, whose checks read every level, and with it, which checks that
    // reading a level never happens inside another change.
    for (const bool tested : {false, true}) {
        FakePlatform fake;
        Fixture fx;
        const qint64 a = fx.addBranch(QStringLiteral("a"));
        const qint64 b = fx.addBranch(QStringLiteral("b"), a);
        const qint64 c = fx.addBranch(QStringLiteral("c"), b);
        const qint64 x = fx.addBranch(QStringLiteral("x"));
        const qint64 y = fx.addBranch(QStringLiteral("y"), x);
        const qint64 z = fx.addBranch(QStringLiteral("z"), y);
        const qint64 d = fx.addBranch(QStringLiteral("d"));
        MainSession s(fx);
        DataTree *tree = s.tree();
        Table &branches = s.dm().branches();
        std::optional<QAbstractItemModelTester> tester;
        if (tested)
            tester.emplace(tree->treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(tree->selectKey(d));
        if (!tested)
            QCOMPARE(tree->rowsRead(), 3);

        // A branch added below c, whose level is not read: shown there, selected.
        branches.insert();
        branches.fieldByName(QStringLiteral("Title")).setAsString(QStringLiteral("e"));
        branches.fieldByName(QStringLiteral("Parent")).setAsInteger(c);
        branches.post();
        const qint64 e = branches.key();
        QCOMPARE(tree->selectedKey(), e);
        QCOMPARE(tree->nodeOf(e)->parent(), tree->nodeOf(c));
        QVERIFY(tree->isExpanded(tree->nodeOf(b)->index()));
        if (!tested)
            QCOMPARE(tree->treeModel()->rowCount(tree->nodeOf(x)->index()), 0);

        // d moved below z, a level not read yet: shown there, selected, and what was open
        // stays open.
        QVERIFY(branches.locate(QStringLiteral("SubID"), d));
        branches.edit();
        branches.fieldByName(QStringLiteral("Parent")).setAsInteger(z);
        branches.post();
        QCOMPARE(tree->selectedKey(), d);
        QCOMPARE(tree->nodeOf(d)->parent(), tree->nodeOf(z));
        QVERIFY(tree->isExpanded(tree->nodeOf(y)->index()));
        QVERIFY(tree->isExpanded(tree->nodeOf(c)->index()));
        QCOMPARE(shape(tree), QStringLiteral("a(b(c(e))) x(y(z(d)))"));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {d}).toLongLong(), z);
    }
}

void TestDataTree::brokenLinks()
{
    FakePlatform fake;
    Fixture fx;
    const qint64 a = fx.addBranch(QStringLiteral("a"));
    const qint64 b = fx.addBranch(QStringLiteral("b"), a);
    fx.addBranch(QStringLiteral("c"), b);
    // x and y are each other's parent; z hangs below y; s is its own parent; o names no branch.
    const qint64 x = fx.addBranch(QStringLiteral("x"));
    const qint64 y = fx.addBranch(QStringLiteral("y"), x);
    fx.addBranch(QStringLiteral("z"), y);
    fx.exec(QStringLiteral("UPDATE Subject SET Parent = ? WHERE SubID = ?"), {y, x});
    const qint64 self = fx.addBranch(QStringLiteral("s"));
    fx.exec(QStringLiteral("UPDATE Subject SET Parent = ? WHERE SubID = ?"), {self, self});
    fx.addBranch(QStringLiteral("o"), 99999);
    MainSession s(fx);
    // In index order (Parent, ItemOrder, SubID); a branch below a cycle stays below its parent.
    QCOMPARE(shape(s.tree()), QStringLiteral("a(b(c)) y(z) x s o"));
}

void TestDataTree::expansionAndSelectionSurviveAWrite()
{
    FakePlatform fake;
    Fixture fx;
    const qint64 top = fx.addBranch(QStringLiteral("top"));
    const qint64 mid = fx.addBranch(QStringLiteral("mid"), top);
    const qint64 leaf = fx.addBranch(QStringLiteral("leaf"), mid);
    const qint64 other = fx.addBranch(QStringLiteral("other"));
    const qint64 closed = fx.addBranch(QStringLiteral("closed"), other);
    fx.addBranch(QStringLiteral("below closed"), closed);
    MainSession s(fx);
    TfMain *main = &s.main();
    TDM &dm = s.dm();
    DataTree *tree = s.tree();
    tree->expand(tree->nodeOf(other)->index());
    QVERIFY(tree->selectKey(leaf));
    QVERIFY(tree->isExpanded(tree->nodeOf(mid)->index()));

    // The title edit's write (rename, type, Enter): a post through the tree's table, which
    // reloads the tree.
    ui::click(main, "RzToolbarButton9");
    auto *editor = qobject_cast<QLineEdit *>(tree->indexWidget(tree->currentIndex()));
    QVERIFY(editor);
    editor->setText(QStringLiteral("leaf renamed"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {leaf}).toString(), QStringLiteral("leaf renamed"));
    QCOMPARE(tree->nodeOf(leaf)->text(), QStringLiteral("leaf renamed"));
    QVERIFY(tree->isExpanded(tree->nodeOf(top)->index()));
    QVERIFY(tree->isExpanded(tree->nodeOf(mid)->index()));
    QVERIFY(tree->isExpanded(tree->nodeOf(other)->index()));
    QVERIFY(!tree->isExpanded(tree->nodeOf(closed)->index()));
    QCOMPARE(tree->selectedKey(), leaf);
    QCOMPARE(tree->selectionModel()->selectedIndexes(), QModelIndexList{tree->nodeOf(leaf)->index()});
    QCOMPARE(dm.branches().fieldByName("SubID").asInteger(), leaf);
}

void TestDataTree::selectionRepaintsTheWholeRow()
{
    FakePlatform fake;
    Fixture fx;
    const qint64 top = fx.addBranch(QStringLiteral("top"));
    const qint64 deep = fx.addBranch(QStringLiteral("deep"), fx.addBranch(QStringLiteral("mid"), top));
    MainSession s(fx);
    auto *tree = static_cast<OpenTree *>(s.tree());
    QVERIFY(tree->selectKey(deep));
    const QRect row = tree->visualRect(tree->nodeOf(deep)->index());
    const QRegion region = tree->visualRegionForSelection(tree->selectionModel()->selection());
    // In the right-to-left tree the branch lines and the indent lie right of the title.
    for (const int x : {1, row.left() + 1, row.right() - 1, row.right() + 10, tree->viewport()->width() - 2})
        QVERIFY2(region.contains(QPoint(x, row.center().y())), qPrintable(QString::number(x)));
}

void TestDataTree::titlesTakeTheirOwnDirection()
{
    FakePlatform fake;
    Fixture fx;
    const qint64 latin = fx.addBranch(QStringLiteral("Windows و نماز"));
    const qint64 persian = fx.addBranch(QStringLiteral("نماز و Windows"));
    const qint64 digits = fx.addBranch(QStringLiteral("1404"));
    MainSession s(fx);
    DataTree *tree = s.tree();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    struct Case
    {
        qint64 key;
        Qt::LayoutDirection own;
        QChar opens;
    };
    for (const Case &c : {Case{latin, Qt::LeftToRight, QChar(0x2066)}, Case{persian, Qt::RightToLeft, QChar()},
                          Case{digits, Qt::LayoutDirectionAuto, QChar()}}) {
        const QModelIndex index = tree->nodeOf(c.key)->index();
        QCOMPARE(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()), right);
        QCOMPARE(Qt::LayoutDirection(index.data(DataTree::TextDirectionRole).toInt()), c.own);
        // Drawn in the right-to-left row, the title keeps its own direction inside an isolate.
        auto *delegate = dynamic_cast<TreeTitleDelegate *>(tree->itemDelegate());
        QVERIFY(delegate);
        QStyleOptionViewItem option;
        option.initFrom(tree);
        option.direction = Qt::RightToLeft;
        static_cast<OpenDelegate *>(delegate)->initStyleOption(&option, index);
        const QString title = index.data().toString();
        QCOMPARE(option.text, c.opens.isNull() ? title : c.opens + title + QChar(0x2069));
        QVERIFY(QStyle::visualAlignment(option.direction, option.displayAlignment) & Qt::AlignRight);
    }
}

QAKB_TEST_MAIN(TestDataTree)
#include "tst_datatree.moc"
