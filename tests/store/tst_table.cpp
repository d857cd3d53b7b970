/*
 * Takes cursors through filtering, moving, editing, deleting, pictures, bound SQL and failed
 * opens, mostly on a fresh Fixture whose folder a Database then opens. Edits wait in the cursor
 * until post, or a move, writes them, and so the tests often read the stored row through fx.scalar
 * as well as the field. Counts of afterScroll pin down when a cursor reports a new current record,
 * and each spy is made after the setup whose moves should not count.
 */
#include "store/database.h"
#include "support/fixture.h"
#include "store/query.h"
#include "store/storeerror.h"
#include "store/table.h"

#include <QSignalSpy>
#include <QtTest>

class TestTable : public QObject
{
    Q_OBJECT
private slots:
    void filterCountAndNavigation()
    {
        Fixture fx;
        // The second branch has a question of its own, which the filter on b1 has to keep out of
        // both the count and locate.
        const qint64 b1 = fx.addBranch("b1"), b2 = fx.addBranch("b2");
        for (int i = 0; i < 3; ++i)
            fx.addQuestion(b1, QStringLiteral("q%1").arg(i));
        fx.addQuestion(b2, "other");
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.open();
        Table t(&db, "Main");
        t.setFilter("P = -1");
        t.open();
        QCOMPARE(t.recordCount(), 0);
        // An empty result is at both ends at once, and recNo is 0 because there is no current
        // record.
        QVERIFY(t.eof() && t.bof());
        QCOMPARE(t.recNo(), 0);

        QSignalSpy moved(&t, &DataSet::afterScroll);
        t.setFilter(QStringLiteral("P = %1").arg(b1));
        // Changing the filter of an open table takes effect at once: it goes to the first match
        // and reports one move, with no reopening.
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(t.recNo(), 1);
        QCOMPARE(t.fieldByName("q").asString(), QStringLiteral("q0"));
        t.next();
        t.next();
        QCOMPARE(t.recNo(), 3);
        // Standing on the last record is not yet the end; only a further step sets eof. A loop
        // that runs until eof therefore still handles the last record.
        QVERIFY(!t.eof());
        t.next();  // past the end: stays, end of data
        QVERIFY(t.eof());
        QCOMPARE(t.fieldByName("Q").asString(), QStringLiteral("q2"));
        t.prior();
        // The step past the end left the cursor on record 3, so prior goes to 2 and not back to 3.
        QCOMPARE(t.recNo(), 2);
        t.first();
        t.prior();
        QVERIFY(t.bof());
        QCOMPARE(t.recNo(), 1);
        t.last();
        QCOMPARE(t.fieldByName("Q2").asString(), QStringLiteral("q2"));
        // Eight calls were made since the spy, but the next at the end and the prior at the start
        // changed no record and are not reported.
        QCOMPARE(moved.count(), 6);  // filter, next, next, prior, first, last

        QVERIFY(t.locate("Q", "q1"));
        QCOMPARE(t.recNo(), 2);
        QVERIFY(!t.locate("Q", "other"));  // outside the filter
        // A failed locate leaves the cursor on the record it had.
        QCOMPARE(t.recNo(), 2);
        QVERIFY_THROWS_EXCEPTION(StoreError, t.fieldByName("NoSuchField"));
        // A filter is not free SQL: a further condition joined with "or" is refused, although "P =
        // 1" alone has the accepted form.
        QVERIFY_THROWS_EXCEPTION(StoreError, t.setFilter("P = 1 or 1=1"));
    }

    void indexOrderAndCaseInsensitiveFields()
    {
        Fixture fx;
        // Key order and ItemOrder disagree for these two, so the listing below shows which one
        // decides.
        const qint64 top2 = fx.addBranch("top2", 0, 2);
        const qint64 top1 = fx.addBranch("top1", 0, 1);
        fx.addBranch("child", top1, 0);
        fx.exec("INSERT INTO Subject (Title, Parent) VALUES ('empty parent', NULL)");
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.open();
        Table t(&db, "Subject");
        t.setIndexFieldNames("Parent;ItemOrder;SubID");
        t.open();
        QStringList titles;
        for (t.first(); !t.eof(); t.next())
            titles << t.fieldByName("title").asString();
        QCOMPARE(titles, QStringList({"empty parent", "top1", "top2", "child"}));
        QVERIFY(t.locate("SubId", top2));
        QCOMPARE(t.fieldByName("SUBID").asInteger(), top2);
        QVERIFY(t.locate("Title", "empty parent"));
        QVERIFY(t.fieldByName("Parent").isNull());
        // An empty parent still reads as 0 through asInteger, the same as a top branch; only
        // isNull tells them apart. Sorting does keep them apart, with NULL ahead of 0.
        QCOMPARE(t.fieldByName("Parent").asInteger(), 0);
    }

