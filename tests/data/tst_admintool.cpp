/*
 * Runs the administration commands on throwaway knowledge bases and checks what they return, print
 * and leave on disk. Most tests call the command function in this process through admin(), which
 * feeds scripted input lines and captures both output streams; one test starts the built program
 * to cover real pipes. scalar() then reads the database directly, so stored data is not judged by
 * the tool's own output. Each test makes its own temporary folder and must run init there before
 * any command that needs a database.
 */
#include "tools/admincommands.h"
#include "core/appfolders.h"
#include "store/database.h"
#include "support/filesizelimit.h"
#include "core/fontsettings.h"
#include "core/passworddigest.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// What one command left behind: its exit status and the two streams kept apart, so a test can tell
// an error message from a result.
struct Run
{
    // The tests expect 0 for success, 1 for a command that was understood but failed, and 2 for
    // wrong arguments, which come with the usage text.
    int status = 0;
    QString out;
    QString err;
};

// The program folder passed on does not exist, so a command reaches a knowledge base only through
// --dir. Without that option it must fail, whatever is installed on the machine.
Run admin(const QStringList &args, const QStringList &input = {})
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    QStringList lines = input;
    // Each request for input takes the next line, ignoring the prompt and the flag. Once the lines
    // run out it answers with a null string, which is how a test plays input that ends early.
    AdminIo io{out, err, [&lines](const QString &, bool) { return lines.isEmpty() ? QString() : lines.takeFirst(); }};
    r.status = runAdminCommand(args, QStringLiteral("/nonexistent-program-dir"), io);
    // The text streams buffer what they are given; without the flush, out and err could still be
    // incomplete when r is returned.
    out.flush();
    err.flush();
    return r;
}

// First column of the first row, read through a connection of its own. With no row the result is
// an invalid QVariant, which turns into 0 or an empty string, so a missing account reads as an
// empty hash.
QVariant scalar(const QString &dir, const QString &sql)
{
    Database db;
    db.setDirectory(AppFolders(dir).databaseDir());
    db.open();
    QSqlQuery q = db.exec(sql);
    return q.next() ? q.value(0) : QVariant();
}
}

class TestAdminTool : public QObject
{
    Q_OBJECT
private slots:
    void initCreatesEverythingOnce()
    {
        QTemporaryDir dir;
        const Run made = admin({"init", "--sample", "--dir", dir.path()});
        QCOMPARE(made.status, 0);
        const AppFolders f(dir.path());
        QVERIFY(QFile::exists(f.databaseFile()));
        QVERIFY(QFile::exists(f.infoPage("Markaz.rtf")));
        QVERIFY(QFile::exists(f.infoPage("Site.rtf")));
        QVERIFY(QFile::exists(f.infoPage("Pasokh.rtf")));
        QVERIFY(QFile::exists(f.deploymentSettings()));
        // qakb.ini has the platform's line ends; Font.ini the carriage returns of its format.
        const auto bytesOf = [](const QString &path) {
            // A file that cannot be opened gives empty bytes. The check for a missing carriage
            // return would pass on those, so it is paired with one for text that must be there.
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(bytesOf(f.deploymentSettings()).contains("]\n") && !bytesOf(f.deploymentSettings()).contains('\r'));
        QVERIFY(bytesOf(f.fontIni()).startsWith("[NormalText]\r\n"));
        const auto fonts = FontSettings::read(f.fontIni());
        const auto initial = FontSettings::initial();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(fonts[i].font, initial[i].font);
            QCOMPARE(fonts[i].color, initial[i].color);
            QCOMPARE(fonts[i].size, initial[i].size);
        }
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM tbPic").toInt(), 1);
        QCOMPARE(scalar(dir.path(), "SELECT COUNT(*) FROM Users").toInt(), 0);  // no built-in account
        QVERIFY(scalar(dir.path(), "SELECT COUNT(*) FROM Main").toInt() >= 20);
        // SQLite gives 1 for a true condition, so 1 means that both pictures have content in some
        // row.
        QCOMPARE(scalar(dir.path(), "SELECT MAX(LENGTH(Login)) > 0 AND MAX(LENGTH(Logo2)) > 0 FROM tbPic").toInt(), 1);
        // Questions are stored with folded letters, as the editor stores them.
        QCOMPARE(scalar(dir.path(),
                        QString::fromUtf8("SELECT COUNT(*) FROM Main WHERE Q LIKE '%\u06A9%' OR A LIKE '%\u0649%'"))
                     .toInt(),
                 0);

        // The whole file is kept as bytes, so the comparison after the second init catches any
        // write, even one that leaves the rows equal.
        const QByteArray before = [&] {
            QFile db(f.databaseFile());
            db.open(QIODevice::ReadOnly);
            return db.readAll();
        }();
        const Run again = admin({"init", "--dir", dir.path()});
        QCOMPARE(again.status, 1);
        QVERIFY(again.err.contains("already exists"));
        QFile db(f.databaseFile());
        QVERIFY(db.open(QIODevice::ReadOnly));
        QCOMPARE(db.readAll(), before);
    }

