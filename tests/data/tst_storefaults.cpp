/*
 * Exercises the store with writes that must fail and with two connections working on one file,
 * then checks what each case left behind. A test builds a small knowledge base in a Fixture, opens
 * it through TDM or Database, provokes the failure and compares file snapshots, cursor state and
 * stored rows with what was there before. The fixture's own queries serve as the reference for
 * what the cursors and the tree show. Where a fault is injected, it must be lifted before the
 * closing checks, because the same write is then run again and has to succeed.
 */
#include "tools/admincommands.h"
#include "store/database.h"
#include "widgets/datatree.h"
#include "faultinjection.h"
#include "store/storeerror.h"
#include "data/uDM.h"

#include <QSqlRecord>
#include <QStandardItemModel>
#include <QtTest>
#include <functional>
#include <future>
#include <memory>
#include <thread>

// Writes that fail (a statement refused, a COMMIT that cannot be written, another program
// holding the write lock) leave the file, the cursors and the tree as they were, and the next
// write goes through.
using namespace FaultInjection;

// Qt Test runs a slot once for each row of the slot with the same name plus _data, and the column
// names given there must match the QFETCH names. The slots share no members, so a row starts from
// fixtures of its own.
class TestStoreFaults : public QObject
{
    Q_OBJECT

    struct Kb
    {
        qint64 top, child, other;
        qint64 question;
    };

    // Gives two root branches, top and other, with child below top. Questions q1 and q2 are in
    // top, q3 in child and q4 in other. Later checks rest on these counts: 3 branches, 2 root rows
    // in the tree, 2 questions when filtered on top.
    static Kb build(Fixture &fx)
    {
        Kb kb;
        kb.top = fx.addBranch("top");
        kb.child = fx.addBranch("child", kb.top);
        kb.other = fx.addBranch("other");
        kb.question = fx.addQuestion(kb.top, "q1", "a1");
        fx.addQuestion(kb.top, "q2", "a2");
        fx.addQuestion(kb.child, "q3", "a3");
        fx.addQuestion(kb.other, "q4", "a4");
        return kb;
    }

    static std::unique_ptr<TDM> open(const Fixture &fx) { return openDataModule(fx); }

    using Operation = std::function<void(TDM &, const Kb &)>;

