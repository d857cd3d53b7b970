#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "windowsupport/modalhelper.h"
#include "app/program.h"
#include "core/appfolders.h"
#include "core/fontsettings.h"
#include "store/database.h"

#include <QDirIterator>
#include <QLabel>
#include <QtTest>

namespace {
using Place = AppFolders::Place;

struct Seen
{
    bool entered = false;
    bool readOnlyNotice = false;
    QString about;
};

// A reader's run of the program as the user meets it: the entry window (the reader's way in),
// the main window, its about window; then, when fontSize is set, the font window with a new
// size for the question text, confirmed; then the main window closes.
Seen readersRun(FakePlatform &fake, const AppFolders &folders, int *status, const QString &fontSize = QString())
{
    Seen seen;
    std::shared_ptr<bool> mainShown;
    auto entry = onNextModal([&](QWidget *enter) {
        seen.entered = true;
        const auto *notice = enter->findChild<QLabel *>(QStringLiteral("ReadOnlyLabel"));
        seen.readOnlyNotice = notice && notice->isVisible();
        mainShown = whenModalShows([&](QWidget *main) {
            auto about = onNextModal([&](QWidget *w) {
                if (auto *label = ui::find<QLabel>(w, "KnowledgeBaseLabel"))
                    seen.about = label->isVisible() ? label->text() : QStringLiteral("(hidden)");
                w->close();
            });
            ui::click(main, "AdvGlowButton1");
            if (!fontSize.isEmpty()) {
                auto fonts = onNextModal([&](QWidget *w) {
                    ui::type(w, "TextSizeEdit", fontSize);
                    ui::click(w, "ConfirmButton");
                });
                ui::click(main, "AdvGlowButton3");
            }
            QTimer::singleShot(0, main, [main] { main->close(); });
        });
        ui::click(enter, "Image2");
    });
    *status = runProgram(folders, fake);
    return seen;
}

bool noWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return false;
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

class TestInstalledProgram : public QObject
{
    Q_OBJECT
private slots:
    // The first start of an installed program: nothing found, so the program offers to make the
    // reader's own knowledge base with the sample content, and then opens it.
    void firstStartMakesTheReadersOwnKnowledgeBase()
    {
        FakePlatform fake;
        QTemporaryDir home;
        const AppFolders own(home.filePath("data/qakb"), Place::UserData);
        fake.confirmAnswers = {true};
        int status = -1;
        const Seen seen = readersRun(fake, own, &status);
        QCOMPARE(status, 0);
        QCOMPARE(fake.confirmations.size(), 1);
        QVERIFY(fake.confirmations.first().contains(QDir::toNativeSeparators(own.base())));
        QVERIFY(seen.entered);
        QVERIFY(!seen.readOnlyNotice);
        QCOMPARE(seen.about,
                 QStringLiteral("بانک اطلاعات: \u2066%1\u2069 (پوشه داده‌های شما)")
                     .arg(own.base()));
        QVERIFY(fake.errors.isEmpty());
        Database db;
        db.setDirectory(own.databaseDir());
        db.open();
        QSqlQuery q = db.exec("SELECT COUNT(*) FROM Main");
        QVERIFY(q.next() && q.value(0).toInt() > 0);
    }

    void declinedFirstStartEndsWithoutWindows()
    {
        FakePlatform fake;
        QTemporaryDir home;
        const AppFolders own(home.filePath("data/qakb"), Place::UserData);
        fake.confirmAnswers = {false};
        auto shown = whenModalShows([](QWidget *w) { w->close(); }, 300);
        QCOMPARE(runProgram(own, fake), 0);
        // The program has ended: no window of it is left on the screen, modal or not.
        QVERIFY(!*shown);
        QVERIFY(noWindowShown());
        QVERIFY(!QFileInfo::exists(own.base()));
        QVERIFY(fake.errors.isEmpty());
    }

    // A folder that cannot be made (a file in its way) is reported, and nothing is left half made.
    void firstStartThatCannotMakeOneSaysWhy()
    {
        FakePlatform fake;
        QTemporaryDir home;
        const AppFolders own(home.filePath("data/qakb"), Place::UserData);
        QVERIFY(QDir().mkpath(home.filePath("data")));
        QFile inTheWay(own.base());
        QVERIFY(inTheWay.open(QIODevice::WriteOnly));
        inTheWay.close();
        auto shown = whenModalShows([](QWidget *w) { w->close(); }, 300);
        QCOMPARE(runProgram(own, fake), 1);
        // The program has ended: no window of it is left on the screen, modal or not.
        QVERIFY(!*shown);
        QVERIFY(noWindowShown());
        QCOMPARE(fake.errors.size(), 1);
        QVERIFY(fake.errors.first().startsWith(QStringLiteral("بانک اطلاعات ساخته نشد")));
        QCOMPARE(filesUnder(home.filePath("data")), QStringList{"qakb"});
    }

    // Installed for every user: read-only whoever runs it (root included), and a reader's font
    // choice goes to their own settings, leaving the knowledge base's files as they were.
    void installedKnowledgeBaseIsReadOnlyAndFontsAreTheReadersOwn()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch("احکام"), "پرسش");
        fx.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        QTemporaryDir machine;
        QVERIFY(QDir().mkpath(machine.filePath("share")));
        QVERIFY(QFile::link(fx.dir(), machine.filePath("share/qakb")));
        qputenv("XDG_DATA_DIRS", machine.filePath("share").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", machine.filePath("reader1").toLocal8Bit());
        const AppFolders installed(machine.filePath("share/qakb"), Place::System);
        const QByteArray fontsBefore = readFile(installed.fontIni());
        const QByteArray knowledgeBefore = readFile(installed.databaseFile());

        int status = -1;
        const Seen seen = readersRun(fake, installed, &status, QStringLiteral("19"));
        QCOMPARE(status, 0);
        QVERIFY(seen.entered);
        QVERIFY(seen.readOnlyNotice);
        QCOMPARE(
            seen.about,
            QStringLiteral(
                "بانک اطلاعات: \u2066%1\u2069 (نصب‌شده برای همه کاربران، فقط خواندنی)")
                .arg(installed.base()));
        QVERIFY2(fake.messages.isEmpty() && fake.errors.isEmpty(),
                 qPrintable(fake.messages.join(' ') + fake.errors.join(' ')));
        QCOMPARE(readFile(installed.fontIni()), fontsBefore);
        QCOMPARE(readFile(installed.databaseFile()), knowledgeBefore);
        QCOMPARE(FontSettings::read(machine.filePath("reader1/qakb/Font.ini"))[FontSettings::NormalText].size,
                 QStringLiteral("19"));
        QCOMPARE(FontSettings::load(installed)[FontSettings::NormalText].size, QStringLiteral("19"));
        // Another reader still sees the knowledge base's own.
        qputenv("XDG_CONFIG_HOME", machine.filePath("reader2").toLocal8Bit());
        QCOMPARE(FontSettings::load(installed)[FontSettings::NormalText].size, QStringLiteral("13"));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }
};

QAKB_TEST_MAIN(TestInstalledProgram)
#include "tst_installedprogram.moc"
