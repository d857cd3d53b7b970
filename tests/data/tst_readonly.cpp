#include "tools/admincommands.h"
#include "store/database.h"
#include "support/fixture.h"
#include "core/passworddigest.h"
#include "store/storeerror.h"
#include "data/uDM.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <unistd.h>

// A knowledge base that cannot be written (read-only media, a share, another owner's files)
// opens for reading: browsing, searching and the admin tool's read commands work, every write
// is refused with a clear error, and nothing in the file or its folder changes.
class TestReadOnly : public QObject
{
    Q_OBJECT

    static int admin(const QStringList &args, QString *err = nullptr, QString *out = nullptr)
    {
        QString o, e;
        QTextStream os(&o), es(&e);
        AdminIo io{os, es, [](const QString &, bool) { return QStringLiteral("secret"); }};
        const int status = runAdminCommand(args, QString(), io);
        os.flush();
        es.flush();
        if (err)
            *err = e;
        if (out)
            *out = o;
        return status;
    }

    static void fill(Fixture &fx)
    {
        const qint64 top = fx.addBranch(QStringLiteral("احکام"));
        const qint64 child = fx.addBranch(QStringLiteral("نماز"), top);
        fx.addQuestion(child, QStringLiteral("نماز جماعت چگونه است"), QStringLiteral("پاسخ"));
        fx.addQuestion(top, QStringLiteral("پرسش دوم"), QStringLiteral("پاسخ دوم"));
        fx.addUser("admin", passwordDigest("secret"));
    }

    static QMap<QString, QByteArray> folderContents(const QString &dir)
    {
        QMap<QString, QByteArray> files;
        for (const QString &name : QDir(dir).entryList(QDir::Files)) {
            QFile f(QDir(dir).filePath(name));
            if (f.open(QIODevice::ReadOnly))
                files.insert(name, f.readAll());
        }
        return files;
    }

