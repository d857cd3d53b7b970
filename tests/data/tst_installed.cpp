#include "support/fixture.h"
#include "core/appfolders.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// The programs run as a shell runs them, each from a folder of its own (so that no knowledge
// base beside the build's programs is found), in an environment of the test's choosing.
class Machine
{
public:
    Machine()
    {
        QDir().mkpath(path("bin"));
        for (const char *binary : {QAKB_ADMIN_BINARY, QAKB_PROGRAM_BINARY}) {
            const QString copy = path("bin/") + QFileInfo(QString::fromLocal8Bit(binary)).fileName();
            QFile::copy(QString::fromLocal8Bit(binary), copy);
        }
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("QAKB_DIR");
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            m_env.remove(name);
        m_env.insert("LANG", "C.UTF-8");
        m_env.insert("HOME", path("home"));
        m_env.insert("XDG_DATA_HOME", path("home/.local/share"));
        m_env.insert("XDG_CONFIG_HOME", path("home/.config"));
        m_env.insert("XDG_DATA_DIRS", path("usr/local/share") + ":" + path("usr/share"));
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    QString path(const QString &name) const { return m_root.filePath(name); }
    void set(const QString &name, const QString &value) { m_env.insert(name, value); }
    void unset(const QString &name) { m_env.remove(name); }

    Run run(const QString &program, const QStringList &args, const QByteArray &input = QByteArray()) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(path("bin/") + program, args);
        Run r;
        if (!p.waitForStarted(10000))
            return r;
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    Run admin(const QStringList &args, const QByteArray &input = QByteArray()) const
    {
        return run("qakb-admin", args, input);
    }

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
};

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}

