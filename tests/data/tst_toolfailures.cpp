#include "tools/admincommands.h"
#include "support/filesizelimit.h"
#include "support/fixture.h"
#include "store/database.h"
#include "data/newknowledgebase.h"
#include "core/appfolders.h"
#include "store/storeerror.h"
#include "core/passworddigest.h"
#include "core/messagelanguage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QtTest>
#include <memory>
#include <unistd.h>

// A read-only knowledge base, a full disk and another program's write lock, met by every
// command of the admin tool that writes: each says what happened in the program's one sentence
// for it (under a Persian locale, word for word the windows' own), with the engine's words after
// it, exits 1 and changes nothing.
class TestToolFailures : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status = 0;
        QString out, err;
    };
    // In this process, a password typed twice wherever one is asked for.
    static Run admin(const QStringList &args, const QString &dir)
    {
        Run r;
        QTextStream out(&r.out), err(&r.err);
        AdminIo io{out, err, [](const QString &, bool) { return QStringLiteral("pass word"); }};
        r.status = runAdminCommand(args + QStringList{"--dir", dir}, QString(), io);
        out.flush();
        err.flush();
        return r;
    }
    static void fill(Fixture &kb)
    {
        const qint64 top = kb.addBranch(QStringLiteral("فقه"));
        kb.addQuestion(top, QStringLiteral("سوال یک"), QStringLiteral("پاسخ یک"));
        kb.addUser(QStringLiteral("admin"), passwordDigest(QStringLiteral("secret")));
    }
    static QByteArray fileState(const QString &dbFile)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile f(dbFile + suffix);
            if (f.open(QIODevice::ReadOnly))
                hash.addData(f.readAll());
        }
        return hash.result();
    }
    // The commands that write, as argument lists; %1 stands for a scratch folder of the test.
    static void addCommandRows(const QStringList &commands)
    {
        QTest::addColumn<QStringList>("command");
        for (const QString &c : commands)
            QTest::newRow(qPrintable(c)) << c.split(QLatin1Char(' '));
    }
    // A knowledge base for the command: a copy of it to restore, an export to import (into it
    // emptied), a trigger of its own for check --repair to mend.
    static void prepare(Fixture &kb, const QTemporaryDir &scratch, const QStringList &command)
    {
        fill(kb);
        QCOMPARE(admin({"backup", "-o", scratch.filePath("copy.sqlite")}, kb.dir()).status, 0);
        kb.exec("UPDATE Main SET A = 'changed since'");
        QFile one(scratch.filePath("one.jsonl"));
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.write("{\"format\":\"qakb\",\"version\":1}\n");
        one.close();
        kb.exec("CREATE TRIGGER Stray AFTER INSERT ON Users BEGIN SELECT 1; END");
        if (command.first() == "import")
            kb.exec("DELETE FROM Main"), kb.exec("DELETE FROM Subject");
    }
    static QStringList withScratch(QStringList command, const QString &scratch)
    {
        for (QString &a : command)
            a.replace(QStringLiteral("%1"), scratch);
        return command;
    }

