#include "core/appfolders.h"
#include "core/fontsettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {
using Place = AppFolders::Place;

// The folders a search may look in, each under one temporary folder; those named in `with`
// hold a knowledge base (a Database/ folder).
struct Places
{
    QTemporaryDir root;
    QString path(const QString &name) const { return root.filePath(name); }

    KnowledgeBaseSearch search(const QStringList &with, bool installed, bool given, bool environment)
    {
        for (const char *name : {"program", "given", "environment", "user", "system1", "system2"}) {
            QDir().mkpath(path(name));
            if (with.contains(QLatin1String(name)))
                QDir().mkpath(path(name) + "/Database");
        }
        KnowledgeBaseSearch s;
        s.programDir = path("program");
        s.installed = installed;
        s.given = given ? path("given") : QString();
        s.environment = environment ? path("environment") : QString();
        s.userDataDir = path("user");
        s.systemDirs = {path("system1"), path("system2")};
        return s;
    }
};

QString nameOf(const Places &p, const AppFolders &f)
{
    return QDir(p.root.path()).relativeFilePath(f.base());
}
}

class TestAppFolders : public QObject
{
    Q_OBJECT
private slots:
    void searchOrder_data()
    {
        QTest::addColumn<QStringList>("with");  // the folders that hold a knowledge base
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("given");
        QTest::addColumn<bool>("environment");
        QTest::addColumn<QString>("found");
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("newOne");  // where init without --dir makes one

        const QStringList all{"program", "given", "environment", "user", "system1", "system2"};
        QTest::newRow("--dir wins over everything")
            << all << false << true << true << "given" << int(Place::Given) << "given";
        QTest::newRow("--dir is taken even when empty")
            << QStringList{"program", "user"} << false << true << false << "given" << int(Place::Given) << "given";
        QTest::newRow("beside the program before QAKB_DIR")
            << all << false << false << true << "program" << int(Place::BesideProgram) << "environment";
        QTest::newRow("beside an installed program too") << QStringList{"program", "user"} << true << false << false
                                                         << "program" << int(Place::BesideProgram) << "user";
        QTest::newRow("QAKB_DIR before the user's folder, even empty")
            << QStringList{"user", "system1"} << true << false << true << "environment" << int(Place::Environment)
            << "environment";
        QTest::newRow("the user's folder before the system's")
            << QStringList{"user", "system1", "system2"} << true << false << false << "user" << int(Place::UserData)
            << "user";
        QTest::newRow("the first system folder that holds one")
            << QStringList{"system2"} << true << false << false << "system2" << int(Place::System) << "user";
        QTest::newRow("none, installed: the user's folder")
            << QStringList{} << true << false << false << "user" << int(Place::UserData) << "user";
        QTest::newRow("none, not installed: beside the program")
            << QStringList{} << false << false << false << "program" << int(Place::BesideProgram) << "program";
        QTest::newRow("a build tree finds the system's knowledge base")
            << QStringList{"system1"} << false << false << false << "system1" << int(Place::System) << "program";
    }

    void searchOrder()
    {
        QFETCH(QStringList, with);
        QFETCH(bool, installed);
        QFETCH(bool, given);
        QFETCH(bool, environment);
        QFETCH(QString, found);
        QFETCH(int, place);
        QFETCH(QString, newOne);
        Places p;
        const KnowledgeBaseSearch s = p.search(with, installed, given, environment);
        const AppFolders f = s.find();
        QCOMPARE(nameOf(p, f), found);
        QCOMPARE(int(f.place()), place);
        QCOMPARE(nameOf(p, s.newKnowledgeBase()), newOne);
    }

