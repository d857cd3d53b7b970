/*
 * Runs export and import on throwaway knowledge bases and checks what is stored afterwards. Rows
 * come from SQL or from JSON lines written by hand, and results are read back by direct queries,
 * so a fault shared by export and import does not hide itself. Most tests go through runAdmin();
 * where a size limit, a pipe, a log on the disk or two imports at once matter, the real binary is
 * started. initTestCase() settles the language first, because messages are compared in English.
 */
#include "support/adminrun.h"
#include "support/fixture.h"
#include "data/newknowledgebase.h"
#include "data/uDM.h"
#include "data/wordsearch.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Export and import through the admin tool: a round trip keeps every key and value, and a
// bad line leaves the knowledge base as it was.
class TestExchange : public QObject
{
    Q_OBJECT

private:
    using Result = AdminRun;
    static Result admin(const QStringList &args, const QString &dir) { return runAdmin(args, dir); }
    // A file that cannot be opened gives empty bytes. Two missing files would thus compare equal,
    // which is why the callers check the export's status first.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failed QVERIFY here marks the test as failed but returns only from this helper. The file
    // is closed at the end of the function, so the bytes are on disk before the tool reads them.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    // The tool run from here says its failures in English.
    void initTestCase()
    {
        // Both variables rank above LANG, so setting LANG alone would not be enough. The processes
        // started later inherit these settings.
        for (const char *name : {"LC_ALL", "LC_MESSAGES"})
            qunsetenv(name);
        qputenv("LANG", "C.UTF-8");
    }

