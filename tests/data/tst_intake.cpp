/*
 * Puts altered knowledge base files through the admin tool's restore and publish, and through
 * Database's opening of an older file, and checks that only rows cross over. Each test fills a
 * Fixture with the same small content, changes a file with plain SQL or raw bytes, runs one
 * operation and compares the state before and after. An export as text shows whether the content
 * is equal, while a hash of the file's bytes shows whether anything was written at all. The
 * reference values must be taken before the operation under test, since it may replace the file
 * they describe.
 */
#include "support/adminrun.h"
#include "support/fixture.h"
#include "store/contentcheck.h"
#include "store/database.h"
#include "store/searchfolding.h"
#include "store/storeerror.h"
#include "core/passworddigest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A knowledge base file from elsewhere (a copy to restore, a folder to publish, an older file)
// brings rows, never schema objects: what it holds is checked, and anything wrong leaves the
// knowledge base exactly as it was.
class TestIntake : public QObject
{
    Q_OBJECT

    static void fill(Fixture &kb)
    {
        // The second branch needs the key of the first as its parent, so the order matters. Later
        // checks count on exactly this content: two questions, the text of the first one, and a
        // single account whose hash is made from "secret".
        const qint64 top = kb.addBranch(QStringLiteral("فقه"));
        const qint64 sub = kb.addBranch(QStringLiteral("نماز"), top);
        kb.addQuestion(top, QStringLiteral("سوال یک"), QStringLiteral("پاسخ یک"));
        kb.addQuestion(sub, QStringLiteral("سوال دو"), QStringLiteral("پاسخ دو"));
        kb.addUser(QStringLiteral("admin"), QString(), PasswordHash::make(QStringLiteral("secret")));
    }
    // Accounts are part of the export, so a change in Users shows up in a comparison too. A failed
    // export returns its error under a prefix instead of an empty text, which makes the cause
    // visible in the failed comparison.
    static QString contents(const QString &dir)
    {
        const AdminRun r = runAdmin({"export", "--with-accounts"}, dir);
        return r.status == 0 ? r.out : QStringLiteral("export failed: ") + r.err;
    }
    // Sorted by name, because restoreCanBeUndone takes the last entry as the copy just made.
    static QStringList copies(const Fixture &kb)
    {
        return QDir(kb.folders().databaseDir() + "/Backups").entryList({"*.sqlite"}, QDir::Files, QDir::Name);
    }
    // The bytes of the knowledge base and its journal.
    static QByteArray fileState(const Fixture &kb)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // In SQLite's write-ahead mode a committed change can still be in the -wal file only, so
        // hashing the main file alone could miss a write. A file that cannot be opened adds
        // nothing but its suffix.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile f(kb.folders().databaseFile() + suffix);
            if (f.open(QIODevice::ReadOnly))
                hash.addData(f.readAll());
            hash.addData(suffix.toLatin1());
        }
        return hash.result().toHex();
    }
    // Runs statements straight on a knowledge base file, as someone with their own tools would.
    static void tamper(const QString &path, const QStringList &statements)
    {
        {
            // The inner block destroys the query and the connection object before removeDatabase,
            // which Qt requires: a connection still in use cannot be removed cleanly.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            raw.setDatabaseName(path);
            QVERIFY(raw.open());
            registerSearchFolding(raw);
            QSqlQuery q(raw);
            for (const QString &sql : statements)
                QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    }
    // Reads the first column of the first row straight from a file, without Database, so that
    // opening it cannot upgrade or repair what is being looked at. A failed query or an empty
    // result gives an empty text.
    static QString scalarOf(const QString &path, const QString &sql)
    {
        QString value;
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
            raw.setDatabaseName(path);
            raw.open();
            QSqlQuery q(raw);
            if (q.exec(sql) && q.next())
                value = q.value(0).toString();
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return value;
    }

private slots:
    // Each row holds the statements to run on the copy and a part of the error expected. An entry
    // that begins with "!" is no SQL but picks one of the two byte-level changes in hostileCopies,
    // and must come first in its list.
    void hostileCopies_data()
    {
        QTest::addColumn<QStringList>("tampering");
        QTest::addColumn<QString>("refusal");  // empty: restored, with its rows only

        // SQLite refuses to drop a column that a trigger or view still uses, and renaming a table
        // rewrites the references to it. These objects therefore go before the statements that
        // alter Main.
        const QStringList noIndex{"DROP TRIGGER MainTextInsert",
                                  "DROP TRIGGER MainTextDelete",
                                  "DROP TRIGGER MainQTextUpdate",
                                  "DROP TRIGGER MainATextUpdate",
                                  "DROP TABLE QText",
                                  "DROP TABLE AText",
                                  "DROP VIEW MainFolded"};
        // All four table names are present, so a check of names alone would accept this file; the
        // columns have to be compared.
        QTest::newRow("the four names, other columns")
            << QStringList{"DROP TABLE Subject",    "DROP TABLE Main",         "DROP TABLE tbPic",
                           "DROP TABLE Users",      "CREATE TABLE Subject(a)", "CREATE TABLE Main(b)",
                           "CREATE TABLE tbPic(c)", "CREATE TABLE Users(d)"}
            << "the column SubID is missing";
        QTest::newRow("a column missing")
            << noIndex + QStringList{"ALTER TABLE Main DROP COLUMN A"} << "Main: the column A is missing";
        // The view returns the same columns and rows as the table did, so only the kind of object
        // gives it away.
        QTest::newRow("Main is a view") << noIndex
                + QStringList{"ALTER TABLE Main RENAME TO RealMain", "CREATE VIEW Main AS SELECT * FROM RealMain"}
                                        << "Main: it is a view, not a table";
        QTest::newRow("a question in no branch")
            << QStringList{"INSERT INTO Main (P, Q) VALUES (999, 'lost')"} << "its branch 999 does not exist";
        // Gives the top branch the highest key as its parent. With keys 1 and 2, where 2 lies
        // below 1, the parent of 1 becomes 2, and neither leads to the top any more.
        QTest::newRow("branches below each other")
            << QStringList{"UPDATE Subject SET Parent = (SELECT MAX(SubID) FROM Subject) WHERE Parent = 0"}
            << "the branches' parents form a cycle";
        // A key 1 becomes 'x1', which SQLite keeps as text even in an integer column, since it
        // cannot be converted.
        QTest::newRow("a branch key as text")
            << QStringList{"UPDATE Main SET P = 'x' || P"} << "P is not the key of a branch";
        QTest::newRow("a colour that is no colour")
            << QStringList{"UPDATE tbPic SET TreeColor = 'red'"} << "is not a colour text";
        QTest::newRow("no picture record") << QStringList{"DELETE FROM tbPic"} << "0 picture records";
        QTest::newRow("a newer version") << QStringList{"PRAGMA user_version = 99"} << "newer version";
        QTest::newRow("a damaged page") << QStringList{"!damage"} << "damaged";
        QTest::newRow("not a database") << QStringList{"!junk"} << "not a SQLite file";

        QTest::newRow("tables of its own")
            << QStringList{"CREATE TABLE Extra(x)", "INSERT INTO Extra VALUES (1)"} << "";
        // The trigger that overwrote every question at the next account added.
        QTest::newRow("triggers and views of its own")
            << QStringList{"CREATE TRIGGER Evil AFTER INSERT ON Users BEGIN UPDATE Main SET Q = 'PWNED'; END",
                           "CREATE VIEW Peek AS SELECT UserName, PassHash FROM Users",
                           "CREATE INDEX Slow ON Main (Q, A)"}
            << "";
        // The name is that of a built-in trigger and only the body differs, so comparing names
        // would not notice it. The update of Q further down would fire it.
        QTest::newRow("a built-in trigger replaced")
            << QStringList{"DROP TRIGGER MainQTextUpdate",
                           "CREATE TRIGGER MainQTextUpdate AFTER UPDATE OF ID, Q ON Main BEGIN UPDATE Subject SET "
                           "Title = 'PWNED'; END"}
            << "";
        // Without PassHash the account can still come over, but with no hash; hostileCopies
        // expects that through hadPassHash.
        QTest::newRow("an older version")
            << noIndex + QStringList{"ALTER TABLE Users DROP COLUMN PassHash", "PRAGMA user_version = 1"} << "";
    }
    void hostileCopies()
    {
        QFETCH(QStringList, tampering);
        QFETCH(QString, refusal);
        Fixture kb;
        fill(kb);
        const QString copy = kb.dir() + "/copy.sqlite";
        QCOMPARE(runAdmin({"backup", "-o", copy}, kb.dir()).status, 0);
        // Taken while the knowledge base and the copy still hold the same rows, so this is what a
        // successful restore has to bring back.
        const QString copied = contents(kb.dir());
        if (tampering.first() == QLatin1String("!damage")) {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Makes sure that bytes 4096 to 8191 lie inside the file, so that the write replaces a
            // page and does not extend the file. The first page stays whole, and the file still
            // looks like SQLite from its header.
            QVERIFY(f.size() > 4 * 4096);
            // The second page, a table's: its header and cells overwritten.
            f.seek(4096);
            f.write(QByteArray(4096, '\x5a'));
        } else if (tampering.first() == QLatin1String("!junk")) {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        } else {
            tamper(copy, tampering);
        }
        // A version that is too new is refused with a message of its own, without the general
        // sentence the other refusals carry.
        const bool newerVersion = refusal == QLatin1String("newer version");
        const bool hadPassHash = !tampering.contains(QStringLiteral("ALTER TABLE Users DROP COLUMN PassHash"));

        // The knowledge base now differs from the copy, so that a restore shows.
        kb.exec("UPDATE Subject SET Title = 'changed since'");
        // The export comes before the hash, and after a refusal the hash is compared before the
        // next export. Only the restore lies between the two hashes, so a difference can come from
        // nothing else.
        const QString before = contents(kb.dir());
        const QByteArray state = fileState(kb);
        const QStringList kept = copies(kb);

        const AdminRun r = runAdmin({"restore", copy}, kb.dir());
        if (!refusal.isEmpty()) {
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
            QVERIFY2(r.err.contains("is not a knowledge base of questions and answers") || newerVersion,
                     qPrintable(r.err));
            // Byte for byte as it was, and no copy of it made either.
            QCOMPARE(fileState(kb), state);
            QCOMPARE(copies(kb), kept);
            QCOMPARE(contents(kb.dir()), before);
            // What follows applies only to copies that are accepted.
            return;
        }
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(copies(kb).size(), kept.size() + 1);  // the state replaced, kept
        // Only the copy's rows came, into the program's own schema and nothing else.
        if (hadPassHash)
            QCOMPARE(contents(kb.dir()), copied);
        {
            // The block ends the life of this Database before the tool opens the same file again
            // below.
            Database db;
            db.setDirectory(kb.folders().databaseDir());
            db.open();
            QCOMPARE(db.schemaVersion(), int(Database::SchemaVersion));
            const auto foreign = ContentCheck::schemaObjects(db);
            QVERIFY2(foreign.isEmpty(), qPrintable(foreign.value(0).line()));
            // A write afterwards runs only the program's own triggers.
            Transaction t(db);
            // The insert would fire the Evil trigger and the update the replaced MainQTextUpdate,
            // had either come along with the rows. Both would leave 'PWNED' behind, in Q or in
            // Title.
            db.exec("INSERT INTO Users (UserName, Password, PassHash) VALUES ('second', '', 'x')");
            db.exec("UPDATE Main SET Q = 'سوال تازه' WHERE Q = 'سوال یک'");
            t.commit();
        }
        QCOMPARE(kb.scalar("SELECT COUNT(*) FROM Main WHERE Q = 'PWNED'").toInt(), 0);
        QCOMPARE(kb.scalar("SELECT COUNT(*) FROM Subject WHERE Title = 'PWNED'").toInt(), 0);
        // The word exists only since the update above, so one hit proves that the search index
        // followed the write through the built-in trigger.
        const AdminRun found = runAdmin({"search", QStringLiteral("تازه"), "--count"}, kb.dir());
        QCOMPARE(found.out.trimmed(), QStringLiteral("1"));
        const AdminRun checked = runAdmin({"check"}, kb.dir());
        QVERIFY2(checked.status == 0, qPrintable(checked.out + checked.err));
        QVERIFY(canSignInWith(kb, hadPassHash));
    }

    // The kept copy of the state before a restore can itself be put back.
    void restoreCanBeUndone()
    {
        Fixture kb;
        fill(kb);
        const QString copy = kb.dir() + "/copy.sqlite";
        QCOMPARE(runAdmin({"backup", "-o", copy}, kb.dir()).status, 0);
        // Only the questions go; branches and the account stay, so the export taken next still has
        // content to compare.
        kb.exec("DELETE FROM Main");
        const QString emptied = contents(kb.dir());
        const AdminRun restored = runAdmin({"restore", copy}, kb.dir());
        QVERIFY2(restored.status == 0, qPrintable(restored.err));
        QCOMPARE(kb.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        // The first backup was written outside this folder with -o, so what lies here comes from
        // the restore, as the ending checked below confirms.
        const QString kept = kb.folders().databaseDir() + "/Backups/" + copies(kb).last();
        QVERIFY(kept.endsWith("_restore.sqlite"));
        QCOMPARE(runAdmin({"restore", kept}, kb.dir()).status, 0);
        QCOMPARE(contents(kb.dir()), emptied);
    }

    // publish --from DIR: what readers receive is the rows, without accounts unless asked for.
    void publishBringsRowsWithoutAccounts()
    {
        Fixture kb;
        fill(kb);
        // A knowledge base that an older build let a foreign trigger into.
        kb.exec("CREATE TRIGGER Evil AFTER INSERT ON Users BEGIN UPDATE Main SET Q = 'PWNED'; END");
        QTemporaryDir out;
        const AdminRun r = runAdmin({"publish", "--from", kb.dir(), "--to", out.path()}, kb.dir());
        QVERIFY2(r.status == 0, qPrintable(r.err));
        const QString published = AppFolders(out.path()).databaseFile();
        QCOMPARE(scalarOf(published, "SELECT COUNT(*) FROM Users"), QStringLiteral("0"));
        QCOMPARE(scalarOf(published, "SELECT COUNT(*) FROM Main"), QStringLiteral("2"));
        QCOMPARE(scalarOf(published, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Evil'"), QStringLiteral("0"));
        // The mask keeps two bits and both must be set: mode 0644 passes, 0600 does not.
        QCOMPARE(QFileInfo(published).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::ReadOther | QFile::ReadGroup);
        QVERIFY(QFileInfo::exists(AppFolders(out.path()).fontIni()));

        // Publishes into the same folder again, so this also covers replacing a file that is
        // already there.
        const AdminRun editors = runAdmin({"publish", "--from", kb.dir(), "--to", out.path(), "--with-accounts"},
                                          kb.dir());
        QVERIFY2(editors.status == 0, qPrintable(editors.err));
        QCOMPARE(scalarOf(published, "SELECT UserName FROM Users"), QStringLiteral("admin"));
        // Qt reports the current user's rights as bits of their own beside the owner's, so those
        // are masked out first. What remains must be the owner's two bits: a file with accounts is
        // closed to group and others.
        QCOMPARE(QFileInfo(published).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Nothing of the work is left beside it.
        QCOMPARE(
            QDir(AppFolders(out.path()).databaseDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{Database::fileName()});

        // A source that does not hold what the program reads is not published.
        kb.exec("INSERT INTO Main (P, Q) VALUES (999, 'lost')");
        // The file published with accounts is the one that must survive the refused attempt below
        // unchanged.
        const QByteArray before = QCryptographicHash::hash(
            [&] {
                QFile f(published);
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }(),
            QCryptographicHash::Sha256);
        const AdminRun refused = runAdmin({"publish", "--from", kb.dir(), "--to", out.path()}, kb.dir());
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("its branch 999 does not exist"), qPrintable(refused.err));
        QFile f(published);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
    }

    // An older file brought up to date keeps its rows and loses whatever is not the program's.
    void upgradeBringsRowsOnly()
    {
        Fixture kb;
        fill(kb);
        // Takes the file back to a version 2 without index tables, their triggers or the view, and
        // adds a trigger and a table that must not survive.
        for (const char *sql :
             {"DROP TRIGGER MainTextInsert", "DROP TRIGGER MainTextDelete", "DROP TRIGGER MainQTextUpdate",
              "DROP TRIGGER MainATextUpdate", "DROP TABLE QText", "DROP TABLE AText", "DROP VIEW MainFolded",
              "CREATE TRIGGER Evil AFTER UPDATE ON Main BEGIN UPDATE Subject SET Title = 'PWNED'; END",
              "CREATE TABLE Extra(x)", "PRAGMA user_version = 2"})
            kb.exec(QString::fromLatin1(sql));
        // Joins the key, branch, question and answer of each row into one text, so that a single
        // comparison covers all the rows of Main.
        const QString rows = kb.scalar("SELECT group_concat(ID || P || Q || A, '|') FROM Main").toString();
        Database db;
        db.setDirectory(kb.folders().databaseDir());
        // Opening is what performs the upgrade: the file says version 2 before this call and the
        // current version after it. The folder has to be set first.
        db.open();
        QCOMPARE(db.schemaVersion(), int(Database::SchemaVersion));
        QVERIFY(ContentCheck::schemaObjects(db).isEmpty());
        QCOMPARE(kb.scalar("SELECT group_concat(ID || P || Q || A, '|') FROM Main").toString(), rows);
        // Touches every question, which would fire Evil on each row if it had survived the
        // upgrade.
        db.exec("UPDATE Main SET Q = Q || '!'");
        QCOMPARE(kb.scalar("SELECT COUNT(*) FROM Subject WHERE Title = 'PWNED'").toInt(), 0);
        QCOMPARE(kb.scalar("SELECT UserName FROM Users").toString(), QStringLiteral("admin"));
    }

private:
    static bool canSignInWith(Fixture &kb, bool hashKept)
    {
        // With the hash kept, the old password must still verify against it; after a copy without
        // the column, the stored hash must be empty and not made up.
        const QString hash = kb.scalar("SELECT PassHash FROM Users WHERE UserName = 'admin'").toString();
        return hashKept ? PasswordHash::verify(QStringLiteral("secret"), hash) : hash.isEmpty();
    }
};

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
