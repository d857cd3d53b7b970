/*
 * Runs the admin tool and the Backup calls on small knowledge bases and checks which copies appear
 * in the Backups folder beside the database. State is judged by whole exports taken before and
 * after, so a restore has to bring back accounts and branches as well as questions. Calls made
 * directly on Backup need a Database whose directory was set and which was then opened; commands
 * go through admin() and are judged by exit status and message. The tests cover restoring,
 * pruning, the daily copy, file permissions, a killed run and a copy that cannot be made.
 */
#include "support/adminrun.h"
#include "store/backup.h"
#include "data/branchdelete.h"
#include "store/database.h"
#include "support/fixture.h"
#include "core/inifile.h"
#include "store/storeerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <QtTest>

// Copies of the knowledge base: made before what destroys data, kept within the settings,
// put back whole; a copy that cannot be made stops the command.
class TestBackup : public QObject
{
    Q_OBJECT

private:
    using Result = AdminRun;
    static Result admin(const QStringList &args, const QString &dir) { return runAdmin(args, dir); }
    // Everything the knowledge base holds, accounts included, as the export writes it.
    static QString contents(const Fixture &kb)
    {
        // A failed export comes back as text of its own, so a comparison with a good export fails
        // and shows the reason instead of an empty string.
        const Result r = admin({"export", "--with-accounts"}, kb.dir());
        return r.status == 0 ? r.out : QStringLiteral("export failed: ") + r.err;
    }
    static QStringList copies(const Fixture &kb)
    {
        // File names begin with fixed-width date and time, so sorting by name is sorting by age:
        // first() is the oldest copy and last() the newest. A folder that does not exist yet gives
        // an empty list, and QDir::Files keeps folders out of the count.
        return QDir(kb.folders().databaseDir() + "/Backups").entryList({"*.sqlite"}, QDir::Files, QDir::Name);
    }
    // One branch below another, one question in each, and one account. The tests rely on Main
    // holding two rows, on exactly one branch having Parent 0, and on both questions beginning
    // with the same word.
    static void fill(Fixture &kb)
    {
        const qint64 top = kb.addBranch(QStringLiteral("\u0641\u0642\u0647"));
        const qint64 sub = kb.addBranch(QStringLiteral("\u0646\u0645\u0627\u0632"), top);
        kb.addQuestion(top, QStringLiteral("\u0633\u0648\u0627\u0644 \u06CC\u06A9"),
                       QStringLiteral("\u067E\u0627\u0633\u062E"));
        kb.addQuestion(sub, QStringLiteral("\u0633\u0648\u0627\u0644 \u062F\u0648"),
                       QStringLiteral("\u062C\u0648\u0627\u0628"));
        kb.addUser(QStringLiteral("admin"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    }

private slots:
    void restoreBringsBackWhatADeleteTook()
    {
        Fixture kb;
        fill(kb);
        const QString before = contents(kb);
        {
            Database db;
            db.setDirectory(kb.folders().databaseDir());
            db.open();
            // The copy has to come before the transaction, because it must hold the rows that the
            // delete takes. The call returns the path of the copy, which the settings test also
            // uses for the file name.
            QVERIFY(!Backup::beforeCommand(db, QStringLiteral("delete-branch")).isEmpty());
            Transaction t(db);
            const qint64 top = kb.scalar(QStringLiteral("SELECT SubID FROM Subject WHERE Parent = 0")).toLongLong();
            // This removes the questions and the branches below but keeps the record of the top
            // branch itself, hence the separate DELETE after it. Both run in one transaction.
            deleteBranchContents(db, top);
            db.exec(QStringLiteral("DELETE FROM Subject WHERE SubID = ?"), {top});
            t.commit();
        }
        QCOMPARE(kb.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 0);
        const QString afterDelete = contents(kb);
        QStringList made = copies(kb);
        QCOMPARE(made.size(), 1);
        // The name is a date, six digits of time, three digits of milliseconds and then the
        // command that asked for the copy. The anchors at both ends refuse anything before or
        // after that.
        QVERIFY2(
            made.first().contains(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.\\d{3}_delete-branch\\.sqlite$")),
            qPrintable(made.first()));

        // Another connection stays open across the restore and then reads the restored data.
        Database reader;
        reader.setDirectory(kb.folders().databaseDir());
        reader.open();
        const Result restored = admin({"restore", kb.folders().databaseDir() + "/Backups/" + made.first()}, kb.dir());
        QVERIFY2(restored.status == 0, qPrintable(restored.err));
        QCOMPARE(contents(kb), before);
        // Main was counted as empty before the restore, so 0 here would mean that the reader still
        // sees the old content; 2 is what fill() added.
        QSqlQuery q = reader.exec(QStringLiteral("SELECT COUNT(*) FROM Main"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        // The three quoted letters are the beginning of the four-letter word that opens both
        // questions, so the index has to find part of a word, and find it in both rows.
        q = reader.exec(QStringLiteral("SELECT COUNT(*) FROM QText WHERE QText MATCH ?"),
                        {QStringLiteral("\"\u0633\u0648\u0627\"")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);  // the word index came back with the questions
        QCOMPARE(kb.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        // The state the restore replaced was kept, and can itself be put back.
        made = copies(kb);
        QCOMPARE(made.size(), 2);
        // The copy made by the restore is the newer one and so sorts last. It holds the emptied
        // state, which is why putting it back must give afterDelete and not before.
        QVERIFY(made.last().endsWith(QLatin1String("_restore.sqlite")));
        QCOMPARE(admin({"restore", kb.folders().databaseDir() + "/Backups/" + made.last()}, kb.dir()).status, 0);
        QCOMPARE(contents(kb), afterDelete);
    }

    void backupOnDemandAndRestoreChecksTheFile()
    {
        Fixture kb;
        fill(kb);
        const QString before = contents(kb);
        // This lies outside the Backups folder, so copies() does not count it and the plain backup
        // below is the only one listed there.
        const QString copy = kb.dir() + "/copy.sqlite";
        const Result made = admin({"backup", "-o", copy}, kb.dir());
        QVERIFY2(made.status == 0, qPrintable(made.err));
        QCOMPARE(admin({"backup", "-o", copy}, kb.dir()).status, 1);  // never over an existing file
        QCOMPARE(admin({"backup"}, kb.dir()).status, 0);
        QVERIFY(copies(kb).constFirst().endsWith(QLatin1String("_manual.sqlite")));

        // Both a loss of rows and a change to rows that stay are made, so the final comparison
        // shows that the restore replaces everything and does not merely add what is missing.
        kb.exec(QStringLiteral("DELETE FROM Main"));
        kb.exec(QStringLiteral("UPDATE Subject SET Title = 'changed'"));
        const QString changed = contents(kb);

        // What is not a knowledge base is refused before anything is touched.
        const QString junk = kb.dir() + "/junk.sqlite";
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file has a plausible size but no SQLite header.
        f.write(QByteArray(8192, 'x'));
        f.close();
        const QString otherDb = kb.dir() + "/other.sqlite";
        {
            // This file is a sound SQLite database made by the program itself, with just the Users
            // table taken away. Refusing it needs a look at the tables; being able to open the
            // file is not enough.
            Database::create(kb.dir() + "/other");
            QVERIFY(QFile::rename(kb.dir() + "/other/qakb.sqlite", otherDb));
            Database other;
            other.setDirectory(kb.dir() + "/other");
            QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "plain");
            raw.setDatabaseName(otherDb);
            QVERIFY(raw.open());
            QSqlQuery(raw).exec("DROP TABLE Users");
            raw.close();
        }
        // Qt wants a connection removed only when no QSqlDatabase or QSqlQuery still uses it, so
        // this stands after the block in which raw goes out of scope.
        QSqlDatabase::removeDatabase("plain");
        for (const QString &bad : {junk, otherDb, kb.dir() + "/missing.sqlite"}) {
            const Result r = admin({"restore", bad}, kb.dir());
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("is not a knowledge base of questions and answers"), qPrintable(r.err));
        }
        // Still only the manual copy: a refused restore does not get as far as keeping a copy of
        // the current state.
        QCOMPARE(copies(kb).size(), 1);
        QCOMPARE(contents(kb), changed);
        // Status 2 stands for wrong arguments, here a missing file name, while 1 stands for a
        // command that was understood but failed.
        QCOMPARE(admin({"restore"}, kb.dir()).status, 2);

        QCOMPARE(admin({"restore", copy}, kb.dir()).status, 0);
        QCOMPARE(contents(kb), before);
    }

    void keepsTheNewestWithinTheSettings()
    {
        Fixture kb;
        fill(kb);
        QVERIFY(IniFile::writeString(kb.folders().deploymentSettings(), "Backup", "Keep", "3"));
        Database db;
        db.setDirectory(kb.folders().databaseDir());
        db.open();
        QStringList made;
        // With Keep at 3, five copies leave the last three: made.mid(2) drops entries 0 and 1.
        // Comparing names in order also shows that copies made in quick succession get distinct
        // names that sort by age.
        for (int i = 0; i < 5; ++i)
            made << QFileInfo(Backup::beforeCommand(db, QStringLiteral("delete-branch"))).fileName();
        QCOMPARE(copies(kb), made.mid(2));
        QCOMPARE(Backup::Settings::load(kb.folders().deploymentSettings()).keep, 3);
        // The setting is written with its percent sign and must be read as the plain number 25.
        QVERIFY(IniFile::writeString(kb.folders().deploymentSettings(), "Backup", "MaxDiskShare", "25%"));
        QCOMPARE(Backup::Settings::load(kb.folders().deploymentSettings()).maxDiskPercent, 25);
    }

    void firstWriteOfTheDayMakesOne()
    {
        Fixture kb;
        fill(kb);
        Database db;
        db.setDirectory(kb.folders().databaseDir());
        db.open();
        // The hook belongs to this Database object and acts when a transaction begins, so it must
        // be installed before the first Transaction.
        Backup::installDailyHook(db);
        // The first of the three transactions makes the copy; the other two find one from the same
        // day and make none.
        for (int i = 0; i < 3; ++i) {
            Transaction t(db);
            db.exec(QStringLiteral("UPDATE Subject SET Title = ?"), {QString::number(i)});
            t.commit();
        }
        QCOMPARE(copies(kb).size(), 1);
        QVERIFY(copies(kb).first().endsWith(QLatin1String("_daily.sqlite")));

        // A copy made earlier today by another command counts as today's.
        Fixture other;
        Database second;
        second.setDirectory(other.folders().databaseDir());
        second.open();
        Backup::beforeCommand(second, QStringLiteral("import"));
        Backup::installDailyHook(second);
        // Beginning a transaction is enough to set off the hook, so no statement is needed. The
        // copy made under the name import is already there, and the count stays at 1.
        Transaction t(second);
        t.commit();
        QCOMPARE(copies(other).size(), 1);
    }

    void copiesAreTheirOwnersAlone()
    {
        Fixture kb;
        fill(kb);
        // A folder made before copies were kept private.
        const QString backups = kb.folders().databaseDir() + "/Backups";
        QVERIFY(QDir().mkpath(backups));
        QVERIFY(QFile::setPermissions(backups,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        QCOMPARE(admin({"backup"}, kb.dir()).status, 0);
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // Only the bits for group and others are compared; they must be gone although the folder
        // existed with wider permissions before the command ran.
        QCOMPARE(QFileInfo(backups).permissions() & others, QFile::Permissions());
        QCOMPARE(copies(kb).size(), 1);
        // A copy is a plain data file, so the owner's execute bit must be off as well; the folder
        // above needs that bit to be entered.
        QCOMPARE(QFileInfo(backups + "/" + copies(kb).first()).permissions() & (others | QFile::ExeOwner),
                 QFile::Permissions());
        const QString copy = kb.dir() + "/copy.sqlite";
        QCOMPARE(admin({"backup", "-o", copy}, kb.dir()).status, 0);
        QCOMPARE(QFileInfo(copy).permissions() & (others | QFile::ExeOwner), QFile::Permissions());
    }

    // A command stopped with kill -9 in the middle of its copy leaves nothing that looks whole,
    // and the next run clears what it left and succeeds.
    void interruptedCopiesLeaveNothingThatLooksWhole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("backup") << "backup";
        QTest::newRow("backup -o") << "backup -o";
        QTest::newRow("publish") << "publish";
    }
    void interruptedCopiesLeaveNothingThatLooksWhole()
    {
        QFETCH(QString, command);
        Fixture kb;
        // fill() must come first because the mass insert hangs its rows on the lowest SubID. It
        // adds 3000 answers of 20000 characters, about 60 MB of text.
        fill(kb);
        // Large enough that the copy takes a while.
        kb.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                               "INSERT INTO Main (P, Q, A) SELECT (SELECT MIN(SubID) FROM Subject), 'q' || i, "
                               "printf('%.*c', 20000, 'x') FROM n"));
        QTemporaryDir out;
        const QString target = out.filePath("copy.sqlite");
        QStringList args;
        QString watched;  // where the work folder appears
        if (command == "backup") {
            args = {"backup"};
            watched = kb.folders().databaseDir() + "/Backups";
        } else if (command == "backup -o") {
            args = {"backup", "-o", target};
            watched = out.path();
        } else {
            args = {"publish", "--from", kb.dir(), "--to", out.path()};
            watched = AppFolders(out.path()).databaseDir();
        }
        // The folder is listed anew at each call, since the loop below waits for an entry to
        // appear. QDir::Hidden is needed because the names begin with a dot.
        const auto workFolders = [&watched] {
            return QDir(watched).entryList({".qakb-work-*"}, QDir::Dirs | QDir::Hidden);
        };
        QProcess tool;
        // The tool is started directly because the test needs its process id while it is still
        // running.
        tool.start(QStringLiteral(QAKB_ADMIN_BINARY), args + QStringList{"--dir", kb.dir()});
        QVERIFY(tool.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // Looking every 200 microseconds lets the kill land soon after the work folder appears,
        // while the copy is still being written. The wait is bounded at 30 seconds.
        while (workFolders().isEmpty() && tool.state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::usleep(200);
        QVERIFY2(!workFolders().isEmpty(), "the command finished before it could be stopped");
        // SIGKILL cannot be caught, so the tool gets no chance to tidy up. Waiting for its end
        // afterwards makes sure nothing more is written while the folders are examined.
        kill(pid_t(tool.processId()), SIGKILL);
        QVERIFY(tool.waitForFinished(10000));

        // Nothing under the name of a finished copy; the stopped run's work is still there.
        QCOMPARE(copies(kb), QStringList());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(AppFolders(out.path()).databaseFile()));
        QCOMPARE(workFolders().size(), 1);
        // What an earlier kind of publish left behind goes too.
        if (command == "publish")
            QVERIFY(QDir().mkpath(watched + "/.publish-Ab12Cd"));

        // The arguments are the same as in the stopped run. For backup -o this can succeed only if
        // that run left no file at the target, since an existing file is refused.
        const Result again = admin(args, kb.dir());
        QVERIFY2(again.status == 0, qPrintable(again.err));
        QCOMPARE(workFolders(), QStringList());
        QCOMPARE(QDir(watched).entryList({".publish-*"}, QDir::Dirs | QDir::Hidden), QStringList());
        if (command == "backup")
            QCOMPARE(copies(kb).size(), 1);
        else if (command == "backup -o")
            QVERIFY(QFileInfo(target).size() > 0);
        else
            QVERIFY(QFileInfo(AppFolders(out.path()).databaseFile()).size() > 0);
    }

    void failedBackupStopsTheCommand()
    {
        Fixture kb;
        fill(kb);
        // A file where the Backups folder should be: no copy can be made.
        QFile blocker(kb.folders().databaseDir() + "/Backups");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString before = contents(kb);

        Database db;
        db.setDirectory(kb.folders().databaseDir());
        db.open();
        Backup::installDailyHook(db);
        try {
            // The constructor itself must throw, because the hook runs at the beginning of the
            // transaction; the line after it is reached only if no exception came.
            Transaction t(db);
            QFAIL("the write went on without a copy");
        } catch (const StoreError &e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("The backup of the knowledge base was not made")),
                     qPrintable(e.text()));
        }
        // The refused beginning must not count as an open transaction, or later writes on this
        // connection would be taken as nested in it.
        QCOMPARE(db.transactionDepth(), 0);

        const QString path = kb.dir() + "/one.jsonl";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file has a header line and no questions, so the import must stop for want of a copy
        // even when it would add nothing.
        file.write("{\"format\":\"qakb\",\"version\":1}\n");
        file.close();
        Fixture empty;
        QFile emptyBlocker(empty.folders().databaseDir() + "/Backups");
        QVERIFY(emptyBlocker.open(QIODevice::WriteOnly));
        emptyBlocker.close();
        const Result import = admin({"import", path}, empty.dir());
        QCOMPARE(import.status, 1);
        QVERIFY2(import.err.contains(QStringLiteral("The backup of the knowledge base was not made")),
                 qPrintable(import.err));
        QCOMPARE(admin({"backup"}, kb.dir()).status, 1);
        QCOMPARE(admin({"restore", kb.folders().databaseFile()}, kb.dir()).status, 1);
        QCOMPARE(contents(kb), before);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