    void insertPostCancelAndKeys()
    {
        Fixture fx;
        const qint64 first = fx.addBranch("first");
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.open();
        Table t(&db, "Subject");
        t.open();
        QSignalSpy moved(&t, &DataSet::afterScroll);
        t.insert();
        QCOMPARE(t.state(), DataSet::Insert);
        // Starting an insert counts as a move, since the current record is now the blank new one.
        QCOMPARE(moved.count(), 1);
        QVERIFY(t.fieldByName("Title").isNull());
        t.fieldByName("Title").setAsString("second");
        t.fieldByName("Parent").setAsInteger(0);
        t.post();
        QCOMPARE(t.state(), DataSet::Browse);
        // The store's key is in the field as soon as post returns, without a reload or a locate.
        const qint64 second = t.fieldByName("SubID").asInteger();
        QVERIFY(second > first);
        QCOMPARE(t.fieldByName("Title").asString(), QStringLiteral("second"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);

        // A cancelled insert writes nothing.
        t.insert();
        t.fieldByName("Title").setAsString("never");
        t.cancel();
        QCOMPARE(t.state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);

        // A deleted key is never handed out again.
        QVERIFY(t.locate("SubID", second));
        t.remove();
        t.insert();
        t.fieldByName("Title").setAsString("third");
        t.post();
        // The deleted record held the highest key, so taking the highest remaining key plus one
        // would hand it out again. With keys 1 and 2 and 2 deleted, the next must be 3 or more.
        QVERIFY(t.fieldByName("SubID").asInteger() > second);

        // Edit, then cancel restores; edit then post writes.
        t.edit();
        t.fieldByName("Title").setAsString("changed");
        t.cancel();
        QCOMPARE(t.fieldByName("Title").asString(), QStringLiteral("third"));
        t.edit();
        t.fieldByName("Title").setAsString("changed");
        t.post();
        QCOMPARE(
            fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {t.fieldByName("SubID").asInteger()}).toString(),
            QStringLiteral("changed"));
        // Writing outside edit or insert is refused.
        QVERIFY_THROWS_EXCEPTION(StoreError, t.fieldByName("Title").setAsString("x"));
        // Moving away from a pending edit posts it.
        t.edit();
        t.fieldByName("Title").setAsString("posted by moving");
        // The move itself does the saving: no post is called, and the count that follows finds the
        // new title stored.
        t.first();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE Title = 'posted by moving'").toInt(), 1);
    }