class TestInstalled : public QObject
{
    Q_OBJECT
private slots:
    // "where" and --version name the knowledge base the search finds, with how it was found;
    // init without --dir makes one where the search looks next.
    void toolFollowsTheSearchOrder()
    {
        Machine m;
        const QString beside = m.path("bin");
        const QString shared = m.path("usr/share/qakb");
        const QString own = m.path("home/.local/share/qakb");

        Run r = m.admin({"where"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(beside), qPrintable(r.err));
        r = m.admin({"--version"});
        QCOMPARE(r.status, 0);
        QVERIFY2(
            QRegularExpression("^qakb-admin \\d+\\.\\d+ \\(Qt 6[.0-9]+, SQLite 3[.0-9]+\\)\n").match(r.out).hasMatch(),
            qPrintable(r.out));
        QVERIFY2(r.out.contains("none found") && r.out.contains(beside), qPrintable(r.out));

        // Installed for every user: found, and named as such.
        QCOMPARE(m.admin({"init", "--sample", "--dir", shared}).status, 0);
        r = m.admin({"where"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, shared + "\n");
        QVERIFY2(m.admin({"-V"}).out.contains(shared + " (installed for every user, read-only)"), qPrintable(r.out));

        // The user's own comes before it.
        QCOMPARE(m.admin({"init", "--dir", own}).status, 0);
        QCOMPARE(m.admin({"where"}).out, own + "\n");
        QVERIFY(m.admin({"--version"}).out.contains(own + " (your own data folder)"));

        // QAKB_DIR before both; init without --dir makes it there.
        m.set("QAKB_DIR", m.path("env"));
        r = m.admin({"init"});
        QCOMPARE(r.status, 0);
        QVERIFY(QFileInfo::exists(m.path("env/Database/qakb.sqlite")));
        QCOMPARE(m.admin({"where"}).out, m.path("env") + "\n");

        // Beside the program before QAKB_DIR; --dir before everything.
        QCOMPARE(m.admin({"init", "--dir", beside}).status, 0);
        QCOMPARE(m.admin({"where"}).out, beside + "\n");
        QCOMPARE(m.admin({"where", "--dir", own}).out, own + "\n");
        QCOMPARE(m.admin({"user", "list", "--dir", m.path("nowhere")}).status, 1);

        // The program answers --version the same way, without a screen.
        m.set("QT_QPA_PLATFORM", "xcb");
        m.set("DISPLAY", ":99999");
        r = m.run("qakb", {"--version"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(beside + " (beside the program)"), qPrintable(r.out + r.err));
        r = m.run("qakb", {"--dir", own, "-V"});
        QVERIFY2(r.out.contains(own + " (the folder given)"), qPrintable(r.out + r.err));
        QVERIFY(m.run("qakb", {"--help"}).out.contains("--dir <DIR>"));
        r = m.run("qakb", {"--bogus"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains("bogus") && r.err.contains("--dir <DIR>"), qPrintable(r.err));
    }

    // A knowledge base installed for every user belongs to its package: the tool reads it and
    // writes nothing into it, not even as root.
    void installedKnowledgeBaseIsReadOnlyForEveryone()
    {
        Machine m;
        const QString shared = m.path("usr/share/qakb");
        QCOMPARE(m.admin({"init", "--sample", "--dir", shared}).status, 0);
        const QStringList files = filesUnder(shared);
        QVERIFY(files.contains("Database/qakb.sqlite"));

        Run r = m.admin({"search", "نماز"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.section(QLatin1Char('\n'), 0, 0).toInt() > 0, qPrintable(r.out + r.err));
        QCOMPARE(m.admin({"user", "list"}).status, 0);
        r = m.admin({"user", "add", "ali", "--password-stdin"}, "secret\n");
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains("read-only"), qPrintable(r.err));
        r = m.admin({"backup"});
        QCOMPARE(filesUnder(shared), files);
        QCOMPARE(m.admin({"user", "list"}).out, QString());
    }

    // The manual pages list every command and every option the programs take.
    void manualListsEveryCommandAndOption()
    {
        Machine m;
        const QString man = QStringLiteral(QAKB_FIXTURES "/../../packaging/man/");
        const QString adminPage = readAll(man + "qakb-admin.1.scd") + readAll(man + "knowledge-base.scd");
        QVERIFY(!adminPage.isEmpty());
        const QRegularExpression option("(?:^|[\\s\\[|(])(--?[A-Za-z][A-Za-z-]*)");

        // The commands are the lines of the help that start with a command word; each command's
        // own usage, which it prints for --help or as a complaint about it, names its options.
        const Run help = m.admin({"--help"});
        QCOMPARE(help.status, 0);
        QStringList commands;
        for (const QString &line : help.out.split('\n')) {
            const auto c = QRegularExpression("^  ([a-z]+(?: (?:add|passwd|remove|list))?)\\b").match(line);
            if (c.hasMatch())
                commands << c.captured(1);
        }
        QVERIFY2(commands.size() >= 14, qPrintable(commands.join(", ")));
        QString usages = help.out;
        for (const QString &command : commands) {
            QVERIFY2(adminPage.contains("*" + command + "*"), qPrintable("the manual lacks the command " + command));
            const Run own = m.admin(command.split(' ') + QStringList{"--help"});
            usages += own.out + own.err;
        }
        QSet<QString> options;
        for (auto it = option.globalMatch(usages); it.hasNext();)
            options << it.next().captured(1);
        QVERIFY(options.contains("--dir") && options.contains("--with-accounts"));
        for (const QString &o : options)
            QVERIFY2(adminPage.contains("*" + o + "*"), qPrintable("the manual of qakb-admin lacks " + o));

        const QString programPage = readAll(man + "qakb.1.scd");
        for (auto it = option.globalMatch(m.run("qakb", {"--help"}).out); it.hasNext();) {
            const QString o = it.next().captured(1);
            QVERIFY2(programPage.contains("*" + o + "*"), qPrintable("the manual of qakb lacks " + o));
        }
        for (const char *section : {"# EXIT STATUS", "# FILES", "# ENVIRONMENT", "# KNOWLEDGE BASE"})
            QVERIFY(adminPage.contains(QLatin1String(section)));
    }
};

QTEST_GUILESS_MAIN(TestInstalled)
#include "tst_installed.moc"