    // What this process sees: QAKB_DIR and the XDG folders from the environment, and a program
    // that is not where the package installs it.
    void searchFollowsTheEnvironment()
    {
        Places p;
        QDir().mkpath(p.path("data/qakb/Database"));
        QDir().mkpath(p.path("shared/qakb/Database"));
        qputenv("XDG_DATA_HOME", p.path("data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (p.path("none") + ":" + p.path("shared")).toLocal8Bit());
        qunsetenv("QAKB_DIR");
        KnowledgeBaseSearch s = KnowledgeBaseSearch::forProgram(p.path("bin"));
        QVERIFY(!s.installed);
        QCOMPARE(s.find().base(), p.path("data/qakb"));
        QCOMPARE(s.find().place(), Place::UserData);
        QCOMPARE(s.systemDirs, (QStringList{p.path("none/qakb"), p.path("shared/qakb")}));

        QDir(p.path("data/qakb")).removeRecursively();
        QCOMPARE(KnowledgeBaseSearch::forProgram(p.path("bin")).find().base(), p.path("shared/qakb"));

        qputenv("QAKB_DIR", p.path("elsewhere").toLocal8Bit());
        QCOMPARE(KnowledgeBaseSearch::forProgram(p.path("bin")).find().base(), p.path("elsewhere"));
        QCOMPARE(KnowledgeBaseSearch::forProgram(p.path("bin"), p.path("given")).find().base(), p.path("given"));
        qunsetenv("QAKB_DIR");
    }

    // Installed for every user is a matter of where the folder is, however it is named; not of
    // who runs the program or what the modes say.
    void installedForEveryone()
    {
        Places p;
        QDir().mkpath(p.path("shared/qakb/Database"));
        QVERIFY(QFile::link(p.path("shared"), p.path("link")));
        qputenv("XDG_DATA_DIRS", p.path("link").toLocal8Bit());
        QVERIFY(AppFolders(p.path("shared/qakb")).isInstalledForEveryone());
        QVERIFY(AppFolders(p.path("link/qakb/")).isInstalledForEveryone());
        QVERIFY(AppFolders(p.path("shared/qakb/../qakb")).isInstalledForEveryone());
        QVERIFY(!AppFolders(p.path("shared")).isInstalledForEveryone());
        QVERIFY(!AppFolders(p.path("other/qakb")).isInstalledForEveryone());
        // Its fonts are each reader's own, even where the files could be written.
        QDir().mkpath(p.path("shared/qakb/Files"));
        QVERIFY(AppFolders(p.path("shared/qakb")).fontsAreReadersOwn());
    }

    // A reader's own file is read over the knowledge base's, value by value, only where the
    // knowledge base's cannot take the reader's choice; a choice is written to one of the two.
    void readersOwnFonts()
    {
        Places p;
        qputenv("XDG_DATA_DIRS", p.path("shared").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", p.path("config").toLocal8Bit());
        const AppFolders installed(p.path("shared/qakb"), Place::System);
        const AppFolders own(p.path("mine"));
        for (const AppFolders &f : {installed, own}) {
            QVERIFY(QDir().mkpath(f.filesDir()));
            QVERIFY(FontSettings::write(f.fontIni(), FontSettings::initial()));
        }
        const QByteArray sharedBefore = [&] {
            QFile f(installed.fontIni());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        auto chosen = FontSettings::initial();
        chosen[FontSettings::NormalText].size = "19";
        chosen[FontSettings::Tree].font = "Nazli";
        QVERIFY(FontSettings::save(installed, chosen));
        QFile shared(installed.fontIni());
        QVERIFY(shared.open(QIODevice::ReadOnly));
        QCOMPARE(shared.readAll(), sharedBefore);
        QVERIFY(QFileInfo::exists(p.path("config/qakb/Font.ini")));
        QCOMPARE(FontSettings::load(installed)[FontSettings::NormalText].size, QStringLiteral("19"));
        QCOMPARE(FontSettings::load(installed)[FontSettings::Tree].font, QStringLiteral("Nazli"));
        // A knowledge base the reader can write keeps its own file and ignores the reader's.
        QCOMPARE(FontSettings::load(own)[FontSettings::NormalText].size, QStringLiteral("13"));

        // Another reader sees the knowledge base's fonts.
        qputenv("XDG_CONFIG_HOME", p.path("config2").toLocal8Bit());
        QCOMPARE(FontSettings::load(installed)[FontSettings::NormalText].size, QStringLiteral("13"));

        // A value the reader's file lacks comes from the knowledge base's (a new edition's).
        QDir().mkpath(p.path("config2/qakb"));
        QFile partial(p.path("config2/qakb/Font.ini"));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write("[Titr]\nSize=30\n");
        partial.close();
        auto edition = FontSettings::initial();
        edition[FontSettings::Titr].font = "Titr";
        QVERIFY(FontSettings::write(installed.fontIni(), edition));
        const auto seen = FontSettings::load(installed);
        QCOMPARE(seen[FontSettings::Titr].size, QStringLiteral("30"));
        QCOMPARE(seen[FontSettings::Titr].font, QStringLiteral("Titr"));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }

    // A knowledge base whose Files/ cannot be written (another owner's, read-only media).
    void unwritableFontFileIsTheReadersOwn()
    {
        if (geteuid() == 0)
            QSKIP("root writes whatever the modes say; the installed knowledge base covers this for root");
        Places p;
        const AppFolders f(p.path("kb"));
        QVERIFY(QDir().mkpath(f.filesDir()));
        QVERIFY(FontSettings::write(f.fontIni(), FontSettings::initial()));
        QVERIFY(!f.fontsAreReadersOwn());
        QVERIFY(QFile::setPermissions(f.filesDir(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY(f.fontsAreReadersOwn());
        QVERIFY(QFile::setPermissions(f.filesDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFile::setPermissions(f.fontIni(), QFile::ReadOwner));
        QVERIFY(f.fontsAreReadersOwn());
    }
};

QTEST_MAIN(TestAppFolders)
#include "tst_appfolders.moc"