    // The beforeDelete handlers and the delete form one unit: a handler can clean up related rows
    // first, and if it throws, its own writes are undone along with the delete.
    void deleteRunsEventFirstAndRollsBackOnFailure()
    {
        Fixture fx;
        const qint64 a = fx.addBranch("a"), b = fx.addBranch("b");
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.open();
        Table t(&db, "Subject");
        t.open();
        QStringList seen;
        bool fail = false;
        connect(&t, &Table::beforeDelete, this, [&](Table *table) {
            // The record is still there while the event runs.
            seen << QStringLiteral("%1:%2").arg(table->fieldByName("Title").asString(),
                                                fx.scalar("SELECT COUNT(*) FROM Subject").toString());
            // This write goes through the same Database as the delete, which is what lets a
            // rollback take it back.
            db.exec("UPDATE Subject SET Title = 'touched' WHERE SubID = ?", {b});
            if (fail)
                throw StoreError("disk full");
        });
        QVERIFY(t.locate("SubID", a));
        fail = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, t.remove());
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
        // The handler had already written 'touched' when it threw; the old title shows that this
        // write was undone as well.
        QCOMPARE(fx.scalar("SELECT Title FROM Subject WHERE SubID = ?", {b}).toString(), QStringLiteral("b"));
        QCOMPARE(t.recordCount(), 2);
        fail = false;
        QVERIFY(t.locate("SubID", a));
        QSignalSpy moved(&t, &DataSet::afterScroll);
        t.remove();
        // The list is plain memory and keeps the failed run too, hence two equal entries. Both saw
        // two rows, so the record was still stored each time.
        QCOMPARE(seen, QStringList({"a:2", "a:2"}));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(t.recordCount(), 1);
        // The cursor moved on to b and shows the title the handler wrote, not the one stored when
        // the table was opened.
        QCOMPARE(t.fieldByName("Title").asString(), QStringLiteral("touched"));
        t.remove();
        QVERIFY(t.eof());
        // Removing the last record leaves the table as an empty filter does: at the end, with
        // recNo 0.
        QCOMPARE(t.recNo(), 0);
    }

    void blobs()
    {
        Fixture fx;
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.open();
        Table t(&db, "tbPic");
        t.open();
        // This table has one row from the start, so the edits below need no locate or insert.
        QCOMPARE(t.recordCount(), 1);
        QVERIFY(!t.blob("Login").isEmpty());
        QTemporaryFile file;
        QVERIFY(file.open());
        // The length is given because the data holds a zero byte: without it the array would stop
        // after the first 8 bytes.
        file.write(QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11));
        // Closing writes the bytes out before the file is opened again by name; the temporary file
        // itself stays until the object goes.
        file.close();
        t.edit();
        t.loadBlobFromFile("logo1", file.fileName());
        t.post();
        QCOMPARE(t.blob("Logo1"), QByteArray("\x89PNG\r\n\x1a\n\0\1\2", 11));
        t.edit();
        QVERIFY_THROWS_EXCEPTION(StoreError, t.loadBlobFromFile("Logo1", "/no/such/file"));
        // The failed load leaves the record in edit, so the edit has to be ended by hand. The
        // earlier picture is still there at its full 11 bytes.
        t.cancel();
        QCOMPARE(t.blob("Logo1").size(), 11);
    }

    void queryWithBoundValues()
    {
        Fixture fx;
        // The quote in the name would end an SQL string literal early, so the query finds this
        // user only if the value is bound.
        fx.addUser("o'brien", "x");
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.open();
        Query q(&db);
        q.addLine("Select UserID From Users");
        // The lines must be joined with something between them, or the table name would run into
        // Where.
        q.addLine("Where (UserName = ?)");
        q.addBindValue("o'brien");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.fieldByName("userid").asInteger(), 1);
        q.clearSql();
        q.setSql("Update Users Set Password = ? Where UserID = ?");
        q.setBindValues({"y", 1});
        // execSql returns the number of rows changed, here the one user.
        QCOMPARE(q.execSql(), 1);
        QCOMPARE(fx.scalar("SELECT Password FROM Users").toString(), QStringLiteral("y"));
        q.setSql("Select nonsense From Nowhere");
        QVERIFY_THROWS_EXCEPTION(StoreError, q.open());
        // A query that fails to open must not look active, or a caller could go on to read records
        // it does not have.
        QVERIFY(!q.isActive());
    }

    void openingFailures()
    {
        QTemporaryDir dir;
        // One Database object goes through all three failures, so a failed open must leave it fit
        // for another try.
        Database db;
        db.setDirectory(dir.filePath("Database"));
        QVERIFY_THROWS_EXCEPTION(StoreError, db.open());  // no folder
        QDir().mkpath(dir.filePath("Database"));
        QVERIFY_THROWS_EXCEPTION(StoreError, db.open());  // no file
        // SQLite by default creates a file that is missing, which would turn a wrong folder into a
        // new, empty knowledge base.
        QVERIFY(!QFile::exists(db.filePath()));           // and none was made
        QFile junk(db.filePath());
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // SQLite looks at a file's header only when it first reads from it, so the refusal has to
        // come from a read made during open.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY_THROWS_EXCEPTION(StoreError, db.open());  // not a database
        QVERIFY(!db.isOpen());
    }
};

QTEST_MAIN(TestTable)
#include "tst_table.moc"
