/*
 * Holds the PostgreSQL store to the SQLite one: the same rows go into both, and SQLite's answers
 * are the expected ones for searches, copies and upgrades. Equal keys on both sides are what make
 * results comparable, so fill inserts in a fixed order and the tests check the keys before relying
 * on them. migrateAndPublish takes one knowledge base to a server and back to a file and compares
 * text dumps at each stop. editorsAtOnce runs on each store by itself: threads keep a private
 * record of what they saved, and the tables are compared with those records at the end. The tests
 * that need both stores are skipped without a test server.
 */
#include "data/branchscope.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "data/wordsearch.h"
#include "store/database.h"
#include "store/query.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/storefixture.h"
#include "tools/servercommands.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {
const char *const kNoServer = "no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)";

// Questions whose texts tell the searches' rules apart: the folded letters, marks, tatweel,
// ZWNJ, digits, case (A-Z and beyond), wildcards, backslash, quotes, emoji, NULL and empty.
const char16_t *const kTexts[][2] = {
    {u"نماز صبح چند رکعت است؟", u"دو رکعت"},
    {u"نمــاز ظهر", u"چهار ركعت"},
    {u"نَمازِ مغرب", nullptr},
    {u"كتاب يكي", u"آب و اب"},
    {u"کتاب یکی", u"مسئله و مسیله"},
    {u"خانۀ من و خانه‌ها", u"می‌روم و میروم"},
    {u"عدد ۴۵۶ و ٤٥٦ و 456", u""},
    {u"ABC def", u"Abc DEF"},
    {u"abc", u"École école ÉCOLE"},
    {u"Σοφία σοφία", u"a%b a_b a\\b"},
    {u"it's 😀 خنده", u"إيمان أمت ٱلله ة"},
    {u"", u"ـ"},
};

// Several words come in two or more spellings, such as ركعت and رکعت, or 456 in three sets of
// digits, to exercise both tolerant and exact matching. "%", "_" and "\" are special in a LIKE
// pattern: passed on as they are, "%" would match every text instead of those holding a percent
// sign.
const char16_t *const kSearches[] = {
    u"نماز",    u"نمــاز",   u"ركعت",     u"رکعت",      u"كتاب",
    u"یکی",     u"يكي",      u"آب",       u"اب",        u"مسئله",
    u"مسیله",   u"خانه",     u"خانۀ",     u"میروم",     u"می‌روم",
    u"456",     u"۴۵۶",      u"٤٥٦",      u"abc",       u"ABC",
    u"aBc+DEF", u"abc-def",  u"abc*نماز", u"كتاب×نماز", u"école",
    u"ÉCOLE",   u"σοφία",    u"Σοφία",    u"a%b",       u"a_b",
    u"a\\b",    u"\\",       u"%",        u"_",         u"ab",
    u"ن",       u"it's",     u"'",        u"😀",         u"a+",
    u"x*",      u"نماز-صبح", u"نماز ",    u" ",         u"ایمان",
    u"امت",     u"الله",     u"ه",        u"ت×ب-ک",     u"n_m",
    u"ن_ماز",
};

// The same branches and questions, with the same keys, in a fixture.
void fill(StoreFixture &fx, QVector<qint64> &branches)
{
    // The order of these calls decides the keys, so it has to be the same for both stores.
    // branches[0] is a root with two children, which makes it a useful search scope; branches[3]
    // is a root with none.
    const qint64 r1 = fx.addBranch(QStringLiteral("نماز و روزه"), 0, 0);
    const qint64 c1 = fx.addBranch(QStringLiteral("نمــاز ABC"), r1, 0);
    const qint64 c2 = fx.addBranch(QStringLiteral("كتاب abc%"), r1, 1);
    const qint64 r2 = fx.addBranch(QStringLiteral("خانۀ École"), 0, 1);
    branches = {r1, c1, c2, r2};
    int i = 0;
    for (const auto &t : kTexts) {
        const QString q = QString::fromUtf16(t[0]);
        const QString a = t[1] ? QString::fromUtf16(t[1]) : QString();
        // Deals the questions out in turn: with 12 texts and 4 branches, texts 0, 4 and 8 go to
        // the first branch, 1, 5 and 9 to the second, three to each.
        const qint64 key = fx.addQuestion(branches[i++ % branches.size()], q, a);
        // The answer went in as a QString, so the column is set to NULL explicitly where the table
        // means a missing answer and not an empty one.
        if (!t[1])
            fx.exec(QStringLiteral("UPDATE Main SET A = NULL WHERE ID = ?"), {key});
    }
}