    void accounts()
    {
        QTemporaryDir dir;
        QCOMPARE(admin({"init", "--dir", dir.path()}).status, 0);
        QCOMPARE(admin({"user", "add", "admin", "--password-stdin", "--dir", dir.path()}, {"abc"}).status, 0);
        // Stored as the salted hash only; the old digest column stays empty.
        QVERIFY(PasswordHash::verify(
            "abc", scalar(dir.path(), "SELECT PassHash FROM Users WHERE UserName = 'admin'").toString()));
        QCOMPARE(scalar(dir.path(), "SELECT Password FROM Users WHERE UserName = 'admin'").toString(), QString());
        // The name is taken, so the add fails; the list at the end of this test shows admin once.
        QCOMPARE(admin({"user", "add", "admin", "--password-stdin", "--dir", dir.path()}, {"x"}).status, 1);
        // Without --password-stdin the password comes twice and must match.
        QCOMPARE(admin({"user", "add", "o'neil", "--dir", dir.path()}, {"رمز", "رمز"}).status, 0);
        // The quote in the name is doubled for SQL here, while the tool got it single: the name
        // must be stored exactly as given.
        QVERIFY(PasswordHash::verify(
            "رمز", scalar(dir.path(), "SELECT PassHash FROM Users WHERE UserName = 'o''neil'").toString()));
        QCOMPARE(admin({"user", "passwd", "admin", "--dir", dir.path()}, {"one", "two"}).status, 1);
        // The repeat finds no more input and gets the null string. The message has to say that the
        // password is needed twice.
        const Run once = admin({"user", "passwd", "admin", "--dir", dir.path()}, {"one"});
        QCOMPARE(once.status, 1);
        QVERIFY2(once.err.contains("twice"), qPrintable(once.err));
        // Neither failed change may touch the account: the first password still verifies.
        QVERIFY(PasswordHash::verify(
            "abc", scalar(dir.path(), "SELECT PassHash FROM Users WHERE UserName = 'admin'").toString()));
        QCOMPARE(admin({"user", "passwd", "admin", "--password-stdin", "--dir", dir.path()}, {"new"}).status, 0);
        QVERIFY(PasswordHash::verify(
            "new", scalar(dir.path(), "SELECT PassHash FROM Users WHERE UserName = 'admin'").toString()));
        QCOMPARE(admin({"user", "passwd", "nobody", "--password-stdin", "--dir", dir.path()}, {"x"}).status, 1);
        QCOMPARE(admin({"user", "add", "empty", "--password-stdin", "--dir", dir.path()}, {""}).status, 1);
        const Run list = admin({"user", "list", "--dir", dir.path()});
        QCOMPARE(list.status, 0);
        // One line per account: number, tab, name. The refused duplicate and the account with an
        // empty password left no row, so the numbers are 1 and 2.
        QCOMPARE(list.out, QStringLiteral("1\tadmin\n2\to'neil\n"));
    }

