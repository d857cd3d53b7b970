/*
 * Damages a sound knowledge base with plain SQL, one kind of damage per data row, and follows it
 * through check, check --repair and check again. Each row gives the statements, the line that
 * check must print and whether repair can mend it. A plain check must neither write nor make a
 * copy, while repair makes one even where it cannot mend. After a successful repair, further
 * writes and searches show that the triggers and the word index work again.
 */
#include "support/adminrun.h"
#include "support/fixture.h"
#include "store/database.h"
#include "core/passworddigest.h"

#include <QDir>
#include <QtTest>

// qakb-admin check [--repair]: every problem one line with its key; --repair mends what can be
// mended, keeping a copy first; exit 0 when nothing is left, 1 otherwise.
class TestCheck : public QObject
{
    Q_OBJECT

    struct Kb
    {
        Fixture fx;
        qint64 top = 0, sub = 0, first = 0, second = 0;
        // Both questions contain the same first word, which the search at the end of damage()
        // counts on, and sub lies below top so that a cycle can be made from the two.
        Kb()
        {
            top = fx.addBranch(QStringLiteral("فقه"));
            sub = fx.addBranch(QStringLiteral("نماز"), top);
            first = fx.addQuestion(top, QStringLiteral("سوال یک"), QStringLiteral("پاسخ یک"));
            second = fx.addQuestion(sub, QStringLiteral("سوال دو"), QStringLiteral("پاسخ دو"));
            fx.addUser(QStringLiteral("admin"), passwordDigest(QStringLiteral("secret")));
        }
        // Key, branch, question and answer of each row go into one string, so a single comparison
        // shows whether repair touched any of them.
        QString rows()
        {
            return fx.scalar("SELECT group_concat(ID || ':' || P || ':' || Q || ':' || A, '|') FROM Main").toString();
        }
        // With --count the tool prints just a number. Output that is not a number reads as 0 hits.
        int hits(const QString &word) { return runAdmin({"search", word, "--count"}, fx.dir()).out.trimmed().toInt(); }
    };

private slots:
    void damage_data()
    {
        QTest::addColumn<QStringList>("damage");  // %1: the first question's key, %2: the second's
        QTest::addColumn<QString>("line");        // what check prints for it
        QTest::addColumn<bool>("mendable");
        // This trigger would overwrite every question as soon as an account is added. The insert
        // into Users near the end of damage() would set it off if repair had left it in place.
        QTest::newRow("a trigger of its own")
            << QStringList{"CREATE TRIGGER Evil AFTER INSERT ON Users BEGIN UPDATE Main SET Q = 'PWNED'; END"}
            << "trigger Evil: not the program's own" << true;
        // The name stays the same and only the body differs, so check must compare definitions and
        // not just names. With this empty body an edited question would never reach the word
        // index.
        QTest::newRow("a built-in trigger replaced")
            << QStringList{"DROP TRIGGER MainQTextUpdate",
                           "CREATE TRIGGER MainQTextUpdate AFTER UPDATE OF ID, Q ON Main BEGIN SELECT 1; END"}
            << "trigger MainQTextUpdate: changed from the program's own" << true;
        // Only the line about the view is looked for. That the table Extra goes too is covered by
        // the check after the repair, which must find nothing.
        QTest::newRow("a view and a table of its own")
            << QStringList{"CREATE VIEW Peek AS SELECT * FROM Users", "CREATE TABLE Extra(x)"}
            << "view Peek: not the program's own" << true;
        QTest::newRow("an index missing")
            << QStringList{"DROP INDEX MainBranch"} << "index MainBranch: missing" << true;
        // The byte D8 opens a two-byte sequence that the next byte does not complete. Repair
        // replaces that one byte with U+FFFD and keeps the letters around it.
        QTest::newRow("bytes that are not UTF-8")
            << QStringList{"UPDATE Main SET Q = CAST(X'78D85079' AS TEXT) WHERE ID = %1"}
            << "Main %1: Q holds bytes that are not UTF-8" << true;
        QTest::newRow("a NUL") << QStringList{"UPDATE Main SET A = 'a' || char(0) || 'b' WHERE ID = %2"}
                               << "Main %2: A holds the character NUL" << true;
        // The FTS5 delete command takes the entry out of the index while the row in Main stays. It
        // must be given the text as it was indexed, hence qakb_fold.
        QTest::newRow("the word index out of step")
            << QStringList{"INSERT INTO QText(QText, rowid, Q) SELECT 'delete', ID, qakb_fold(Q) FROM Main WHERE ID = %1"}
            << "word index: QText is out of step with the texts" << true;
        // Triggers, index tables and the folded view are all removed and the version set back to
        // 1. Repair must build them again and refill the index, or the searches below would find
        // nothing.
        QTest::newRow("an older version") << QStringList{"DROP TRIGGER MainTextInsert",
                                                         "DROP TRIGGER MainTextDelete",
                                                         "DROP TRIGGER MainQTextUpdate",
                                                         "DROP TRIGGER MainATextUpdate",
                                                         "DROP TABLE QText",
                                                         "DROP TABLE AText",
                                                         "DROP VIEW MainFolded",
                                                         "PRAGMA user_version = 1"}
                                          << "schema: version 1, older than this program's" << true;
        QTest::newRow("a question in no branch") << QStringList{"UPDATE Main SET P = 999 WHERE ID = %2"}
                                                 << "Main %2: its branch 999 does not exist" << false;
        // Only top has Parent 0, and the highest key is that of sub, so the two become each
        // other's parent.
        QTest::newRow("branches below each other")
            << QStringList{"UPDATE Subject SET Parent = (SELECT MAX(SubID) FROM Subject) WHERE Parent = 0"}
            << "the branches' parents form a cycle" << false;
        // The text is 501 characters long, one more than the limit named in the message.
        QTest::newRow("a list title too long")
            << QStringList{"UPDATE Main SET Q2 = printf('%.*c', 501, 'x') WHERE ID = %1"}
            << "Main %1: Q2 is not text of at most 500 characters" << false;
    }
    void damage()
    {
        QFETCH(QStringList, damage);
        QFETCH(QString, line);
        QFETCH(bool, mendable);
        Kb kb;
        // The knowledge base must pass before it is damaged, so that what check reports later
        // comes from the damage alone.
        QCOMPARE(runAdmin({"check"}, kb.fx.dir()).status, 0);
        // The keys are known only now, so the placeholders in the data rows are filled in here.
        // Replacing plain text leaves the format inside printf untouched.
        const auto keys = [&kb](QString text) {
            return text.replace(QLatin1String("%1"), QString::number(kb.first))
                .replace(QLatin1String("%2"), QString::number(kb.second));
        };
        for (const QString &sql : damage)
            kb.fx.exec(keys(sql));
        line = keys(line);
        // This is taken after the damage, so the comparisons below ask whether check and repair
        // left the rows as they found them.
        const QString rows = kb.rows();

        const AdminRun found = runAdmin({"check"}, kb.fx.dir());
        QCOMPARE(found.status, 1);
        QVERIFY2(found.out.split('\n').contains(line) || found.out.contains(line), qPrintable(found.out));
        // Looking changes nothing, and makes no copy.
        QCOMPARE(kb.rows(), rows);
        QVERIFY(!QDir(kb.fx.folders().databaseDir() + "/Backups").exists());

        const AdminRun repaired = runAdmin({"check", "--repair"}, kb.fx.dir());
        QVERIFY2(QDir(kb.fx.folders().databaseDir() + "/Backups").entryList({"*_repair.sqlite"}).size() == 1,
                 qPrintable(repaired.err));
        // What cannot be mended must still be reported, with status 1 and the rows left alone,
        // although the copy has been made by then.
        if (!mendable) {
            QCOMPARE(repaired.status, 1);
            QVERIFY2(repaired.out.contains(line), qPrintable(repaired.out));
            QCOMPARE(kb.rows(), rows);
            return;
        }
        QVERIFY2(repaired.status == 0, qPrintable(repaired.out + repaired.err));
        QCOMPARE(runAdmin({"check"}, kb.fx.dir()).status, 0);
        // Only these two kinds of damage sit in the text itself, so only here may repair change
        // it: the bad byte is replaced and the NUL is dropped. In the other cases the rows must be
        // the same as before.
        if (line.contains(QLatin1String("UTF-8")))
            QCOMPARE(kb.fx.scalar("SELECT Q FROM Main WHERE ID = ?", {kb.first}).toString(),
                     QStringLiteral("x\uFFFDPy"));
        else if (line.contains(QLatin1String("NUL")))
            QCOMPARE(kb.fx.scalar("SELECT A FROM Main WHERE ID = ?", {kb.second}).toString(), QStringLiteral("ab"));
        else
            QCOMPARE(kb.rows(), rows);
        // What is written next runs the program's own triggers only, and the word index follows.
        kb.fx.exec("INSERT INTO Users (UserName) VALUES ('second')");
        // The first question keeps the common word and gains a new one. The new word must then be
        // found once and the common one twice, in this question and in the untouched second.
        kb.fx.exec("UPDATE Main SET Q = 'سوال تازه' WHERE ID = ?", {kb.first});
        QCOMPARE(kb.fx.scalar("SELECT COUNT(*) FROM Main WHERE Q = 'PWNED'").toInt(), 0);
        QCOMPARE(kb.hits(QStringLiteral("تازه")), 1);
        QCOMPARE(kb.hits(QStringLiteral("سوال")), 2);
        QCOMPARE(runAdmin({"check"}, kb.fx.dir()).status, 0);
    }

    void arguments()
    {
        Kb kb;
        QCOMPARE(runAdmin({"check", "--fix"}, kb.fx.dir()).status, 2);
        const AdminRun sound = runAdmin({"check"}, kb.fx.dir());
        // Standard output carries only problem lines, so it is empty for a sound knowledge base;
        // the message that all is well goes to standard error.
        QCOMPARE(sound.out, QString());
        QVERIFY(sound.err.contains("no problems"));
    }
};

QTEST_MAIN(TestCheck)
#include "tst_check.moc"