// Keeps the result's order, so comparing two of these lists compares the order of the hits and not
// just the set.
QVector<qint64> keysOf(Query &q)
{
    QVector<qint64> keys;
    for (int row = 0; row < q.recordCount(); ++row)
        keys << q.keyAt(row);
    return keys;
}

// Follows the title search to its end: search finds the first hit, and nextHit goes on from there
// until it returns nothing. The position lives in q, so the query must not be used for anything
// else during the loop.
QVector<qint64> titleHits(Query &q, const QString &text)
{
    QVector<qint64> hits;
    for (std::optional<qint64> hit = TitleSearch::search(q, text); hit; hit = TitleSearch::nextHit(q))
        hits << *hit;
    return hits;
}
}

class TestStoreBothData : public QObject
{
    Q_OBJECT

private slots:
    // Every search on both stores over the same data: the same hits, in the same order.
    void sameHitsOnBothStores()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP(kNoServer);
        StoreFixture lite(StoreFixture::SQLite), server(StoreFixture::Server);
        QVector<qint64> liteBranches, serverBranches;
        fill(lite, liteBranches);
        fill(server, serverBranches);
        // The branch keys of the SQLite side are used for both stores from here on, as search
        // scope and in the writes below. If they differed, the later comparisons would mean
        // nothing.
        QCOMPARE(serverBranches, liteBranches);
        Query liteQuery(&lite.db()), serverQuery(&server.db());
        // Each text is searched in 16 settings: 2 letter rules, 4 columns, and the whole base or
        // one branch. SQLite answers once for each, and the server twice, through its index and by
        // a scan, so an index that finds too much or too little shows against both.
        auto compareAll = [&](const char *when) {
            int searches = 0, nonEmpty = 0;
            for (const char16_t *s : kSearches) {
                const QString text = QString::fromUtf16(s);
                for (Letters letters : {Letters::Tolerant, Letters::Exact}) {
                    for (int column = 0; column <= 3; ++column) {
                        for (const std::optional<qint64> &scope :
                             {std::optional<qint64>(), std::optional<qint64>(liteBranches[0])}) {
                            const int n = WordSearch::run(liteQuery, lite.db(), text, column, scope, nullptr,
                                                          WordSearch::Plan::Indexed, letters);
                            const QVector<qint64> expected = keysOf(liteQuery);
                            for (WordSearch::Plan plan : {WordSearch::Plan::Indexed, WordSearch::Plan::Scan}) {
                                const int got = WordSearch::run(serverQuery, server.db(), text, column, scope, nullptr,
                                                                plan, letters);
                                const QVector<qint64> keys = keysOf(serverQuery);
                                // The returned count is checked apart from the keys, as callers
                                // may use it without reading the rows.
                                if (got != n || keys != expected)
                                    QFAIL(qPrintable(
                                        QStringLiteral(
                                            "%1: search \"%2\" column %3 %4 scope %5 %6: %7 on the server, %8 on SQLite")
                                            .arg(QLatin1String(when), text)
                                            .arg(column)
                                            .arg(letters == Letters::Exact ? QStringLiteral("exact")
                                                                           : QStringLiteral("tolerant"))
                                            .arg(scope ? *scope : 0)
                                            .arg(plan == WordSearch::Plan::Scan ? QStringLiteral("scan")
                                                                                : QStringLiteral("indexed"))
                                            .arg(QString::fromLatin1(QTest::toString(keys)),
                                                 QString::fromLatin1(QTest::toString(expected)))));
                            }
                            // Counted once for each setting, not for each server plan: 51 texts in
                            // 16 settings make 816 searches, of which more than 204 must find
                            // something. Two stores that both found nothing would otherwise agree
                            // on everything.
                            ++searches;
                            nonEmpty += expected.isEmpty() ? 0 : 1;
                        }
                    }
                }
                QCOMPARE(titleHits(serverQuery, text), titleHits(liteQuery, text));
            }
            // The table is no table of misses.
            QVERIFY2(nonEmpty > searches / 4,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(QLatin1String(when)).arg(nonEmpty).arg(searches)));
        };
        compareAll("as made");
        // A failed check inside the lambda returns only from the lambda. Without this test the
        // function would go on and pile later failures on the first.
        if (QTest::currentTestFailed())
            return;

        // Every kind of write reaches the folded texts the server searches: a question and an
        // answer changed, a question moved, one deleted, one added, a key changed.
        const qint64 first = lite.scalar(QStringLiteral("SELECT MIN(ID) FROM Main")).toLongLong();
        QCOMPARE(server.scalar(QStringLiteral("SELECT MIN(ID) FROM Main")).toLongLong(), first);
        for (StoreFixture *fx : {&lite, &server}) {
            // These are plain SQL statements that go past the program's own table classes, so on
            // the server it is the trigger on Main that has to keep the folded texts in step.
            fx->exec(QStringLiteral("UPDATE Main SET Q = ? WHERE ID = ?"), {QStringLiteral("كتاب نمــاز تازه"), first});
            fx->exec(QStringLiteral("UPDATE Main SET A = ? WHERE ID = ?"), {QStringLiteral("ABC رکعت"), first + 1});
            fx->exec(QStringLiteral("UPDATE Main SET P = ? WHERE ID = ?"), {liteBranches[3], first + 2});
            fx->exec(QStringLiteral("DELETE FROM Main WHERE ID = ?"), {first + 3});
            fx->addQuestion(liteBranches[1], QStringLiteral("نماز يكي"), QStringLiteral("école و مسئله"));
            // With the first key 1, key 5 becomes 501. The folded text must follow to the new key,
            // or the server would report a hit under a key that no longer exists.
            fx->exec(QStringLiteral("UPDATE Main SET ID = ? WHERE ID = ?"), {first + 500, first + 4});
        }
        compareAll("after writes");
        if (QTest::currentTestFailed())
            return;

        // A server knowledge base made before the folded texts were kept: opening it makes them.
        server.exec(QStringLiteral("DROP TRIGGER main_search ON Main"));
        // The trigger has to be dropped first: PostgreSQL refuses to drop a function that a
        // trigger still uses.
        server.exec(QStringLiteral("DROP FUNCTION qakb_main_search()"));
        server.exec(QStringLiteral("DROP TABLE MainSearch"));
        server.exec(
            QStringLiteral("CREATE INDEX MainQFolded ON Main USING gin (qakb_lower(qakb_fold(Q)) gin_trgm_ops)"));
        server.exec(
            QStringLiteral("CREATE INDEX MainAFolded ON Main USING gin (qakb_lower(qakb_fold(A)) gin_trgm_ops)"));
        // An upgrade that fails halfway leaves the old layout whole, and the next opening
        // makes it (a function of the same name stands in the way the first time).
        server.exec(QStringLiteral(
            "CREATE FUNCTION qakb_main_search() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$"));
        // The query runs on this connection, so it is closed before the connection is. The upgrade
        // takes place only in open(), which is why the database is closed and opened again.
        serverQuery.close();
        server.db().close();
        QVERIFY_THROWS_EXCEPTION(StoreError, server.db().open());
        // A failed upgrade must not leave a connection on which the caller could work with half a
        // layout.
        QVERIFY(!server.db().isOpen());
        {
            // Looks at the server through a plain Qt connection of its own name, because opening
            // it through Database would start the upgrade again and disturb what is to be seen.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("upgrade-check"));
            raw.setConnectOptions(server.server());
            QVERIFY2(raw.open(), qPrintable(raw.lastError().text()));
            QSqlQuery q(raw);
            // to_regclass gives NULL for a table that does not exist. The names are in lower case
            // because PostgreSQL folds unquoted names that way. No new table and both old indexes
            // together show that the failed upgrade was rolled back.
            QVERIFY(q.exec(QStringLiteral("SELECT to_regclass('mainsearch') IS NULL, (SELECT COUNT(*) FROM pg_indexes "
                                          "WHERE indexname IN ('mainqfolded', 'mainafolded'))")));
            QVERIFY(q.next());
            QVERIFY(q.value(0).toBool());
            QCOMPARE(q.value(1).toInt(), 2);
            // Takes the obstacle away, so that the next open() can finish the upgrade.
            QVERIFY(q.exec(QStringLiteral("DROP FUNCTION qakb_main_search()")));
            // Qt wants no query or connection object left when removeDatabase is called. The query
            // is emptied here, and raw ends with the block.
            q = QSqlQuery();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("upgrade-check"));
        server.db().open();
        QCOMPARE(server
                     .scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM pg_indexes WHERE indexname IN ('mainqfolded', 'mainafolded')"))
                     .toInt(),
                 0);
        // No row has been written since the upgrade, so these hits depend on the upgrade having
        // filled the folded texts from the rows already in Main.
        compareAll("after the upgrade");
        if (QTest::currentTestFailed())
            return;
        // One more write shows that the upgrade also put the trigger back, which the comparison
        // before it could not tell.
        for (StoreFixture *fx : {&lite, &server})
            fx->exec(QStringLiteral("UPDATE Main SET Q = ? WHERE ID = ?"), {QStringLiteral("خانۀ abc"), first});
        compareAll("after the upgrade and a write");
    }

    // SQLite to an empty server and back to the readers' file: every record, key and account
    // hash the same, the same hits; a copy that fails leaves nothing, and both run again.
    void migrateAndPublish()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP(kNoServer);
        StoreFixture lite(StoreFixture::SQLite);
        QVector<qint64> branches;
        fill(lite, branches);
        // Nobody signs in with this account; its hash only has to arrive letter for letter.
        lite.exec(
            "INSERT INTO Users (UserName, Password, PassHash) VALUES ('ali', '', 'pbkdf2-sha256$50000$c2FsdA==$aGFzaA==')");
        lite.exec("DELETE FROM Main WHERE ID = 3");  // keys with a gap stay as they are
        const QString target = lite.emptyServerDatabase();

        // A record the server refuses (a branch key that is text) stops the copy: nothing is left.
        lite.exec("UPDATE Main SET P = 'x' WHERE ID = 4");
        QVERIFY_THROWS_EXCEPTION(StoreError, migrateToServer(lite.db(), target, QString(), {}));
        // The branch need not be the one the question had before: the rows to compare with are
        // read from this database later, after the change.
        lite.exec("UPDATE Main SET P = ? WHERE ID = 4", {branches[0]});
        qint64 lastDone = -1, lastTotal = 0;
        // Uses the same target as the failed copy. As a database that already holds a copy is
        // refused, this call succeeds only if the failure left nothing behind.
        migrateToServer(lite.db(), target, QString(), [&](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
        });
        QVERIFY(lastTotal > 0);
        // The last progress report must reach the total, or a progress bar would stop short of its
        // end.
        QCOMPARE(lastDone, lastTotal);
        // A second copy into a database that holds one is refused.
        QVERIFY_THROWS_EXCEPTION(StoreError, migrateToServer(lite.db(), target, QString(), {}));

        Database server;
        server.setServer(target);
        server.open();
        // Each row becomes one text. Joining NULL gives NULL, so COALESCE keeps the other columns
        // of such a row visible; '~' for a missing answer tells it from an empty one. The ORDER BY
        // makes lists from two stores comparable line by line.
        const char *const dump[] = {
            "SELECT SubID || ':' || Title || ':' || COALESCE(Parent, -1) || ':' || COALESCE(ItemOrder, -1) FROM Subject ORDER BY SubID",
            "SELECT ID || ':' || P || ':' || COALESCE(Q, '') || ':' || COALESCE(A, '~') || ':' || COALESCE(Q2, '') FROM Main ORDER BY ID",
            "SELECT UserID || ':' || UserName || ':' || PassHash FROM Users ORDER BY UserID",
            "SELECT ID || ':' || COALESCE(TreeColor, '') || ':' || COALESCE(MainColor, '') FROM tbPic ORDER BY ID",
        };
        auto rows = [&](Database &db) {
            QStringList out;
            for (const char *sql : dump) {
                QSqlQuery q = db.exec(QString::fromUtf8(sql));
                while (q.next())
                    out << q.value(0).toString();
            }
            // Pictures are binary and do not fit the text queries, so Login is compared by a hash
            // of its bytes and Logo1 by its size alone.
            QSqlQuery pic = db.exec("SELECT Login, Logo1 FROM tbPic ORDER BY ID");
            while (pic.next())
                out << QString::number(qHash(pic.value(0).toByteArray()))
                        + QString::number(pic.value(1).toByteArray().size());
            return out;
        };
        const QStringList original = rows(lite.db());
        QCOMPARE(rows(server), original);
        // A new record on the server gets a key past the copied ones.
        Table questions(&server, "Main");
        questions.open();
        questions.insert();
        questions.fieldByName("P").setValue(branches[1]);
        questions.fieldByName("Q").setValue(QStringLiteral("added on the server"));
        questions.post();
        // Rows copied with their keys do not move a PostgreSQL sequence forward. If the copy left
        // it at its start, this insert would be given a key that is already taken.
        QVERIFY(questions.key() > lite.scalar("SELECT MAX(ID) FROM Main").toLongLong());

        // Publish: the readers' file is the server's content, with a working word index.
        QTemporaryDir out;
        // The last argument asks for the accounts to be included; the second publication below
        // leaves it out and expects them gone.
        publishKnowledgeBase(server, out.path(), lite.folders().filesDir(), {}, true);
        {
            Database published;
            published.setServer(QString());
            published.setDirectory(AppFolders(out.path()).databaseDir());
            published.open();
            // Compared with the server and not with the original, since the server now holds one
            // question more.
            QCOMPARE(rows(published), rows(server));
            Query a(&published), b(&server);
            for (const char16_t *s : kSearches) {
                // Running the searches proves more than equal rows do: the word index is not in
                // the dump, and a missing or stale one would show only here.
                QCOMPARE(WordSearch::run(a, published, QString::fromUtf16(s), 2, std::nullopt),
                         WordSearch::run(b, server, QString::fromUtf16(s), 2, std::nullopt));
                QCOMPARE(keysOf(a), keysOf(b));
            }
        }
        QVERIFY(QFileInfo::exists(AppFolders(out.path()).fontIni()));
        // Again after a change: replaced whole, and without accounts unless they are asked for.
        server.exec("DELETE FROM Main WHERE Q = 'added on the server'");
        publishKnowledgeBase(server, out.path(), QString(), {});
        QStringList withoutAccounts = original;
        // An account's row in the dump reads like "1:ali:" and its hash, so ":ali:" picks it out.
        // The size check after it makes sure something was removed; otherwise the comparison could
        // pass with the accounts still in the file.
        withoutAccounts.removeIf([](const QString &row) { return row.contains(QLatin1String(":ali:")); });
        QVERIFY(withoutAccounts.size() < original.size());
        {
            Database published;
            published.setServer(QString());
            published.setDirectory(AppFolders(out.path()).databaseDir());
            published.open();
            QCOMPARE(rows(published), withoutAccounts);
        }
        QTemporaryDir copy;
        // Publishes straight from SQLite, with no server between, and must give the same rows.
        publishKnowledgeBase(lite.db(), copy.path(), lite.folders().filesDir(), {}, true);
        Database copied;
        copied.setServer(QString());
        copied.setDirectory(AppFolders(copy.path()).databaseDir());
        copied.open();
        QCOMPARE(rows(copied), original);
    }

    // Several editors, each on a connection of its own, change one knowledge base at once; one
    // of them also adds and deletes branches the others write into.
    void editorsAtOnce_data() { StoreFixture::addStoreRows(); }
    void editorsAtOnce()
    {
        QAKB_STORE_FIXTURE(fx);
        constexpr int kEditors = 4;
        constexpr int kChanges = 1000;
        QVector<qint64> fixed;
        // These three are never deleted: a branch is removed only while the list is longer than
        // this one, and always from its end. So an editor can pick a branch at any time.
        for (int i = 0; i < 3; ++i)
            fixed << fx.addBranch(QStringLiteral("fixed %1").arg(i));
        // Guards deletedBranches, liveBranches and failures, which the threads share.
        QMutex mutex;
        QSet<qint64> deletedBranches;
        QVector<qint64> liveBranches = fixed;
        struct Expected
        {
            QString text;
            qint64 branch;
        };
        // One map for each editor, sized before the threads start so that none of them moves. A
        // thread touches only its own map, without the mutex, and the test reads them after all
        // threads have ended.
        QVector<QHash<qint64, Expected>> expected(kEditors);
        QStringList failures;
        const QString dir = fx.folders().databaseDir();

        // The body of one thread. The TDM is made in here because a Qt database connection may be
        // used only in the thread that created it. The outer try is needed because an exception
        // leaving a thread's function would end the whole program.
        auto editor = [&](int me) {
            try {
                TDM dm;
                dm.openKnowledgeBase(dir, QString());
                dm.openTables();
                // A fixed seed for each editor gives it the same stream of random numbers in each
                // run; how the threads interleave still varies.
                QRandomGenerator random(quint32(me + 1));
                QHash<qint64, Expected> &mine = expected[me];
                // The branch may be deleted as soon as the lock is released. That is intended, and
                // the reason why a refused insert or move is not a failure by itself.
                auto pickBranch = [&] {
                    QMutexLocker lock(&mutex);
                    return liveBranches[random.bounded(liveBranches.size())];
                };
                // Takes the mutex itself, and QMutex is not recursive, so it must be called
                // without holding it. The branch is looked up before the entry is removed, as the
                // entry is what names it.
                auto forget = [&](qint64 key) {
                    // Gone without this editor deleting it: only with a branch it was in.
                    QMutexLocker lock(&mutex);
                    if (!deletedBranches.contains(mine.value(key).branch))
                        failures
                            << QStringLiteral("editor %1: question %2 vanished from a live branch").arg(me).arg(key);
                    mine.remove(key);
                };
                for (int n = 0; n < kChanges; ++n) {
                    const int what = random.bounded(100);
                    const QString text = QStringLiteral("e%1 n%2").arg(me).arg(n);
                    // Only editor 0 changes branches, in about a tenth of its turns: 0 to 4 adds
                    // one, 5 to 9 deletes one if any exists beyond the fixed three.
                    if (me == 0 && what < 10) {
                        // Branches come and go.
                        if (what < 5 || liveBranches.size() <= fixed.size()) {
                            dm.branches().refresh();
                            dm.branches().insert();
                            dm.branches().fieldByName("Title").setValue(text);
                            dm.branches().fieldByName("Parent").setValue(0);
                            dm.branches().postOrCancel();
                            QMutexLocker lock(&mutex);
                            // Listed only after it has been stored, so no other editor can pick a
                            // branch that is not in the table yet.
                            liveBranches << dm.branches().key();
                        } else {
                            qint64 victim;
                            {
                                QMutexLocker lock(&mutex);
                                // Marked as deleted before the row goes. In the other order, an
                                // editor could lose a question or have an insert refused while the
                                // branch still counted as live, and would report a failure that is
                                // none.
                                victim = liveBranches.takeLast();
                                deletedBranches.insert(victim);
                            }
                            dm.branches().refresh();
                            // No other editor deletes branches, so one that cannot be found is an
                            // error; the exception ends this editor and is recorded.
                            if (!dm.branches().locate("SubID", victim))
                                throw StoreError(QStringLiteral("branch %1 not found").arg(victim));
                            dm.branches().remove();
                        }
                        continue;
                    }
                    // Of 100 draws, 0 to 39 insert, 40 to 74 change the text, 75 to 89 move the
                    // question and 90 to 99 delete it. An editor with no questions inserts
                    // whatever the draw.
                    if (mine.isEmpty() || what < 40) {
                        const qint64 branch = pickBranch();
                        dm.questions().setFilter(QStringLiteral("P = %1").arg(branch));
                        dm.questions().insert();
                        dm.questions().fieldByName("P").setValue(branch);
                        dm.questions().fieldByName("Q").setValue(text);
                        try {
                            dm.questions().postOrCancel();
                            // Recorded only once the post has returned, so the map holds what was
                            // stored and not what was tried.
                            mine.insert(dm.questions().key(), {text, branch});
                        } catch (const StoreError &e) {
                            QMutexLocker lock(&mutex);
                            // The one acceptable error is a refusal because the branch has been
                            // deleted. A refusal for a live branch, or another kind of error such
                            // as a lock, counts as a failure.
                            if (e.kind() != StoreError::Kind::Refused || !deletedBranches.contains(branch))
                                failures << QStringLiteral("editor %1 insert: %2").arg(me).arg(e.text());
                        }
                        continue;
                    }
                    const qint64 key = mine.keys().at(random.bounded(mine.size()));
                    dm.questions().setFilter(QStringLiteral("P = %1").arg(mine[key].branch));
                    // Only this editor changes its questions, so each must be in the branch where
                    // it last put it. If it is not there, it can only have gone with that branch,
                    // and forget checks just that.
                    if (!dm.questions().locate("ID", key)) {
                        forget(key);
                        continue;
                    }
                    try {
                        if (what < 75) {
                            dm.questions().edit();
                            dm.questions().fieldByName("Q").setValue(text);
                            dm.questions().postOrCancel();
                            mine[key].text = text;
                        } else if (what < 90) {
                            const qint64 branch = pickBranch();
                            dm.questions().edit();
                            dm.questions().fieldByName("P").setValue(branch);
                            dm.questions().postOrCancel();
                            mine[key].branch = branch;
                        } else {
                            dm.questions().remove();
                            mine.remove(key);
                        }
                    } catch (const StoreError &e) {
                        // The question's branch, or the one it was moved to, was deleted meanwhile.
                        if (e.kind() != StoreError::Kind::Refused) {
                            QMutexLocker lock(&mutex);
                            failures << QStringLiteral("editor %1 change: %2").arg(me).arg(e.text());
                        } else if (!dm.database().exec("SELECT 1 FROM Main WHERE ID = ?", {key}).next()) {
                            // A refused move can leave the question where it was, because only the
                            // target branch is gone; the map then rightly keeps the old branch.
                            // The entry is dropped only when the row itself no longer exists.
                            forget(key);
                        }
                    }
                }
            } catch (const std::exception &e) {
                QMutexLocker lock(&mutex);
                failures << QStringLiteral("editor %1 stopped: %2").arg(me).arg(QString::fromLocal8Bit(e.what()));
            }
        };
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kEditors; ++i)
            threads.emplace_back(QThread::create(editor, i));
        for (auto &t : threads)
            t->start();
        // Waiting for all the threads comes before reading what they shared, which from here on is
        // done without the mutex.
        for (auto &t : threads)
            QVERIFY(t->wait(600000));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.mid(0, 10).join(QLatin1Char('\n'))));

        // Nothing lost or duplicated: what each editor last saved is stored, once, where it put it,
        // unless a branch it was in has been deleted.
        QHash<qint64, QPair<QString, qint64>> stored;
        QSqlQuery rows = fx.db().exec("SELECT ID, Q, P FROM Main");
        while (rows.next())
            stored.insert(rows.value(0).toLongLong(), {rows.value(1).toString(), rows.value(2).toLongLong()});
        int lost = 0;
        int expectedCount = 0;
        for (const auto &mine : expected) {
            for (auto it = mine.constBegin(); it != mine.constEnd(); ++it) {
                if (!stored.contains(it.key())) {
                    // An editor learns that a branch took a question with it only when it next
                    // picks that question, so such entries can remain in its map. They count as
                    // lost only if the branch was never deleted.
                    lost += deletedBranches.contains(it->branch) ? 0 : 1;
                    continue;
                }
                ++expectedCount;
                const auto &row = stored.value(it.key());
                if (row.first != it->text || row.second != it->branch)
                    ++lost;
            }
        }
        QCOMPARE(lost, 0);
        // Looks the other way: a stored row that no editor expects, such as a deleted question
        // that came back, makes this count too high.
        QCOMPARE(stored.size(), expectedCount);
        // A text like "e2 n17" names one editor and one turn and is never used twice, so two rows
        // with the same text would mean that one save was stored double.
        QCOMPARE(fx.scalar("SELECT COUNT(DISTINCT Q) FROM Main").toInt(), stored.size());
        // The tree is whole: every question in a branch, every branch under one, no cycle.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE P NOT IN (SELECT SubID FROM Subject)").toInt(), 0);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE COALESCE(Parent, 0) <> 0 "
                           "AND Parent NOT IN (SELECT SubID FROM Subject)")
                     .toInt(),
                 0);
        // Shows that the run did what it was meant to: more than 400 questions remain and at least
        // one branch was deleted. Without that, the checks above could pass on nearly empty
        // tables.
        QVERIFY(stored.size() > kEditors * 100);
        QVERIFY(!deletedBranches.isEmpty());
    }
};

QTEST_MAIN(TestStoreBothData)
#include "tst_storebothdata.moc"
