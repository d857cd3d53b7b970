/*
 * Builds branch trees with Fixture, deletes branches through the data sets of a TDM, and then
 * checks the stored rows with SQL run by the fixture, so that the result does not depend on the
 * cursors being tested. The fixture's rows and triggers are put in place first, then open()
 * attaches a TDM, then the branch cursor is moved to the record to delete, because remove() acts
 * on the current one. The data sets are checked as well, since they must follow the database after
 * both success and failure.
 */
#include "data/branchdelete.h"
#include "support/fixture.h"
#include "store/storeerror.h"
#include "data/uDM.h"

#include <QtTest>

// Deleting a branch through tbSubject: the branches below it and the questions of all of them
// go with it, in one transaction.
class TestBranchDelete : public QObject
{
    Q_OBJECT

    struct Tree
    {
        qint64 top, child, grandchild, sibling, other;
    };

    // top > child > grandchild, top > sibling; other is a second top-level branch.
    static Tree build(Fixture &fx)
    {
        // Keys rise in the order of creation and titles() lists by key, so the expected lists in
        // the tests follow this order: top, child, grandchild, sibling, other.
        Tree t;
        t.top = fx.addBranch("top");
        t.child = fx.addBranch("child", t.top);
        t.grandchild = fx.addBranch("grandchild", t.child);
        t.sibling = fx.addBranch("sibling", t.top);
        t.other = fx.addBranch("other");
        // Seven questions in all: two in top, one each in child, grandchild and sibling, two in
        // other. The counts expected below are worked out from these.
        fx.addQuestion(t.top, "top 1");
        fx.addQuestion(t.top, "top 2");
        fx.addQuestion(t.child, "child 1");
        fx.addQuestion(t.grandchild, "grandchild 1");
        fx.addQuestion(t.sibling, "sibling 1");
        fx.addQuestion(t.other, "other 1");
        fx.addQuestion(t.other, "other 2");
        return t;
    }

    // Tests declare the result after their Fixture, so it is destroyed first and the TDM is gone
    // before the fixture it works on.
    static std::unique_ptr<TDM> open(const Fixture &fx)
    {
        auto dm = std::make_unique<TDM>();
        dm->openKnowledgeBase(fx.folders().databaseDir(), QString());
        dm->openTables();
        return dm;
    }

    static void showBranch(TDM &dm, qint64 subId)
    {
        QVERIFY(dm.branches().locate("SubID", subId));
        // The filter decides only which questions are listed. What remove() deletes follows from
        // the position of the branch cursor set above.
        dm.questions().setFilter(QStringLiteral("P = %1").arg(subId));
    }

    static QStringList titles(Fixture &fx)
    {
        QStringList list;
        // Keys are tried one by one up to 99, and an invalid value means there is no such row.
        // That is enough for the small trees; the test with 1200 branches counts rows instead.
        for (qint64 id = 1; id < 100; ++id) {
            const QVariant t = fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {id});
            if (t.isValid())
                list << t.toString();
        }
        return list;
    }