private slots:
    void initTestCase()
    {
        qputenv("LC_ALL", "fa_IR.UTF-8");
        installMessageTranslations(qApp);
        QVERIFY(persianMessages());
    }

    void fullDisk_data()
    {
        addCommandRows({"import %1/one.jsonl", "restore %1/copy.sqlite", "backup", "backup -o %1/new.sqlite",
                        "export -o %1/out.jsonl", "user add second", "user passwd admin", "check --repair"});
    }
    void fullDisk()
    {
        QFETCH(QStringList, command);
        Fixture kb;
        QTemporaryDir scratch;
        prepare(kb, scratch, command);
        const QByteArray before = fileState(kb.folders().databaseFile());
        Run r;
        {
            // No file of this process may grow: every write fails as on a full disk.
            const FileSizeLimit full(1);
            r = admin(withScratch(command, scratch.path()), kb.dir());
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(StoreError::sentence(StoreError::Kind::DiskFull)), qPrintable(r.err));
        QCOMPARE(fileState(kb.folders().databaseFile()), before);
        QVERIFY(!QFileInfo::exists(scratch.filePath("new.sqlite")));
        QVERIFY(!QFileInfo::exists(scratch.filePath("out.jsonl")));
        QCOMPARE(QDir(scratch.path()).entryList({".qakb-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The copy made first fits; the import's own writes then meet the full disk.
    void fullDiskWhileImporting()
    {
        Fixture kb;
        QTemporaryDir scratch;
        QFile big(scratch.filePath("big.jsonl"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("{\"format\":\"qakb\",\"version\":1}\n{\"table\":\"Subject\",\"SubID\":1,\"Title\":\"t\"}\n");
        for (int i = 1; i <= 500; ++i)
            big.write(QStringLiteral("{\"table\":\"Main\",\"ID\":%1,\"P\":1,\"Q\":\"%2\"}\n")
                          .arg(i)
                          .arg(QString(2000, QChar(0x0633)))
                          .toUtf8());
        big.close();
        kb.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        const QByteArray before = fileState(kb.folders().databaseFile());
        Run r;
        {
            const FileSizeLimit full(QFileInfo(kb.folders().databaseFile()).size() + 65536);
            r = admin({"import", big.fileName()}, kb.dir());
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(StoreError::sentence(StoreError::Kind::DiskFull)), qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("نسخه پشتیبان")), qPrintable(r.err));  // the copy was made
        QCOMPARE(kb.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
        kb.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        QCOMPARE(fileState(kb.folders().databaseFile()), before);
    }

    // The same with no other program on the file, where the import writes a rollback journal:
    // the file stays as it was, and once there is room again it opens with its log and takes
    // the import.
    void fullDiskWhileImportingAlone()
    {
        QTemporaryDir kb, scratch;
        createKnowledgeBase(kb.path(), false);
        const AppFolders folders(kb.path());
        QFile big(scratch.filePath("big.jsonl"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write("{\"format\":\"qakb\",\"version\":1}\n{\"table\":\"Subject\",\"SubID\":1,\"Title\":\"t\"}\n");
        for (int i = 1; i <= 500; ++i)
            big.write(QStringLiteral("{\"table\":\"Main\",\"ID\":%1,\"P\":1,\"Q\":\"%2\"}\n")
                          .arg(i)
                          .arg(QString(2000, QChar(0x0633)))
                          .toUtf8());
        big.close();
        // What the file holds, read as the engine reads it (the journal mode's switches rewrite
        // the header's counters, so the bytes are no measure).
        const auto content = [&] {
            QString all;
            Database db;
            db.setDirectory(folders.databaseDir());
            db.open();
            for (const char *sql :
                 {"SELECT group_concat(type || name || ifnull(sql, ''), '|') FROM (SELECT * FROM sqlite_master "
                  "ORDER BY name)",
                  "SELECT COUNT(*) FROM Subject", "SELECT COUNT(*) FROM Main", "SELECT hex(Main) FROM tbPic",
                  "PRAGMA integrity_check"}) {
                QSqlQuery q = db.exec(QLatin1String(sql));
                all += (q.next() ? q.value(0).toString() : QStringLiteral("-")) + QLatin1Char('\n');
            }
            return all;
        };
        const QString before = content();
        Run r;
        {
            const FileSizeLimit full(QFileInfo(folders.databaseFile()).size() + 65536);
            r = admin({"import", big.fileName()}, kb.path());
        }
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(StoreError::sentence(StoreError::Kind::DiskFull)), qPrintable(r.err));
        QCOMPARE(content(), before);
        QCOMPARE(admin({"import", big.fileName()}, kb.path()).status, 0);
        Database db;
        db.setDirectory(folders.databaseDir());
        db.open();
        QSqlQuery mode = db.exec(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        QSqlQuery count = db.exec(QStringLiteral("SELECT COUNT(*) FROM Main"));
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 500);
    }

    void heldLock_data()
    {
        addCommandRows({"import %1/one.jsonl", "restore %1/copy.sqlite", "user add second", "check --repair"});
    }
    void heldLock()
    {
        QFETCH(QStringList, command);
        Fixture kb;
        QTemporaryDir scratch;
        prepare(kb, scratch, command);
        const QString rows = kb.scalar("SELECT group_concat(ID || Q || A) FROM Main").toString();
        // Another program holds the write lock past the tool's wait.
        Database other;
        other.setDirectory(kb.folders().databaseDir());
        other.open();
        other.begin();
        const Run r = admin(withScratch(command, scratch.path()), kb.dir());
        other.rollback();
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(StoreError::sentence(StoreError::Kind::Busy)), qPrintable(r.err));
        QVERIFY2(r.err.contains("locked"), qPrintable(r.err));  // the engine's words after it
        QCOMPARE(kb.scalar("SELECT group_concat(ID || Q || A) FROM Main").toString(), rows);
        QCOMPARE(kb.scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
    }

    // Run as a user who may not write the files (root writes whatever the modes say).
    void readOnly()
    {
        const QByteArray childDir = qgetenv("QAKB_READONLY_CHILD");
        if (!childDir.isEmpty()) {
            const QString dir = QString::fromLocal8Bit(childDir);
            const QString scratch = QString::fromLocal8Bit(qgetenv("QAKB_SCRATCH"));
            const QByteArray before = fileState(AppFolders(dir).databaseFile());
            for (const char *c : {"import %1/one.jsonl", "restore %1/copy.sqlite", "backup", "user add second",
                                  "user passwd admin", "check --repair"}) {
                const Run r = admin(withScratch(QString::fromLatin1(c).split(' '), scratch), dir);
                QVERIFY2(r.status == 1 && r.err.contains(StoreError::sentence(StoreError::Kind::ReadOnly)),
                         qPrintable(QString::fromLatin1(c) + ": " + r.err));
            }
            // A copy elsewhere is what a read-only knowledge base can still give.
            const Run copied = admin({"backup", "-o", scratch + "/elsewhere.sqlite"}, dir);
            QVERIFY2(copied.status == 0, qPrintable(copied.err));
            QCOMPARE(fileState(AppFolders(dir).databaseFile()), before);
            return;
        }
        if (geteuid() != 0)
            QSKIP("runs as root, which then runs the commands as an unprivileged user");
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is not available to run the commands as an unprivileged user");
        QTemporaryDir base;
        const QString dir = base.filePath("kb");
        const QString scratch = base.filePath("scratch");
        QVERIFY(QDir().mkpath(AppFolders(dir).databaseDir()));
        QVERIFY(QDir().mkpath(scratch));
        {
            Fixture made;
            fill(made);
            // Something for check --repair to mend.
            made.exec("CREATE TRIGGER Stray AFTER INSERT ON Users BEGIN SELECT 1; END");
            made.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            QVERIFY(QFile::copy(made.folders().databaseFile(), AppFolders(dir).databaseFile()));
            QVERIFY(QFile::copy(made.folders().databaseFile(), scratch + "/copy.sqlite"));
        }
        QFile one(scratch + "/one.jsonl");
        QVERIFY(one.open(QIODevice::WriteOnly));
        one.write("{\"format\":\"qakb\",\"version\":1}\n");
        one.close();
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions enterable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        const QString copy = base.filePath("tst_toolfailures");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        for (const QString &path : {base.path(), dir, AppFolders(dir).databaseDir(), copy})
            QVERIFY(QFile::setPermissions(path, enterable | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(AppFolders(dir).databaseFile(), readable | QFile::WriteOwner));
        // The scratch folder is the unprivileged user's own.
        QVERIFY(chown(QFile::encodeName(scratch).constData(), 65534, 65534) == 0);
        for (const QString &name : QDir(scratch).entryList(QDir::Files))
            QVERIFY(chown(QFile::encodeName(scratch + "/" + name).constData(), 65534, 65534) == 0);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QAKB_READONLY_CHILD", dir);
        env.insert("QAKB_SCRATCH", scratch);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", scratch);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", copy, "readOnly"});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        if (output.contains("setpriv:"))
            QSKIP(qPrintable("cannot change to the unprivileged user here: " + QString::fromLocal8Bit(output)));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
};

QTEST_MAIN(TestToolFailures)
#include "tst_toolfailures.moc"