    // What a reader and the admin tool do with a knowledge base they cannot write; run in the
    // process that cannot write it.
    static void readAndRefuse(const QString &dir)
    {
        const QString dbDir = AppFolders(dir).databaseDir();
        const auto before = folderContents(dbDir);
        {
            TDM dm;
            dm.openKnowledgeBase(dbDir, QString());
            dm.openTables();
            QVERIFY(dm.database().isReadOnly());
            QCOMPARE(dm.branches().recordCount(), 2);
            QVERIFY(dm.branches().locate("Title", QStringLiteral("نماز")));
            dm.questions().setFilter(QStringLiteral("P = %1").arg(dm.branches().fieldByName("SubID").asInteger()));
            QCOMPARE(dm.questions().recordCount(), 1);
            QCOMPARE(dm.ShowTreePath(dm.questions().fieldByName("P").asString()), QStringLiteral("احکام/نماز"));
            QVERIFY(dm.signIn("admin", "secret"));

            dm.branches().edit();
            dm.branches().fieldByName("Title").setAsString("renamed");
            try {
                dm.branches().postOrCancel();
                QFAIL("a read-only knowledge base was written");
            } catch (const StoreError &e) {
                QCOMPARE(e.kind(), StoreError::Kind::ReadOnly);
                QVERIFY(e.userText().startsWith(StoreError::sentence(StoreError::Kind::ReadOnly)));
            }
            QCOMPARE(dm.branches().state(), DataSet::Browse);
            QVERIFY_THROWS_EXCEPTION(StoreError, dm.branches().remove());
            QCOMPARE(dm.branches().recordCount(), 2);
        }

        // The tool's read commands work; its writes exit 1 and say why.
        QString out, err;
        QCOMPARE(admin({"user", "list", "--dir", dir}, &err, &out), 0);
        QVERIFY(out.contains("admin"));
        QCOMPARE(admin({"search", QStringLiteral("نماز"), "--count", "--dir", dir}, &err, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("1"));
        QCOMPARE(admin({"export", "--dir", dir}, &err, &out), 0);
        QVERIFY(out.contains(QStringLiteral("نماز جماعت")));
        QCOMPARE(admin({"user", "add", "second", "--password-stdin", "--dir", dir}, &err), 1);
        QVERIFY2(err.contains("read-only"), qPrintable(err));
        QCOMPARE(admin({"user", "passwd", "admin", "--password-stdin", "--dir", dir}, &err), 1);
        QVERIFY2(err.contains("read-only"), qPrintable(err));

        QCOMPARE(folderContents(dbDir), before);
    }

private slots:
    void openedReadOnlyWhenAskedAndOlderSchemaStaysAsItIs()
    {
        Fixture fx;
        fill(fx);
        // A knowledge base from before the word index: read-only, it is not upgraded.
        for (const char *sql :
             {"DROP TRIGGER MainTextInsert", "DROP TRIGGER MainTextDelete", "DROP TRIGGER MainQTextUpdate",
              "DROP TRIGGER MainATextUpdate", "DROP TABLE QText", "DROP TABLE AText", "PRAGMA user_version=1"})
            fx.exec(QString::fromLatin1(sql));
        Database db;
        db.setDirectory(fx.folders().databaseDir());
        db.setForceReadOnly(true);
        db.open();
        QVERIFY(db.isReadOnly());
        QCOMPARE(db.schemaVersion(), 1);
        QCOMPARE(db.exec("SELECT COUNT(*) FROM Main").next(), true);
        try {
            Transaction t(db);
            QFAIL("a write transaction began");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::ReadOnly);
        }
        // A statement run outside a transaction is refused by the engine, with the same kind.
        try {
            db.exec("UPDATE Subject SET Title = 'x'");
            QFAIL("written");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::ReadOnly);
        }
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject WHERE Title = 'x'").toInt(), 0);
    }

    void readsAsAUserWhoCannotWrite()
    {
        const QByteArray childDir = qgetenv("QAKB_READONLY_CHILD");
        if (!childDir.isEmpty()) {
            // The child run: this process cannot write the files.
            readAndRefuse(QString::fromLocal8Bit(childDir));
            return;
        }
        QTemporaryDir base;
        const QString dir = base.filePath("kb");
        const QString target = AppFolders(dir).databaseDir();
        QVERIFY(QDir().mkpath(target));
        {
            // Everything in the main file, no journal beside it: as a knowledge base is shipped.
            Fixture made;
            fill(made);
            made.exec("PRAGMA wal_checkpoint(TRUNCATE)");
            QVERIFY(QFile::copy(made.folders().databaseFile(), AppFolders(dir).databaseFile()));
        }

        const auto setMode = [](const QString &path, QFile::Permissions p) { QVERIFY(QFile::setPermissions(path, p)); };
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions enterable = readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

        if (geteuid() != 0) {
            // Not the owner's write rights: folder and file read-only for this very user.
            setMode(base.path(), enterable | QFile::WriteOwner);
            setMode(dir, enterable | QFile::WriteOwner);
            setMode(AppFolders(dir).databaseFile(), readable);
            setMode(target, enterable);
            readAndRefuse(dir);
            setMode(target, enterable | QFile::WriteOwner);
            return;
        }
        // Root writes whatever the modes say: run the check as the unprivileged account.
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("setpriv is not available to run the check as an unprivileged user");
        const QString copy = base.filePath("tst_readonly");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        setMode(copy, enterable);
        setMode(base.path(), enterable);
        setMode(dir, enterable);
        setMode(target, enterable);
        setMode(AppFolders(dir).databaseFile(), readable | QFile::WriteOwner);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QAKB_READONLY_CHILD", dir);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", base.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", copy, "readsAsAUserWhoCannotWrite"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        if (output.contains("setpriv:"))
            QSKIP(qPrintable("cannot change to the unprivileged user here: " + QString::fromLocal8Bit(output)));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
};

QTEST_MAIN(TestReadOnly)
#include "tst_readonly.moc"