private slots:
    void deleteTakesBranchesBelowAndAllTheirQuestions_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QStringList>("branchesLeft");
        QTest::addColumn<int>("questionsLeft");
        // Deleting top takes 2 + 1 + 1 + 1 of the seven questions and leaves 2. Deleting child
        // takes its own and that of grandchild and leaves 5; the leaf takes one and leaves 6.
        QTest::newRow("top with two levels below") << "top" << QStringList{"other"} << 2;
        QTest::newRow("middle branch") << "child" << QStringList{"top", "sibling", "other"} << 5;
        QTest::newRow("leaf") << "grandchild" << QStringList{"top", "child", "sibling", "other"} << 6;
    }
    void deleteTakesBranchesBelowAndAllTheirQuestions()
    {
        QFETCH(QString, deleted);
        QFETCH(QStringList, branchesLeft);
        QFETCH(int, questionsLeft);
        Fixture fx;
        build(fx);
        auto dm = open(fx);
        // The data rows name branches by title because the keys exist only once build() has run.
        const qint64 id = fx.scalar("SELECT SubID FROM Subject WHERE Title = ?", {deleted}).toLongLong();
        showBranch(*dm, id);
        dm->branches().remove();
        QCOMPARE(titles(fx), branchesLeft);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), questionsLeft);
        // No question is left without its branch.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P NOT IN (SELECT SubID FROM Subject)").toInt(), 0);
        QCOMPARE(dm->branches().recordCount(), branchesLeft.size());
        // The list of the deleted branch is empty, not stale.
        QCOMPARE(dm->questions().recordCount(), 0);
        // The file and the word index stay sound.
        QCOMPARE(fx.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        fx.exec("INSERT INTO QText(QText) VALUES ('integrity-check')");
        fx.exec("INSERT INTO AText(AText) VALUES ('integrity-check')");
    }

    void questionsOfOtherBranchesStayWhateverTheListShows()
    {
        // The list may show another branch than the one deleted (a delete not started from
        // the main window's tree): that branch's questions are not touched.
        Fixture fx;
        const Tree t = build(fx);
        auto dm = open(fx);
        dm->questions().setFilter(QStringLiteral("P = %1").arg(t.other));
        // The cursor now stands on sibling while the list shows other. The one question of sibling
        // must go and the two of other must stay, both stored and listed.
        QVERIFY(dm->branches().locate("SubID", t.sibling));
        dm->branches().remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {t.other}).toInt(), 2);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P = ?", {t.sibling}).toInt(), 0);
        QCOMPARE(dm->questions().recordCount(), 2);
    }

    void emptyBranchDeletesNoQuestion()
    {
        Fixture fx;
        const qint64 a = fx.addBranch("a"), empty = fx.addBranch("empty");
        fx.addQuestion(a, "q");
        auto dm = open(fx);
        showBranch(*dm, empty);
        dm->branches().remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QCOMPARE(titles(fx), QStringList{"a"});
    }

    void cyclicLinksEndTheWalk()
    {
        Fixture fx;
        const qint64 a = fx.addBranch("a"), b = fx.addBranch("b", a), keep = fx.addBranch("keep");
        // Now a and b are each other's parent, so a walk down from a arrives at a again. It must
        // stop at branches already seen, delete both with their questions, and leave keep alone.
        fx.exec("UPDATE Subject SET Parent = ? WHERE SubID = ?", {b, a});
        fx.addQuestion(a, "qa");
        fx.addQuestion(b, "qb");
        fx.addQuestion(keep, "qk");
        auto dm = open(fx);
        showBranch(*dm, a);
        dm->branches().remove();
        QCOMPARE(titles(fx), QStringList{"keep"});
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
    }

    void failureMidwayLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("trigger");
        // RAISE(ABORT) undoes only the statement that hit the trigger; what earlier statements of
        // the transaction deleted stays deleted until a rollback. Finding all rows afterwards
        // therefore shows that remove() rolls back. The three cases refuse at different points of
        // the delete.
        QTest::newRow("a question far below")
            << "CREATE TRIGGER refuse BEFORE DELETE ON Main WHEN old.Q = 'grandchild 1' "
               "BEGIN SELECT RAISE(ABORT, 'refused question'); END";
        QTest::newRow("a branch below") << "CREATE TRIGGER refuse BEFORE DELETE ON Subject WHEN old.Title = 'sibling' "
                                           "BEGIN SELECT RAISE(ABORT, 'refused branch'); END";
        QTest::newRow("the branch itself, after everything below went")
            << "CREATE TRIGGER refuse BEFORE DELETE ON Subject WHEN old.Title = 'top' "
               "BEGIN SELECT RAISE(ABORT, 'refused top'); END";
    }
    void failureMidwayLeavesEverythingAsItWas()
    {
        QFETCH(QString, trigger);
        Fixture fx;
        const Tree t = build(fx);
        fx.exec(trigger);
        auto dm = open(fx);
        showBranch(*dm, t.top);
        // The list shows only the questions directly in top, hence 2. The number is kept to check
        // that the list is filled again after the failure.
        const int listed = dm->questions().recordCount();
        QCOMPARE(listed, 2);
        QVERIFY_THROWS_EXCEPTION(StoreError, dm->branches().remove());
        QCOMPARE(titles(fx), (QStringList{"top", "child", "grandchild", "sibling", "other"}));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 7);
        // The cursors show the stored state again and no transaction is left open.
        QCOMPARE(dm->branches().recordCount(), 5);
        QCOMPARE(dm->branches().state(), DataSet::Browse);
        QCOMPARE(dm->questions().recordCount(), listed);
        QCOMPARE(dm->database().transactionDepth(), 0);
        // Once the obstacle is gone the same delete goes through.
        fx.exec("DROP TRIGGER refuse");
        // The cursor is placed anew instead of relying on where the failed delete left it.
        QVERIFY(dm->branches().locate("SubID", t.top));
        dm->branches().remove();
        QCOMPARE(titles(fx), QStringList{"other"});
    }

    void contentsAloneKeepTheBranchRecord()
    {
        Fixture fx;
        const Tree t = build(fx);
        auto dm = open(fx);
        // Called directly, this takes grandchild and the questions of both branches, so 7 - 2 = 5
        // remain, while the record of child stays for the caller to delete or keep.
        deleteBranchContents(dm->database(), t.child);
        QCOMPARE(titles(fx), (QStringList{"top", "child", "sibling", "other"}));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P IN (?, ?)", {t.child, t.grandchild}).toInt(), 0);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 5);
    }

    void manyBranchesBelow()
    {
        // More branches than one statement binds at once.
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        qint64 parent = top;
        // Even numbers go directly under top and odd ones under the branch made just before: b0
        // under top, b1 under b0, b2 under top, b3 under b2. That gives 600 pairs, so the delete
        // has to collect many keys on two levels.
        for (int i = 0; i < 1200; ++i) {
            const qint64 b = fx.addBranch(QStringLiteral("b%1").arg(i), i % 2 ? parent : top);
            fx.addQuestion(b, "q");
            parent = b;
        }
        fx.addBranch("keep");
        auto dm = open(fx);
        showBranch(*dm, top);
        dm->branches().remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
    }

    void newBranchIsFoundByThePathWalk()
    {
        // A branch posted through tbSubject is at once part of every subject path.
        Fixture fx;
        const qint64 top = fx.addBranch("top");
        auto dm = open(fx);
        dm->branches().insert();
        dm->branches().fieldByName("Title").setAsString("new");
        dm->branches().fieldByName("Parent").setAsInteger(top);
        dm->branches().post();
        // The key is read after post(), when the field holds the one given to the stored row.
        const qint64 added = dm->branches().fieldByName("SubID").asInteger();
        QCOMPARE(dm->ShowTreePath(QString::number(added)), QStringLiteral("top/new"));
        dm->branches().edit();
        dm->branches().fieldByName("Title").setAsString("renamed");
        dm->branches().post();
        // The path was already asked for once under the old title, so a remembered answer would
        // still say top/new here.
        QCOMPARE(dm->ShowTreePath(QString::number(added)), QStringLiteral("top/renamed"));
    }
};

QTEST_MAIN(TestBranchDelete)
#include "tst_branchdelete.moc"