    void roundTripKeepsEverything()
    {
        Fixture source;
        const qint64 top = source.addBranch(QStringLiteral("\u0641\u0642\u0647"), 0, 2);
        const qint64 sub = source.addBranch(
            QStringLiteral("\u0646\u0645\u0627\u0632 \"\u062C\u0645\u0627\u0639\u062A\""), top, 1);
        // A branch made and deleted again between two that stay, so that the keys are not simply
        // counted up. An import that numbered the rows anew could then be told from one that keeps
        // them.
        source.exec(QStringLiteral("DELETE FROM Subject WHERE SubID = ?"), {source.addBranch(QStringLiteral("gone"))});
        const qint64 later = source.addBranch(QStringLiteral("later"), sub, 0);
        // Line break, tab, quote and backslash have to be escaped in JSON. An unescaped line break
        // would also split the record, since each record is one line.
        source.addQuestion(sub, QStringLiteral("\u0622\u06CC\u0627 \u0646\u0645\u0627\u0632\u061F\nline two\tand tab"),
                           QStringLiteral("\u067E\u0627\u0633\u062E it's \\ back"));
        source.exec(QStringLiteral("DELETE FROM Main WHERE ID = ?"), {source.addQuestion(top, QStringLiteral("gone"))});
        const qint64 q2 = source.addQuestion(later, QStringLiteral("\u0633\u0648\u0627\u0644 \u062F\u0648\u0645"),
                                             QString());
        // NULL is not the same as an empty text; the difference has to survive the way through the
        // file.
        source.exec(QStringLiteral("UPDATE Main SET A = NULL, Lang = NULL WHERE ID = ?"), {q2});
        // The length 7 is given because the bytes hold a NUL; without it the value would end after
        // the first four. The FF at the end is not valid as text, so the picture cannot travel as
        // a plain string.
        source.exec(QStringLiteral("UPDATE tbPic SET Logo1 = ?, TreeColor = 'clRed'"),
                    {QByteArray("\x89PNG\0\x01\xff", 7)});
        source.addUser(QStringLiteral("admin"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        // Whole numbers beyond 2^53 come back exactly, and every column of Users travels.
        source.exec(QStringLiteral("UPDATE Subject SET ItemOrder = 9007199254740993 WHERE SubID = ?"), {later});
        source.exec(QStringLiteral("UPDATE Subject SET ItemOrder = -9223372036854775807 WHERE SubID = ?"), {sub});
        // A column beyond the usual ones, to show that export takes the columns the table has and
        // not a fixed list.
        source.exec(QStringLiteral("ALTER TABLE Users ADD COLUMN Extra TEXT"));
        source.exec(QStringLiteral("UPDATE Users SET Extra = 'pbkdf2$1$salt$hash'"));

        const QString first = source.dir() + "/first.jsonl";
        QCOMPARE(admin({"export", "-o", first, "--with-accounts"}, source.dir()).status, 0);
        // With accounts in it the file holds password digests, so only its owner may read it. In
        // Qt's flags the last two hex digits are group and others, hence the mask 0x00FF.
        const QFileDevice::Permissions mode = QFileInfo(first).permissions();
        QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && (mode & 0x00FF) == 0);  // nothing for group and others
        QVERIFY(readAll(first).contains("9007199254740993"));

        Fixture target;
        // The target needs the extra column before the import, as a record with a column the table
        // lacks is refused.
        target.exec(QStringLiteral("ALTER TABLE Users ADD COLUMN Extra TEXT"));
        const Result imported = admin({"import", first, "--with-accounts"}, target.dir());
        QCOMPARE(imported.status, 0);
        QVERIFY(imported.err.contains(QLatin1String("100%")));
        QVERIFY2(imported.err.contains(QLatin1String("1 accounts")), qPrintable(imported.err));
        const QString second = target.dir() + "/second.jsonl";
        QCOMPARE(admin({"export", "-o", second, "--with-accounts"}, target.dir()).status, 0);
        // Exporting the copy and comparing the bytes covers keys, values, NULLs and the order of
        // records in one step.
        QCOMPARE(readAll(second), readAll(first));
        QCOMPARE(target.scalar(QStringLiteral("SELECT Title FROM Subject WHERE SubID = ?"), {later}).toString(),
                 QStringLiteral("later"));
        QCOMPARE(target.scalar(QStringLiteral("SELECT Logo1 FROM tbPic")).toByteArray(),
                 QByteArray("\x89PNG\0\x01\xff", 7));

        // The imported questions are in the word index, and new keys follow the imported ones.
        TDM dm;
        // Opened only now, after the tool has written, so the search sees the index the import
        // left. The word looked for stands only in the second question, hence one hit with the key
        // q2.
        dm.openKnowledgeBase(target.folders().databaseDir(), QString());
        QCOMPARE(WordSearch::run(dm, QStringLiteral("\u062F\u0648\u0645"), 0, std::nullopt), 1);
        QCOMPARE(dm.searchHits().key(), q2);
        // A key at or below q2 could meet an imported row; the counter has to have moved along
        // with the import.
        QVERIFY(target.addQuestion(top, QStringLiteral("new")) > q2);

        // Without --with-accounts no account leaves the knowledge base.
        const Result noAccounts = admin({"export"}, source.dir());
        // Without -o the records go to standard output, so the text can be searched directly for
        // the table's name.
        QCOMPARE(noAccounts.status, 0);
        QVERIFY(!noAccounts.out.contains(QLatin1String("\"Users\"")));
        QVERIFY(noAccounts.out.startsWith(QLatin1String("{\"format\":\"qakb\"")));
    }

    void badLineImportsNothing_data()
    {
        QTest::addColumn<QByteArray>("badLine");
        QTest::addColumn<int>("lineNumber");
        QTest::newRow("not json") << QByteArray("{\"table\":\"Main\",") << 4;
        QTest::newRow("unknown table") << QByteArray("{\"table\":\"Nope\",\"ID\":1}") << 4;
        QTest::newRow("unknown column") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"Colour\":\"x\"}") << 4;
        QTest::newRow("duplicate key") << QByteArray("{\"table\":\"Main\",\"ID\":5,\"P\":1,\"Q\":\"again\"}") << 4;
        QTest::newRow("bad picture") << QByteArray("{\"table\":\"tbPic\",\"ID\":1,\"Main\":\"***\"}") << 4;
        QTest::newRow("header missing") << QByteArray() << 1;
        // Hostile or damaged records, each refused where it stands.
        QTest::newRow("branch missing") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":99,\"Q\":\"x\"}") << 4;
        // Branch 1 does exist, so only the kind of the value is at fault: a text is not taken for
        // a number.
        QTest::newRow("branch as text") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":\"1\",\"Q\":\"x\"}") << 4;
        QTest::newRow("no branch") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"Q\":\"x\"}") << 4;
        QTest::newRow("own parent") << QByteArray("{\"table\":\"Subject\",\"SubID\":2,\"Parent\":2}") << 4;
        QTest::newRow("parents in a cycle") << QByteArray(
            "{\"table\":\"Subject\",\"SubID\":2,\"Parent\":3}\n{\"table\":\"Subject\",\"SubID\":3,\"Parent\":2}")
                                            << 4;
        QTest::newRow("parent missing") << QByteArray("{\"table\":\"Subject\",\"SubID\":2,\"Parent\":77}") << 4;
        QTest::newRow("branch twice") << QByteArray("{\"table\":\"Subject\",\"SubID\":1,\"Parent\":0}") << 4;
        QTest::newRow("list title too long")
            << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"Q2\":\"" + QByteArray(501, 'x') + "\"}") << 4;
        QTest::newRow("two picture records")
            << QByteArray("{\"table\":\"tbPic\",\"ID\":1}\n{\"table\":\"tbPic\",\"ID\":2}") << 5;
        QTest::newRow("bad colour") << QByteArray("{\"table\":\"tbPic\",\"ID\":1,\"TreeColor\":\"clNoSuch\"}") << 4;
        QTest::newRow("colour as number") << QByteArray("{\"table\":\"tbPic\",\"ID\":1,\"MainColor\":5}") << 4;
        QTest::newRow("huge parent") << QByteArray("{\"table\":\"Subject\",\"SubID\":2,\"Parent\":1e300}") << 4;
        QTest::newRow("fraction") << QByteArray("{\"table\":\"Main\",\"ID\":7.5,\"P\":1}") << 4;
        // 9223372036854775808 is 2^63, one more than the greatest signed 64-bit number; it must be
        // refused and not rounded or wrapped.
        QTest::newRow("beyond 64 bits") << QByteArray("{\"table\":\"Main\",\"ID\":9223372036854775808,\"P\":1}") << 4;
        // A parser that lets the last of two equal keys win would turn this question into a record
        // of Users.
        QTest::newRow("key twice") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"table\":\"Users\"}") << 4;
        // D800 is the first half of a pair and means nothing without a second half behind it; the
        // next row has a second half without a first.
        QTest::newRow("lone surrogate") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"Q\":\"a\\ud800\"}") << 4;
        QTest::newRow("lone low surrogate")
            << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"Q\":\"\\udc00a\"}") << 4;
        QTest::newRow("NUL in a text") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"Q\":\"a\\u0000b\"}") << 4;
        // Here \xff is a raw byte in the file, unlike the surrogates above, which are written as
        // JSON escapes.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"Q\":\"a\xff\"}") << 4;
        QTest::newRow("nested value") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1,\"Q\":[1]}") << 4;
        QTest::newRow("trailing text") << QByteArray("{\"table\":\"Main\",\"ID\":7,\"P\":1} x") << 4;
        // 0 is what Parent holds for a branch at the top, so no branch can have it as its key.
        QTest::newRow("key zero") << QByteArray("{\"table\":\"Subject\",\"SubID\":0}") << 4;
        // Every key is kept, so a record without one has no place.
        QTest::newRow("question without a key") << QByteArray("{\"table\":\"Main\",\"P\":1,\"Q\":\"x\"}") << 4;
        QTest::newRow("picture record without a key")
            << QByteArray("{\"table\":\"tbPic\",\"TreeColor\":\"clRed\"}") << 4;
    }
    // Builds a file of good records around the bad one and expects that none of it stays. The
    // record behind the bad line is good as well, so an import that merely skipped the bad one
    // would be noticed by the counts.
    void badLineImportsNothing()
    {
        QFETCH(QByteArray, badLine);
        QFETCH(int, lineNumber);
        Fixture kb;
        // Kept for comparison: the new knowledge base already has a picture, which a failed import
        // must not replace or remove.
        const QByteArray picture = kb.scalar(QStringLiteral("SELECT Main FROM tbPic")).toByteArray();
        QByteArray text;
        if (lineNumber > 1)
            text += "{\"format\":\"qakb\",\"version\":1}\n";
        text += "{\"table\":\"Subject\",\"SubID\":1,\"Title\":\"t\",\"Parent\":0,\"ItemOrder\":0}\n"
                "{\"table\":\"Main\",\"ID\":5,\"P\":1,\"Q\":\"\\u0633\\u0644\\u0627\\u0645\",\"A\":\"a\"}\n";
        // For the missing header no first line was added, and this takes the branch record away
        // too. The file then begins with question 5.
        if (lineNumber == 1)
            text = text.mid(text.indexOf('\n') + 1);
        text += badLine + "\n{\"table\":\"Main\",\"ID\":6,\"P\":1,\"Q\":\"q\"}\n";
        const QString path = kb.dir() + "/bad.jsonl";
        writeFile(path, text);
        const Result r = admin({"import", path}, kb.dir());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("line %1:").arg(lineNumber)), qPrintable(r.err));
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 0);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 0);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT Main FROM tbPic")).toByteArray(), picture);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM QText WHERE QText MATCH ?"),
                           {QStringLiteral("\"\u0633\u0644\u0627\"")})
                     .toInt(),
                 0);
    }

    void headerHoldsOnlyWhatTheFormatDefines_data()
    {
        QTest::addColumn<QByteArray>("header");
        // The literal is split after \x80 because a hex escape in C++ takes in all hex digits that
        // follow, and the e of "emoji" is one.
        QTest::newRow("a table") << QByteArray("{\"format\":\"qakb\",\"version\":1,\"table\":\"\xF0\x9F\x98\x80"
                                               "emoji\"}");
        // Even with the value null the unknown key is refused.
        QTest::newRow("a key of its own") << QByteArray("{\"format\":\"qakb\",\"version\":1,\"extra\":null}");
        QTest::newRow("a version as text") << QByteArray("{\"format\":\"qakb\",\"version\":\"1\"}");
    }
    void headerHoldsOnlyWhatTheFormatDefines()
    {
        QFETCH(QByteArray, header);
        Fixture kb;
        const QString path = kb.dir() + "/header.jsonl";
        writeFile(path, header + "\n{\"table\":\"Subject\",\"SubID\":1,\"Title\":\"t\"}\n");
        const Result r = admin({"import", path}, kb.dir());
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("line 1:"), qPrintable(r.err));
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 0);
    }

    // A knowledge base made elsewhere may hold bytes that are not UTF-8, or a NUL: its export is
    // still one the import takes, and says what it mended.
    void exportOfAnyStoredBytesComesBack()
    {
        Fixture source;
        const qint64 b = source.addBranch(QStringLiteral("b"));
        const qint64 malformed = source.addQuestion(b, QStringLiteral("x"));
        const qint64 nul = source.addQuestion(b, QStringLiteral("y"));
        // In Q the bytes D98A and D8A2 are whole letters with a lone D9 between them; in A, D8
        // begins a letter but the P after it cannot continue one. The cast stores them unchecked.
        source.exec(QStringLiteral(
                        "UPDATE Main SET Q = CAST(X'D98AD9D8A2' AS TEXT), A = CAST(X'78D85079' AS TEXT) WHERE ID = ?"),
                    {malformed});
        source.exec(QStringLiteral("UPDATE Main SET A = 'a' || char(0) || 'b' WHERE ID = ?"), {nul});
        const QString file = source.dir() + "/out.jsonl";
        const Result exported = admin({"export", "-o", file}, source.dir());
        // Mended text does not make the export fail; the messages name table, key and column so
        // that the row can be found.
        QCOMPARE(exported.status, 0);
        QVERIFY2(exported.err.contains(QStringLiteral("Main %1: Q holds bytes that are not UTF-8").arg(malformed))
                     && exported.err.contains(QStringLiteral("Main %1: A holds the character NUL").arg(nul)),
                 qPrintable(exported.err));
        Fixture target;
        const Result imported = admin({"import", file}, target.dir());
        QVERIFY2(imported.status == 0, qPrintable(imported.err));
        // Only the stray byte becomes U+FFFD, and both neighbours stay. In A the P behind the
        // broken byte must not be swallowed with it.
        QCOMPARE(target.scalar(QStringLiteral("SELECT Q FROM Main WHERE ID = ?"), {malformed}).toString(),
                 QStringLiteral("\u064A\uFFFD\u0622"));
        QCOMPARE(target.scalar(QStringLiteral("SELECT A FROM Main WHERE ID = ?"), {malformed}).toString(),
                 QStringLiteral("x\uFFFDPy"));
        // The NUL is dropped and not replaced: 'a', NUL, 'b' comes back as "ab".
        QCOMPARE(target.scalar(QStringLiteral("SELECT A FROM Main WHERE ID = ?"), {nul}).toString(),
                 QStringLiteral("ab"));

        // What the import would refuse for another reason is not written at all.
        source.exec(QStringLiteral("INSERT INTO Main (P, Q) VALUES (999, 'lost')"));
        // The file of the first export is removed, so that its absence at the end proves the
        // refused export wrote none.
        QFile::remove(file);
        const Result refused = admin({"export", "-o", file}, source.dir());
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("its branch 999 does not exist"), qPrintable(refused.err));
        QVERIFY(!QFileInfo::exists(file));
    }

    // A single branch is enough to have the import refused, with status 1. A missing file name and
    // an unknown option are mistakes on the command line and end with 2.
    void importNeedsAnEmptyKnowledgeBase()
    {
        Fixture kb;
        kb.addBranch(QStringLiteral("kept"));
        const QString path = kb.dir() + "/one.jsonl";
        writeFile(path, "{\"format\":\"qakb\",\"version\":1}\n{\"table\":\"Subject\",\"SubID\":9,\"Title\":\"t\"}\n");
        QCOMPARE(admin({"import", path}, kb.dir()).status, 1);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 1);
        QCOMPARE(admin({"import"}, kb.dir()).status, 2);
        QCOMPARE(admin({"export", "--bogus"}, kb.dir()).status, 2);
    }

    void accountsComeOnlyOnRequest()
    {
        Fixture kb;
        const QString path = kb.dir() + "/accounts.jsonl";
        writeFile(
            path,
            "{\"format\":\"qakb\",\"version\":1}\n"
            "{\"table\":\"Subject\",\"SubID\":1,\"Title\":\"t\",\"Parent\":0}\n"
            "{\"table\":\"Users\",\"UserID\":4,\"UserName\":\"intruder\",\"Password\":\"0123456789abcdef0123456789abcdef\"}\n");
        // The account record is passed over, not treated as an error: the branch comes in, and the
        // message names the option that would bring the accounts.
        const Result plain = admin({"import", path}, kb.dir());
        QCOMPARE(plain.status, 0);
        QVERIFY2(plain.err.contains(QLatin1String("--with-accounts")), qPrintable(plain.err));
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 0);
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 1);

        // Into a knowledge base that has accounts: a clear refusal, not the engine's words.
        Fixture withUsers;
        withUsers.addUser(QStringLiteral("admin"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        const Result refused = admin({"import", path, "--with-accounts"}, withUsers.dir());
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(QLatin1String("line 3: the knowledge base has 1 account(s) already")),
                 qPrintable(refused.err));
        QCOMPARE(withUsers.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 0);
        QCOMPARE(withUsers.scalar(QStringLiteral("SELECT UserName FROM Users")).toString(), QStringLiteral("admin"));
    }

    // The real tool, as a shell runs it.
    void outputFailuresExitOne()
    {
        Fixture kb;
        // 200 questions of 200 letters, two bytes each in UTF-8, make at least 80,000 bytes, far
        // beyond the limit set below.
        for (int i = 0; i < 200; ++i)
            kb.addQuestion(kb.addBranch(QStringLiteral("b%1").arg(i)), QString(200, QChar(0x0633)));
        const QString file = kb.dir() + "/out.jsonl";
        // A file size limit stands for a full disk; SIGXFSZ is ignored so that writes fail.
        for (const QString &redirect : {QStringLiteral("> '%1'"), QStringLiteral("-o '%1'")}) {
            // Once the shell opens the file and the tool writes to standard output, once the tool
            // opens it through -o; either way the failure must reach the exit status.
            QProcess p;
            // An ignored signal stays ignored across exec, so the tool gets a write error instead
            // of being killed. exec also replaces the shell, which makes the exit status the
            // tool's own. The limit of 8 blocks is at most 8 KiB, depending on the shell's block
            // size.
            p.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("trap '' XFSZ; ulimit -f 8; exec '%1' export --dir '%2' %3")
                         .arg(QStringLiteral(QAKB_ADMIN_BINARY), kb.dir(), redirect.arg(file))});
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            const QByteArray why = p.readAllStandardError();
            QVERIFY2(p.exitCode() == 1 && why.contains("cannot write"),
                     qPrintable(redirect + QString::fromLocal8Bit(why)));
            // A file of its own is made beside the target: the disk is full, and said so.
            if (redirect.startsWith(QLatin1String("-o")))
                QVERIFY2(why.contains("The disk is full and the change was not saved."), why.constData());
        }
        // Standard error on a pipe: progress as plain lines, no carriage returns.
        QProcess exportAll;
        // The same export without the limit must succeed over whatever the failed runs left at
        // this path; its file feeds the import below.
        exportAll.start(QStringLiteral(QAKB_ADMIN_BINARY), {"export", "-o", file, "--dir", kb.dir()});
        QVERIFY(exportAll.waitForFinished(60000));
        QCOMPARE(exportAll.exitCode(), 0);
        Fixture target;
        QProcess import;
        import.start(QStringLiteral(QAKB_ADMIN_BINARY), {"import", file, "--dir", target.dir()});
        QVERIFY(import.waitForFinished(60000));
        QCOMPARE(import.exitCode(), 0);
        const QByteArray progress = import.readAllStandardError();
        // 401 is 200 branches, 200 questions and the one picture record.
        QVERIFY2(!progress.contains('\r') && progress.contains("100%\n") && progress.contains("imported 401 records"),
                 progress.constData());
    }

    // Into a knowledge base no other program has open, the import writes no log as large as
    // the file beside it (the disk holds the knowledge base about once), whether it fails or
    // succeeds, and leaves the file with its log mode for the programs that open it next.
    void importJournalStaysSmall()
    {
        // 1600 questions of 2000 letters, about 6.4 MB in UTF-8. The letter changes with k % 8,
        // which the search at the end relies on.
        Fixture source;
        for (int i = 0; i < 40; ++i) {
            const qint64 branch = source.addBranch(QStringLiteral("b%1").arg(i));
            for (int k = 0; k < 40; ++k)
                source.addQuestion(branch, QStringLiteral("q%1").arg(k), QString(2000, QChar(0x0633 + k % 8)));
        }
        const QString good = source.dir() + "/all.jsonl";
        QCOMPARE(admin({"export", "-o", good}, source.dir()).status, 0);
        const QString bad = source.dir() + "/bad.jsonl";
        // The bad line comes last, so the failing import has already worked through every good
        // record and has the most to take back.
        writeFile(bad, readAll(good) + "{\"table\":\"Nope\"}\n");

        // The test opens this knowledge base itself only after both imports, so the tool is alone
        // with the file while it runs.
        QTemporaryDir target;
        createKnowledgeBase(target.path(), false);
        const QString file = AppFolders(target.path()).databaseDir() + "/qakb.sqlite";
        // The largest log or journal beside the file while the import runs.
        const auto import = [&](const QString &input, qint64 *largestJournal) {
            // Runs the import and looks at the files beside the database about every millisecond
            // until it ends. The result is the largest size seen; a file that does not exist
            // counts as 0.
            QProcess p;
            p.start(QStringLiteral(QAKB_ADMIN_BINARY), {"import", input, "--dir", target.path()});
            *largestJournal = 0;
            while (!p.waitForFinished(1))
                for (const char *suffix : {"-wal", "-journal"})
                    *largestJournal = qMax(*largestJournal, QFileInfo(file + suffix).size());
            return p.exitCode();
        };
        // The write-ahead log mode, as the file's header keeps it (bytes 18 and 19 are 2).
        const auto inLogMode = [&] {
            // The size is tested first, since readAll() gives empty bytes for a file it cannot
            // open.
            const QByteArray header = readAll(file).left(20);
            return header.size() == 20 && header[18] == 2 && header[19] == 2;
        };
        // A journal holds at most the pages there were before (here mostly the pictures, which
        // the export brings again); a log, every page written.
        const qint64 before = QFileInfo(file).size();
        qint64 largest = 0;
        // The bad file goes first, while the target is still new; the good import afterwards also
        // shows that the failed one left nothing in its way.
        QCOMPARE(import(bad, &largest), 1);
        QVERIFY(inLogMode());
        QCOMPARE(QFileInfo(file).size(), before);
        // The journal may be as large as the old file, with a tenth and 8 KiB to spare for its own
        // headers.
        QVERIFY2(largest < before + before / 10 + 8192, qPrintable(QString::number(largest)));
        QCOMPARE(import(good, &largest), 0);
        QVERIFY(inLogMode());
        const qint64 size = QFileInfo(file).size();
        // Makes sure the knowledge base has really grown; against a small file the next comparison
        // would say little.
        QVERIFY2(size > 3000000, qPrintable(QString::number(size)));
        // A log with every written page would be about as large as the file itself, so a quarter
        // separates the two clearly.
        QVERIFY2(largest < size / 4, qPrintable(QStringLiteral("%1 of %2").arg(largest).arg(size)));
        Database db;
        db.setDirectory(AppFolders(target.path()).databaseDir());
        db.open();
        QSqlQuery count = db.exec(QStringLiteral("SELECT COUNT(*) FROM Main"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1600);
        // Looks for three times U+0633 in the answers. That letter is used for k = 0, 8, 16, 24
        // and 32, five questions in each of 40 branches, which gives 200 hits.
        QSqlQuery found = db.exec(QStringLiteral("SELECT COUNT(*) FROM AText WHERE AText MATCH ?"),
                                  {QLatin1Char('"') + QString(3, QChar(0x0633)) + QLatin1Char('"')});
        QVERIFY(found.next());
        QCOMPARE(found.value(0).toInt(), 200);
    }

    void importsStartedTogetherDoNotMerge()
    {
        Fixture source;
        for (int i = 0; i < 300; ++i)
            source.addQuestion(source.addBranch(QStringLiteral("b%1").arg(i)), QString(2000, QChar(0x0633)));
        const QString file = source.dir() + "/all.jsonl";
        QCOMPARE(admin({"export", "-o", file}, source.dir()).status, 0);
        Fixture target;
        QProcess first, second;
        // start() does not wait, so both imports run at the same time on the same empty knowledge
        // base. The size of the file gives them time to overlap.
        first.start(QStringLiteral(QAKB_ADMIN_BINARY), {"import", file, "--dir", target.dir()});
        second.start(QStringLiteral(QAKB_ADMIN_BINARY), {"import", file, "--dir", target.dir()});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        // One must end with 0 and the other with 1; two successes would give 0, two refusals 2.
        QCOMPARE(first.exitCode() + second.exitCode(), 1);
        QProcess &loser = first.exitCode() == 1 ? first : second;
        const QByteArray why = loser.readAllStandardError();
        // The loser may come late and find the branches of the winner, or come while the winner is
        // still writing. Which of the two happens depends on timing, so either message will do.
        QVERIFY2(why.contains("already holds branches")
                     || why.contains("Another program is writing to the knowledge base"),
                 why.constData());
        // Exactly one file's worth: neither a doubled set nor part of the loser's records beside
        // the winner's.
        QCOMPARE(target.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 300);
        QCOMPARE(target.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 300);
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