    void removeAccounts()
    {
        QTemporaryDir dir;
        QCOMPARE(admin({"init", "--dir", dir.path()}).status, 0);
        for (const char *name : {"a", "b"})
            QCOMPARE(admin({"user", "add", name, "--password-stdin", "--dir", dir.path()}, {"pw"}).status, 0);
        const auto names = [&] { return admin({"user", "list", "--dir", dir.path()}).out; };

        const Run unknown = admin({"user", "remove", "nobody", "--dir", dir.path()});
        QCOMPARE(unknown.status, 1);
        QVERIFY(unknown.err.contains("no user nobody"));
        QCOMPARE(admin({"user", "remove", "a", "--dir", dir.path()}).status, 0);
        // The account left keeps its number 2; removing the first does not renumber it.
        QCOMPARE(names(), QStringLiteral("2\tb\n"));
        // The last account stays unless asked for with --force.
        const Run last = admin({"user", "remove", "b", "--dir", dir.path()});
        QCOMPARE(last.status, 1);
        QVERIFY(last.err.contains("last account"));
        QCOMPARE(names(), QStringLiteral("2\tb\n"));
        QCOMPARE(admin({"user", "remove", "b", "--force", "--dir", dir.path()}).status, 0);
        QCOMPARE(names(), QString());
        // --force belongs to remove. For add it is a wrong argument, hence 2 rather than 1,
        // although the name is free and the password given.
        QCOMPARE(admin({"user", "add", "c", "--force", "--password-stdin", "--dir", dir.path()}, {"pw"}).status, 2);
    }