    // Puts the branch cursor on subId and narrows the questions to that branch, which the
    // operations below take as their starting point. A failing QVERIFY returns from this helper
    // alone; the calling test runs on, though it is already marked as failed.
    static void showBranch(TDM &dm, qint64 subId)
    {
        QVERIFY(dm.branches().locate("SubID", subId));
        dm.questions().setFilter(QStringLiteral("P = %1").arg(subId));
    }

private slots:
    void failedWriteLeavesEverythingAsItWas_data()
    {
        addFaultRows({"post question", "move question", "move branch", "rename", "delete branch"});
    }
    void failedWriteLeavesEverythingAsItWas()
    {
        QFETCH(int, fault);
        QFETCH(QString, operation);
        Fixture fx;
        const Kb kb = build(fx);
        auto dm = open(fx);
        // Declared after dm, so it is destroyed first: the tree holds a pointer to the branches
        // that dm owns.
        DataTree tree;
        tree.bind(&dm->branches(), "SubID", "Parent", "Title");
        showBranch(*dm, kb.top);
        // Nothing selected this node directly. The tree was bound before the cursor moved, so this
        // shows that it follows the cursor; the opposite direction is checked further down with
        // selectKey.
        QCOMPARE(tree.selectedKey(), kb.top);

        // Each operation the way the windows do it; the check says what it left.
        const QHash<QString, Operation> operations{
            {"post question",
             [](TDM &dm, const Kb &) {
                 dm.questions().insert();
                 // The parent comes from the branch cursor, so the question lands in whichever
                 // branch showBranch located.
                 dm.questions().fieldByName("P").setAsInteger(dm.branches().fieldByName("SubID").asInteger());
                 dm.questions().fieldByName("Q").setAsString("new question");
                 dm.questions().fieldByName("Q2").setAsString("new question");
                 try {
                     dm.questions().post();
                 } catch (...) {
                     // A failed post keeps the record pending in Insert state, so it has to be
                     // cancelled here. The rethrow hands the error on to failureUnder; the
                     // operations using postOrCancel need no such block.
                     dm.questions().cancel();  // the editor's cancel
                     throw;
                 }
             }},
            {"move question",
             [](TDM &dm, const Kb &kb) {
                 dm.questions().edit();
                 dm.questions().fieldByName("P").setAsInteger(kb.other);
                 dm.questions().postOrCancel();
             }},
            {"move branch",
             [](TDM &dm, const Kb &kb) {
                 dm.branches().edit();
                 dm.branches().fieldByName("Parent").setAsInteger(kb.other);
                 dm.branches().postOrCancel();
             }},
            {"rename",
             [](TDM &dm, const Kb &) {
                 dm.branches().edit();
                 dm.branches().fieldByName("Title").setAsString("renamed");
                 dm.branches().postOrCancel();
             }},
            {"delete branch", [](TDM &dm, const Kb &) { dm.branches().remove(); }},
        };
        // QHash::value gives an empty function for an unknown name, so a row whose name matches no
        // operation fails on the next line instead of calling nothing.
        const Operation run = operations.value(operation);
        QVERIFY(run);

        const QString before = snapshot(fx);
        const auto error = failureUnder(Fault(fault), fx, [&] { run(*dm, kb); });
        QVERIFY(error);
        if (Fault(fault) == Fault::Busy)
            QCOMPARE(error->kind(), StoreError::Kind::Busy);
        // A COMMIT that cannot be written has to be reported as a full disk. For a failing
        // statement no kind is asserted, just that an error came with some text for the user.
        if (Fault(fault) == Fault::Commit)
            QCOMPARE(error->kind(), StoreError::Kind::DiskFull);
        QVERIFY(!error->userText().isEmpty());
        QCOMPARE(snapshot(fx), before);
        QCOMPARE(fx.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        // A depth above 0 would mean the failed write left its transaction open, and the next
        // write would then run inside it.
        QCOMPARE(dm->database().transactionDepth(), 0);

        // The cursors and the tree show what is stored, and nothing is left pending.
        QCOMPARE(dm->branches().state(), DataSet::Browse);
        QCOMPARE(dm->questions().state(), DataSet::Browse);
        QCOMPARE(dm->branches().recordCount(), fx.scalar("SELECT COUNT(*) FROM Subject").toInt());
        QCOMPARE(dm->branches().fieldByName("SubID").asInteger(), kb.top);
        QCOMPARE(dm->branches().fieldByName("Title").asString(), QStringLiteral("top"));
        QCOMPARE(dm->branches().fieldByName("Parent").asInteger(), 0);
        QCOMPARE(dm->questions().recordCount(), 2);
        QCOMPARE(dm->questions().fieldByName("P").asInteger(), kb.top);
        // rowCount without an index counts root rows: top and other make 2. Had the tree kept the
        // failed move of top below other, or its deletion, it would show 1.
        QCOMPARE(tree.treeModel()->rowCount(), 2);
        QCOMPARE(tree.selectedKey(), kb.top);
        // The tree still moves the cursor, and moving it writes nothing left over.
        QVERIFY(tree.selectKey(kb.other));
        QCOMPARE(dm->branches().fieldByName("SubID").asInteger(), kb.other);
        QCOMPARE(snapshot(fx), before);
        QVERIFY(tree.selectKey(kb.top));
        // The selection went to other and back, so the cursor and the question filter are set up
        // again before the operation is repeated.
        showBranch(*dm, kb.top);

        // The next write goes through.
        run(*dm, kb);
        QVERIFY(snapshot(fx) != before);
        QCOMPARE(dm->database().transactionDepth(), 0);
        QCOMPARE(fx.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    void failedImportLeavesTheKnowledgeBaseEmpty_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("failing statement") << int(Fault::Statement);
        QTest::newRow("failing commit") << int(Fault::Commit);
        QTest::newRow("busy lock") << int(Fault::Busy);
    }
    void failedImportLeavesTheKnowledgeBaseEmpty()
    {
        QFETCH(int, fault);
        Fixture source;
        build(source);
        Fixture target;
        const QString file = target.dir() + "/kb.jsonl";
        // The output is dropped and an empty password is supplied, since the exit status is all
        // these checks use.
        auto admin = [](const QStringList &args) {
            QString out, err;
            QTextStream o(&out), e(&err);
            AdminIo io{o, e, [](const QString &, bool) { return QString(); }};
            return runAdminCommand(args, QString(), io);
        };
        QCOMPARE(admin({"export", "-o", file, "--dir", source.dir()}), 0);
        const QString before = snapshot(target);
        {
            // Another program's lock is held past the tool's own wait.
            Injected injected(Fault(fault), target);
            QCOMPARE(admin({"import", file, "--dir", target.dir()}), 1);
        }
        QCOMPARE(snapshot(target), before);
        QCOMPARE(target.scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(admin({"import", file, "--dir", target.dir()}), 0);
        // Export followed by import must reproduce the source, so this also shows that the failed
        // attempt left no rows behind to clash with or add to the second one.
        QCOMPARE(snapshot(target), snapshot(source));
    }

    void writesFollowWhatAnotherProgramDid()
    {
        // Two programs on one file: the second deletes a branch the first still shows.
        Fixture fx;
        const Kb kb = build(fx);
        auto first = open(fx);
        auto second = open(fx);
        showBranch(*first, kb.top);
        QVERIFY(second->branches().locate("SubID", kb.top));
        // Removing top takes child and the questions q1 to q3 with it. That leaves other as the
        // single branch the first program finds after its refresh, with q4 in it.
        second->branches().remove();

        // A question posted into the vanished branch is refused, and the cursors reload.
        first->questions().insert();
        first->questions().fieldByName("P").setAsInteger(kb.top);
        first->questions().fieldByName("Q").setAsString("orphan");
        try {
            first->questions().post();
            QFAIL("posted into a branch that does not exist");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Refused);
        }
        // Nothing was stored; the record stays pending until the user gives it up.
        QCOMPARE(first->questions().state(), DataSet::Insert);
        QCOMPARE(first->database().transactionDepth(), 0);
        first->questions().cancel();
        first->branches().refresh();
        QCOMPARE(first->branches().recordCount(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P NOT IN (SELECT SubID FROM Subject)").toInt(), 0);

        // A branch moved below a vanished one, or below itself through another's move, is refused.
        const qint64 a = fx.addBranch("a"), b = fx.addBranch("b");
        // Both branches were added through the fixture, behind the backs of the two open cursors,
        // so each must reload before locate can find them.
        first->branches().refresh();
        second->branches().refresh();
        QVERIFY(first->branches().locate("SubID", a));
        QVERIFY(second->branches().locate("SubID", b));
        second->branches().edit();
        second->branches().fieldByName("Parent").setAsInteger(a);
        // Stored now: b below a. The first program still has both as roots, so moving a below b
        // looks harmless from its rows but would close the loop a, b, a. The check therefore has
        // to use the stored parents.
        second->branches().post();
        first->branches().edit();
        first->branches().fieldByName("Parent").setAsInteger(b);
        QVERIFY_THROWS_EXCEPTION(StoreError, first->branches().postOrCancel());
        QCOMPARE(fx.scalar("SELECT COALESCE(Parent, 0) FROM Subject WHERE SubID = ?", {a}).toLongLong(), 0);

        // A delete takes what exists when it commits: a question the other program added
        // below the branch after this one read the tree goes too.
        QVERIFY(first->branches().locate("SubID", a));
        const qint64 late = fx.addBranch("late", b);
        fx.addQuestion(late, "late question");
        // The stored chain is a, b, late, and late was added after the first program's last read.
        // Deleting by the rows in memory would miss it and leave its question without a branch.
        first->branches().remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE SubID IN (?, ?, ?)", {a, b, late}).toInt(), 0);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P NOT IN (SELECT SubID FROM Subject)").toInt(), 0);
    }

    void readStillOpenDoesNotKeepAWriteFromWaiting()
    {
        // Another program holds the write lock for a moment; a write started while this
        // connection still has a read open waits for it instead of failing at once.
        Fixture fx;
        build(fx);
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        // In milliseconds, far longer than the 300 the other thread holds the lock, so a Busy
        // error here means that the wait was skipped, not that it ran out.
        db.setBusyTimeout(10000);
        db.open();
        // Signals that the lock is really held. Without it the write could run before the other
        // thread's BEGIN and the test would pass without any contention.
        std::promise<void> locked;
        std::thread other([&] {
            {
                QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "other-program");
                c.setDatabaseName(fx.folders().databaseFile());
                c.open();
                QSqlQuery(c).exec("BEGIN IMMEDIATE");
                locked.set_value();
                QThread::msleep(300);
                QSqlQuery(c).exec("ROLLBACK");
                c.close();
            }
            QSqlDatabase::removeDatabase("other-program");
        });
        locked.get_future().wait();
        // One row is fetched out of three, so the statement stays active and keeps its read open
        // while the transaction below asks for the write lock.
        QSqlQuery pending = db.exec("SELECT SubID FROM Subject");
        QVERIFY(pending.next());
        try {
            Transaction t(db);
            db.exec("UPDATE Subject SET Title = 'x' WHERE SubID = 1");
            t.commit();
        } catch (const StoreError &e) {
            // Joined before QFAIL, which returns from the function: destroying a thread that is
            // still joinable ends the whole process.
            other.join();
            QFAIL(qPrintable(e.text()));
        }
        other.join();
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = 1").toString(), QStringLiteral("x"));
    }

    void notAKnowledgeBaseIsLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("hello, this is no database\n").repeated(200);
        // SQLite itself accepts a file of zero bytes as an empty database, so the refusal has to
        // come from the store's own check.
        QTest::newRow("empty") << QByteArray();
        // A marker and not file content: the test sees this value and creates a real SQLite file
        // holding one unrelated table.
        QTest::newRow("another SQLite file") << QByteArray("make");
    }
    void notAKnowledgeBaseIsLeftUntouched()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("qakb.sqlite");
        if (content == "make") {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery(db).exec("CREATE TABLE t (x)");
            db.close();
            // Drops the last handle to the connection so that removeDatabase can release it.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("other");
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Read back from disk once the file is complete, so one comparison serves all three rows,
        // including the one SQLite wrote itself.
        const QByteArray bytes = [&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        Database db;
        db.setDirectory(dir.path());
        try {
            db.open();
            QFAIL("opened");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::NotKnowledgeBase);
            QVERIFY(e.userText().startsWith(StoreError::sentence(StoreError::Kind::NotKnowledgeBase)));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        // Opening must not leave a -wal, a -journal or a copy beside the file either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"qakb.sqlite"});
    }
};

QTEST_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
