/*
 * Each scenario builds a StoreFixture, opens one or more Database objects on it, works through
 * Table cursors and reads the outcome back with fx.scalar, so that a value held only in a cursor
 * cannot pass for a stored one. Those that take their rows from addStoreRows run the same
 * assertions for each store. The editing scenarios use two Database objects on one fixture, and
 * the order of their calls decides which of them is late. The folding and LIKE tests need no
 * cursor: they send one text to two implementations and compare the answers, and are skipped when
 * no test server is set.
 */
#include "core/textfolding.h"
#include "store/database.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

// The table engine on both stores: the same cursors, the same answers, the same refusals; and
// the server's own pieces (its search folding, its LIKE) against their SQLite originals.
class TestStoreBoth : public QObject
{
    Q_OBJECT

    static void openOn(Database &db, StoreFixture &fx)
    {
        // The directory has to be set before open. It is given for the server rows too, and
        // cursors() checks with isServer that the row really runs on its own store.
        db.setDirectory(fx.folders().databaseDir());
        db.open();
    }

private slots:
    void cursors_data() { StoreFixture::addStoreRows(); }
    void cursors()
    {
        QAKB_STORE_FIXTURE(fx);
        // top2 is stored before top1 but has the higher ItemOrder, so an answer in key order would
        // show up as wrong.
        const qint64 top2 = fx.addBranch("top2", 0, 2);
        const qint64 top1 = fx.addBranch("top1", 0, 1);
        fx.addBranch("child", top1, 0);
        // A NULL parent needs plain SQL here. The stores differ on it by default: in ascending
        // order SQLite puts NULL first and PostgreSQL puts it last.
        fx.exec("INSERT INTO Subject (Title, Parent) VALUES ('empty parent', NULL)");
        for (int i = 0; i < 3; ++i)
            fx.addQuestion(top1, QStringLiteral("q%1").arg(i));
        Database db;
        openOn(db, fx);
        QCOMPARE(db.isServer(), fx.isServer());

        Table subjects(&db, "Subject");
        subjects.setIndexFieldNames("Parent;ItemOrder;SubID");
        subjects.open();
        QStringList titles;
        for (subjects.first(); !subjects.eof(); subjects.next())
            titles << subjects.fieldByName("title").asString();
        // NULL comes first, then parent 0 with orders 1 and 2, then the child, whose parent is
        // top1's positive key. The child's own ItemOrder of 0 does not lift it, because Parent is
        // compared first.
        QCOMPARE(titles, QStringList({"empty parent", "top1", "top2", "child"}));
        // Field names match in any case, here SubId and SUBID for the same column. PostgreSQL
        // folds unquoted names to lower case, so code that took names literally could work on one
        // store only.
        QVERIFY(subjects.locate("SubId", top2));
        QCOMPARE(subjects.fieldByName("SUBID").asInteger(), top2);

        Table questions(&db, "Main");
        questions.setFilter(QStringLiteral("P = %1").arg(top1));
        questions.open();
        QCOMPARE(questions.recordCount(), 3);
        QVERIFY(questions.locate("Q", "q1"));
        // recNo counts from 1 and valueAt from 0: q1 is record 2, while index 2 is the third
        // record, q2.
        QCOMPARE(questions.recNo(), 2);
        QCOMPARE(questions.valueAt(2, "Q").toString(), QStringLiteral("q2"));

        // Insert gets its key from the store; edit and delete reach the stored record.
        questions.insert();
        questions.fieldByName("P").setValue(top1);
        // Quotes, a backslash, LIKE wildcards and Persian text in one value: it must be stored as
        // data, with nothing in it read as SQL or as an escape.
        questions.fieldByName("Q").setValue(QStringLiteral("new «'\\%_» سؤال"));
        questions.post();
        // After post the cursor stands on the new record with its key filled in, so the edit and
        // the remove below need no locate.
        const qint64 added = questions.key();
        QVERIFY(added > 0);
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {added}).toString(), QStringLiteral("new «'\\%_» سؤال"));
        questions.edit();
        questions.fieldByName("Q").setValue(QStringLiteral("changed"));
        questions.post();
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {added}).toString(), QStringLiteral("changed"));
        questions.remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE ID = ?", {added}).toInt(), 0);
        QCOMPARE(questions.recordCount(), 3);

        // A picture is bytes in, the same bytes out, and a write that carries one is checked too.
        Table pictures(&db, "tbPic");
        pictures.open();
        // 7 shares no factor with 256, so i * 7 cut to a byte runs through all 256 values before
        // it repeats: index 37 gives 259, stored as 3. Zero bytes and bytes above 127 are
        // therefore included, which a column handled as text would cut short or change.
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        pictures.edit();
        pictures.fieldByName("Logo1").setValue(bytes);
        pictures.post();
        pictures.edit();
        pictures.fieldByName("TreeColor").setValue(QStringLiteral("clRed"));
        pictures.post();
        // The second post changed only TreeColor, so this also shows that saving another field
        // leaves the picture whole.
        QCOMPARE(pictures.blob("Logo1"), bytes);
    }

    void editorsAtTheSameTime_data() { StoreFixture::addStoreRows(); }
    void editorsAtTheSameTime()
    {
        QAKB_STORE_FIXTURE(fx);
        const qint64 b = fx.addBranch("b");
        const qint64 q = fx.addQuestion(b, "original", "answer");
        // Two Database objects stand for two programs, each with its own cursor on the one record.
        Database db1, db2;
        openOn(db1, fx);
        openOn(db2, fx);
        Table first(&db1, "Main"), second(&db2, "Main");
        first.open();
        second.open();
        // Both cursors enter edit before either posts. That makes second the late one: its edit
        // began from a record that first then changes.
        first.edit();
        second.edit();
        first.fieldByName("Q").setValue(QStringLiteral("first editor"));
        first.post();
        // The two editors change different fields, Q and A, and the save is still a conflict: the
        // check is on the record, not on the field typed into.
        second.fieldByName("A").setValue(QStringLiteral("typed by the second"));
        try {
            second.post();
            QFAIL("a save over another editor's change went through");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::Conflict);
            // The word looked for means loading: the message has to point the user to the way out
            // that the test takes next.
            QVERIFY(e.userText().contains(QStringLiteral("بارگذاری")));
        }
        // Nothing of the second save is stored; its typed text is still pending.
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {q}).toString(), QStringLiteral("first editor"));
        QCOMPARE(fx.scalar("SELECT A FROM Main WHERE ID = ?", {q}).toString(), QStringLiteral("answer"));
        // A refused post leaves the cursor in Edit. Falling back to Browse would drop what the
        // user typed before it could be merged.
        QCOMPARE(second.state(), DataSet::Edit);
        // Reload, keep the typed text, save knowingly.
        second.reloadKeepingEdits();
        // Q was not touched by second and takes the stored value, while A was typed and keeps the
        // typed one. The post that follows is accepted because the edit now starts from the stored
        // record.
        QCOMPARE(second.fieldByName("Q").asString(), QStringLiteral("first editor"));
        QCOMPARE(second.fieldByName("A").asString(), QStringLiteral("typed by the second"));
        second.post();
        QCOMPARE(fx.scalar("SELECT Q || '|' || A FROM Main WHERE ID = ?", {q}).toString(),
                 QStringLiteral("first editor|typed by the second"));

        // Deleted meanwhile: refused as before.
        first.refresh();
        // The edit begins while the record still exists. The refresh before it brings in second's
        // save, so the deletion is the one thing that can stop this post.
        first.edit();
        fx.exec("DELETE FROM Main WHERE ID = ?", {q});
        first.fieldByName("Q").setValue(QStringLiteral("lost?"));
        try {
            first.post();
            QFAIL("a save into a deleted record went through");
        } catch (const StoreError &e) {
            // Refused and not Conflict: no stored record is left to reload and merge with.
            QCOMPARE(e.kind(), StoreError::Kind::Refused);
        }
        // A count of 0 shows that the failed save did not bring the record back as a new one.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
    }

    void otherEditorsFollow_data() { StoreFixture::addStoreRows(); }
    void otherEditorsFollow()
    {
        QAKB_STORE_FIXTURE(fx);
        const qint64 b = fx.addBranch("b");
        Database writer, follower;
        openOn(writer, fx);
        openOn(follower, fx);
        // Following starts as the signal is connected: the SQLite store takes its first look then.
        QSignalSpy own(&writer, &Database::changedElsewhere);
        QSignalSpy changed(&follower, &Database::changedElsewhere);
        Table questions(&writer, "Main");
        questions.open();
        questions.insert();
        questions.fieldByName("P").setValue(b);
        questions.fieldByName("Q").setValue(QStringLiteral("new"));
        questions.post();
        // At least one signal is asked for, not exactly one, and the macro keeps the event loop
        // running while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 3000);
        // The writer's own commit does not come back to it. Settled by a change the follower
        // makes now: the writer learns of that one after any report of its own (in order among
        // the server's notifications; at a later look on SQLite), and reports it alone.
        {
            Transaction t(follower);
            // The question just inserted has P = b, so this statement really changes a row.
            follower.exec("UPDATE Main SET A = 'seen' WHERE P = ?", {b});
            t.commit();
        }
        QTRY_VERIFY_WITH_TIMEOUT(own.count() >= 1, 3000);
        QCOMPARE(own.count(), 1);
    }

    void busyWriteWaitsThenFails_data() { StoreFixture::addStoreRows(); }
    void busyWriteWaitsThenFails()
    {
        QAKB_STORE_FIXTURE(fx);
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "q");
        // The held write is on this record while the waiter edits the first one, so the wait is
        // for the right to write at all and not for a shared row.
        const qint64 other = fx.addQuestion(b, "other");
        Database holder, waiter;
        openOn(holder, fx);
        // The timeout is set before the database is opened.
        waiter.setBusyTimeout(300);
        openOn(waiter, fx);
        Table questions(&waiter, "Main");
        questions.open();
        {
            Transaction held(holder);
            holder.exec("UPDATE Main SET A = 'held' WHERE ID = ?", {other});
            QElapsedTimer timer;
            timer.start();
            // An opened table stands on its first record, here q, so no locate is needed.
            questions.edit();
            questions.fieldByName("Q").setValue(QStringLiteral("waits"));
            try {
                questions.post();
                QFAIL("a write went through while another held the knowledge base");
            } catch (const StoreError &e) {
                QCOMPARE(e.kind(), StoreError::Kind::Busy);
            }
            // The lower bound tells a real wait from an immediate failure. It is 50 ms under the
            // 300 ms timeout, to leave room for timer inaccuracy.
            QVERIFY(timer.elapsed() >= 250);
            held.commit();
        }
        questions.post();  // the pending record, once the other write has finished
        // The pending text survived the Busy failure, and the next line shows that the late save
        // did not undo the holder's write.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE Q = 'waits'").toInt(), 1);
        QCOMPARE(fx.scalar("SELECT A FROM Main WHERE ID = ?", {other}).toString(), QStringLiteral("held"));
    }

    void serverFoldingIsFoldForSearch()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP("no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)");
        StoreFixture fx(StoreFixture::Server);
        // Every character a rule touches, each alone and between letters, and texts around them.
        QStringList texts;
        QString all;
        // All 256 code points of the Arabic block, both ends included. Each gives two texts, since
        // a rule may treat a character between letters differently from one alone.
        for (char16_t c = 0x0600; c <= 0x06FF; ++c) {
            texts << QString(QChar(c)) << QStringLiteral("ب%1ت").arg(QChar(c));
            all += QChar(c);
        }
        // Typographic spaces, zero-width characters, direction marks and hyphens, 17 in all. They
        // are hard to see on screen, so a mismatch would be hard to spot by eye.
        for (char16_t c = 0x2000; c <= 0x2010; ++c)
            texts << QStringLiteral("a%1b").arg(QChar(c));
        texts << all
              << QStringLiteral("مسئلهٔ آیات ۱۲۳ و ٤٥٦ — كتاب‌ها، قرآنِ کریم")
              << QStringLiteral("ABC abc ÉCOLE Σσ 😀 ي\u200Cي ـــ") << QString();
        for (const QString &text : texts) {
            const QVariant folded = fx.scalar("SELECT qakb_fold(?)", {text});
            // toString turns a NULL answer into an empty string, so this comparison cannot tell
            // the two apart. NULL gets its own check after the loop.
            QCOMPARE(folded.toString(), foldForSearch(text));
        }
        QVERIFY(fx.scalar("SELECT qakb_fold(NULL) IS NULL").toBool());
    }

    // PostgreSQL's LIKE, as the server's searches write it, against SQLite's own.
    void serverLikeIsSqliteLike_data()
    {
        // There is no column for the expected answer: SQLite gives it when the row runs, so a new
        // row needs only a text and a pattern.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("A-Z fold") << "ABC xyz"
                                  << "%abc XYZ%";
        // SQLite's built-in LIKE ignores case for A to Z only, so É and é stay different. Lowering
        // the whole text on the server would wrongly match here.
        QTest::newRow("other cases do not") << "ÉCOLE Σ"
                                            << "%école σ%";
        QTest::newRow("other cases exact") << "ÉCOLE Σ"
                                           << "%ÉCOLE Σ%";
        QTest::newRow("backslash is a character") << "a\\b"
                                                  << "%\\b%";
        // SQLite reads this pattern as a, a backslash, one character, b, and finds it. PostgreSQL
        // takes a backslash as its escape by default and would look for a literal underscore.
        QTest::newRow("backslash before a wildcard") << "a\\xb"
                                                     << "%a\\_b%";
        // The reverse case: SQLite wants a real backslash and finds none, while an unconverted
        // pattern on PostgreSQL would match the literal percent sign.
        QTest::newRow("backslash does not escape") << "a%b"
                                                   << "%a\\%b%";
        QTest::newRow("underscore is one character") << "سلام"
                                                     << "%س_ام%";
        // The emoji is two UTF-16 units in a QString but one character to LIKE, so a single
        // underscore has to cover it.
        QTest::newRow("underscore and emoji") << "a😀b"
                                              << "a_b";
        QTest::newRow("percent anywhere") << "کتاب خوب"
                                          << "%ت%و%";
        QTest::newRow("quote") << "it's"
                               << "%'s";
        QTest::newRow("no match") << "abc"
                                  << "%abd%";
        QTest::newRow("empty pattern") << ""
                                       << "";
    }
    void serverLikeIsSqliteLike()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP("no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)");
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        StoreFixture lite(StoreFixture::SQLite);
        static StoreFixture *server = nullptr;  // one server database for the whole table
        if (!server)
            server = new StoreFixture(StoreFixture::Server);
        const bool expected = lite.scalar("SELECT ? LIKE ?", {text, pattern}).toBool();
        // Only the text passes through qakb_lower, so qakb_like must lower A to Z in the pattern
        // itself as well as deal with backslashes: "%abc XYZ%" could not match "abc xyz"
        // otherwise. The cast gives the placeholder a definite type.
        QCOMPARE(server->scalar("SELECT qakb_lower(CAST(? AS text)) LIKE qakb_like(?)", {text, pattern}).toBool(),
                 expected);
    }
};

QTEST_MAIN(TestStoreBoth)
#include "tst_storeboth.moc"