    void pipedPasswordOnTheRealTool_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stored");  // the password the account then has; empty: none made
        // Letters of several bytes with a space between them: the password is the whole line,
        // decoded, not its first word.
        QTest::newRow("twice") << QStringList{} << QByteArray("رمز عبور\nرمز عبور\n") << 0 << "رمز عبور";
        QTest::newRow("twice, no final line break") << QStringList{} << QByteArray("pw\npw") << 0 << "pw";
        // The two lines differ only in case, which is enough to refuse them.
        QTest::newRow("two that differ") << QStringList{} << QByteArray("pw\npW\n") << 1 << "";
        QTest::newRow("only once") << QStringList{} << QByteArray("pw\n") << 1 << "";
        QTest::newRow("nothing") << QStringList{} << QByteArray() << 1 << "";
        QTest::newRow("once with --password-stdin")
            << QStringList{"--password-stdin"} << QByteArray("pw\n") << 0 << "pw";
    }
    void pipedPasswordOnTheRealTool()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, input);
        QFETCH(int, status);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        QCOMPARE(admin({"init", "--dir", dir.path()}).status, 0);
        QProcess tool;
        tool.start(QStringLiteral(QAKB_ADMIN_BINARY),
                   QStringList{"user", "add", "admin", "--dir", dir.path()} + options);
        QVERIFY(tool.waitForStarted());
        tool.write(input);
        // Closing the pipe marks the end of input. Without it the rows with too few lines would
        // leave the tool waiting for more until the timeout.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(60000));
        // A crash also yields an exit code, so a normal exit is established before the code is
        // compared.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY2(tool.exitCode() == status, tool.readAllStandardError().constData());
        const QString hash = scalar(dir.path(), "SELECT PassHash FROM Users WHERE UserName = 'admin'").toString();
        // Checked in both directions: a refused password must leave no account, and an accepted
        // one must leave a hash.
        QCOMPARE(hash.isEmpty(), stored.isEmpty());
        if (!stored.isEmpty())
            QVERIFY(PasswordHash::verify(stored, hash));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"frobnicate"};
        QTest::newRow("unknown option") << QStringList{"init", "--frobnicate"};
        QTest::newRow("dir without folder") << QStringList{"init", "--dir"};
        QTest::newRow("user without name") << QStringList{"user", "add"};
        QTest::newRow("password as argument") << QStringList{"user", "add", "admin", "secret"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run r = admin(args);
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains("usage"));
    }

    // The tool takes --dir wherever it stands, for every command, before the command reads its
    // own arguments; a "--" ends the options, so a search text may begin with "--dir".
    void dirIsTakenWhereverItStands_data()
    {
        QTest::addColumn<QStringList>("args");  // "DIR": the knowledge base's folder
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");  // the start of what is written on standard output
        QTest::newRow("before the command") << QStringList{"--dir", "DIR", "user", "list"} << 0 << "";
        QTest::newRow("after it, as one word") << QStringList{"user", "list", "--dir=DIR"} << 0 << "";
        QTest::newRow("the last one counts")
            << QStringList{"--dir", "/nonexistent", "export", "--dir", "DIR"} << 0 << "{\"format\":\"qakb\"";
        // --dir splits the search's own options, so it must be taken out without parting --in from
        // its value.
        QTest::newRow("between a command's options")
            << QStringList{"search", "--count", "--dir", "DIR", "--in", "both", "نماز"} << 0 << "";
        QTest::newRow("a search text after --")
            << QStringList{"search", "--count", "--dir", "DIR", "--", "--dir=x"} << 0 << "0\n";
        QTest::newRow("no folder, for a command of its own") << QStringList{"backup", "--dir"} << 2 << "";
        // Falls back on the program folder given in admin(), which does not exist: a failure with
        // status 1, not a usage error.
        QTest::newRow("not given: the program's folder") << QStringList{"user", "list"} << 1 << "";
    }
    void dirIsTakenWhereverItStands()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QTemporaryDir dir;
        QCOMPARE(admin({"init", "--sample", "--dir", dir.path()}).status, 0);
        // Replaces DIR at the end of an argument, so both "DIR" and "--dir=DIR" get the real path.
        // The match is case-sensitive and leaves a plain "--dir" alone.
        args.replaceInStrings(QRegularExpression("DIR$"), dir.path());
        const Run r = admin(args);
        QCOMPARE(r.status, status);
        QVERIFY2(out.isEmpty() || r.out.startsWith(out), qPrintable(r.out + r.err));
        if (status == 2)
            QVERIFY(r.err.contains("--dir needs a folder"));
    }

    // A failure midway leaves no half-made knowledge base, and init run again completes it
    // without touching what was there.
    void failedInitCanBeRunAgain_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("disk full") << "disk full";
        QTest::newRow("Files in the way") << "Files in the way";
        QTest::newRow("Database in the way") << "Database in the way";
    }
    void failedInitCanBeRunAgain()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const AppFolders f(dir.path());
        const QString blocker = fault == "Files in the way" ? f.filesDir() : f.databaseDir();
        Run failed;
        if (fault == "disk full") {
            // The limit lasts for this block only, 65536 bytes per file, so the second init below
            // runs without it.
            FileSizeLimit limit(64 * 1024);
            failed = admin({"init", "--sample", "--dir", dir.path()});
        } else {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));  // a file where a folder belongs
            file.close();
            failed = admin({"init", "--sample", "--dir", dir.path()});
            // The removal must succeed, which also shows that the failed init left the blocking
            // file in place.
            QVERIFY(QFile::remove(blocker));
        }
        QCOMPARE(failed.status, 1);
        QVERIFY(!QFile::exists(f.databaseFile()));
        // Names that begin with a dot are hidden on Unix, so the listing asks for hidden entries;
        // otherwise leftovers named .qakb- would go unseen.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(left.filter(".qakb-").isEmpty(), qPrintable(left.join(' ')));

        // A reader's own font settings, made before the second run, are kept.
        if (fault == "disk full") {
            QVERIFY(QDir().mkpath(f.filesDir()));
            QFile fonts(f.fontIni());
            QVERIFY(fonts.open(QIODevice::WriteOnly));
            // 31 serves as a marker: found again after the second init, it shows that the existing
            // file was not replaced by the initial fonts.
            fonts.write("[Tree]\nSize=31\n");
        }
        const Run again = admin({"init", "--sample", "--dir", dir.path()});
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QVERIFY(QFile::exists(f.infoPage("Pasokh.rtf")));
        QVERIFY(QFile::exists(f.deploymentSettings()));
        QVERIFY(scalar(dir.path(), "SELECT COUNT(*) FROM Main").toInt() >= 20);
        if (fault == "disk full")
            QCOMPARE(FontSettings::read(f.fontIni())[FontSettings::Tree].size, QStringLiteral("31"));
    }

    void missingKnowledgeBaseFails()
    {
        QTemporaryDir dir;
        // The folder exists but init was never run in it. The arguments are right, so the status
        // is 1.
        const Run r = admin({"user", "list", "--dir", dir.path()});
        QCOMPARE(r.status, 1);
    }
};

QTEST_MAIN(TestAdminTool)
#include "tst_admintool.moc"
