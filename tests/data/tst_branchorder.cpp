/*
 * Checks how a branch is moved among its siblings, which number a new branch gets, and how much
 * lies below a branch. The functions take a bare Database, so open() attaches the knowledge base
 * without opening the tables of the TDM. Order is read back through children(), which sorts by
 * ItemOrder and then by key.
 */
#include "data/branchorder.h"
#include "support/fixture.h"
#include "store/storeerror.h"
#include "data/uDM.h"

#include <QtTest>

// A branch's place among its siblings, and what a branch delete would take along.
class TestBranchOrder : public QObject
{
    Q_OBJECT

    static std::unique_ptr<TDM> open(const Fixture &fx)
    {
        auto dm = std::make_unique<TDM>();
        dm->openKnowledgeBase(fx.folders().databaseDir(), QString());
        return dm;
    }

    // A missing parent counts as 0, so passing 0 lists the top-level branches, and a missing order
    // sorts as 0. The inner query sorts and the outer one joins the titles with commas.
    static QString children(Fixture &fx, qint64 parent)
    {
        return fx
            .scalar("SELECT group_concat(Title) FROM (SELECT Title FROM Subject WHERE COALESCE(Parent, 0) = ? "
                    "ORDER BY COALESCE(ItemOrder, 0), SubID)",
                    {parent})
            .toString();
    }

private slots:
    void moveAmongSiblings()
    {
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        // Equal orders fall back to the key, as in the trees.
        const qint64 a = fx.addBranch("a", top, 3);
        // With orders 3, 3 and 8 the starting sequence is a, b, c, where a precedes b only by its
        // lower key.
        const qint64 b = fx.addBranch("b", top, 3);
        const qint64 c = fx.addBranch("c", top, 8);
        const qint64 below = fx.addBranch("below", c, 1);
        auto dm = open(fx);
        Database &db = dm->database();

        // The step -1 is one place up and 1 is one place down. Here c passes b, and the siblings
        // are numbered afresh: orders 3, 3, 8 become 1 for a, 2 for c and 3 for b.
        QVERIFY(moveBranchAmongSiblings(db, c, -1));
        QCOMPARE(children(fx, top), QStringLiteral("a,c,b"));
        QCOMPARE(fx.scalar("SELECT group_concat(ItemOrder) FROM (SELECT ItemOrder FROM Subject WHERE Parent = ? "
                           "ORDER BY ItemOrder)",
                           {top})
                     .toString(),
                 QStringLiteral("1,2,3"));
        QVERIFY(moveBranchAmongSiblings(db, a, 1));
        QCOMPARE(children(fx, top), QStringLiteral("c,a,b"));
        // At either end, an only child, or an unknown branch: nothing is written.
        QVERIFY(!moveBranchAmongSiblings(db, c, -1));
        QVERIFY(!moveBranchAmongSiblings(db, b, 1));
        QVERIFY(!moveBranchAmongSiblings(db, below, 1));
        // No branch has the key 999; the answer is false, as at the ends, and not an exception.
        QVERIFY(!moveBranchAmongSiblings(db, 999, -1));
        QCOMPARE(children(fx, top), QStringLiteral("c,a,b"));
        QCOMPARE(fx.scalar("SELECT Parent FROM Subject WHERE SubID = ?", {below}).toLongLong(), c);
        Q_UNUSED(b);
    }

    void failedMoveWritesNothing()
    {
        Fixture fx;
        const qint64 a = fx.addBranch("a", 0, 1);
        fx.addBranch("b", 0, 2);
        fx.addBranch("c", 0, 3);
        // Moving a past b leaves c in third place, yet the trigger on c must make the move fail,
        // so the row of c is written too. Whatever was written for a and b has to be taken back.
        fx.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Subject WHEN new.Title = 'c' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto dm = open(fx);
        QVERIFY_THROWS_EXCEPTION(StoreError, moveBranchAmongSiblings(dm->database(), a, 1));
        QCOMPARE(children(fx, 0), QStringLiteral("a,b,c"));
        QCOMPARE(fx.scalar("SELECT ItemOrder FROM Subject WHERE SubID = ?", {a}).toInt(), 1);
        fx.exec("DROP TRIGGER refuse");
        QVERIFY(moveBranchAmongSiblings(dm->database(), a, 1));
        QCOMPARE(children(fx, 0), QStringLiteral("b,a,c"));
    }

    void newBranchGoesLast()
    {
        Fixture fx;
        const qint64 top = fx.addBranch("top", 0, 4);
        fx.addBranch("x", top, 7);
        fx.addBranch("y", top);
        auto dm = open(fx);
        // The highest order below top is 7, which gives 8, and the only top-level branch has 4,
        // which gives 5. A parent without children, even an unknown one, starts at 1.
        QCOMPARE(orderAfterLastSibling(dm->database(), top), 8);
        QCOMPARE(orderAfterLastSibling(dm->database(), 0), 5);
        QCOMPARE(orderAfterLastSibling(dm->database(), 12345), 1);
    }

    void contentsOfABranch()
    {
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        const qint64 child = fx.addBranch("child", top);
        const qint64 leaf = fx.addBranch("leaf", child);
        const qint64 other = fx.addBranch("other");
        fx.addQuestion(top, "1");
        fx.addQuestion(child, "2");
        fx.addQuestion(leaf, "3");
        fx.addQuestion(leaf, "4");
        fx.addQuestion(other, "5");
        auto dm = open(fx);
        // The branch itself is not counted among the branches below, but its own questions are:
        // child and leaf make 2, and 1 + 1 + 2 questions make 4. For leaf alone that is 0 and 2.
        const BranchContents all = countBranchContents(dm->database(), top);
        QCOMPARE(all.branchesBelow, 2);
        QCOMPARE(all.questions, 4);
        const BranchContents one = countBranchContents(dm->database(), leaf);
        QCOMPARE(one.branchesBelow, 0);
        QCOMPARE(one.questions, 2);
    }
};

QTEST_MAIN(TestBranchOrder)
#include "tst_branchorder.moc"
