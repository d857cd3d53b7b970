/*
 * Opens the real windows on knowledge bases that refuse writing and checks that writing is stopped
 * early. The local cases force the database read-only before it is opened, while the server case
 * signs in with a PostgreSQL role that may only read. A test fills a fixture store, drives
 * controls by object name, and reads the outcome from the FakePlatform, which collects messages,
 * errors and confirmations in place of real boxes. Row counts are then taken through the fixture,
 * apart from the data module under test.
 */
#include "windowsupport/testmain.h"
#include "core/appfolders.h"
#include "widgets/datatree.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "support/storefixture.h"
#include "core/deploymentsettings.h"
#include "windowsupport/modalhelper.h"
#include "widgets/picturebutton.h"
#include "store/storeerror.h"
#include "data/uDM.h"
#include "entry/uEnter.h"
#include "main/uMain.h"

#include "context/appcontext.h"
#include "platform/platform.h"
#include <QAction>
#include <QLabel>
#include <QtTest>

// An administrator on a knowledge base that cannot be written: every command that would
// write is turned away with one Persian message before any window opens; reading goes on.
class TestReadOnlyWindows : public QObject
{
    Q_OBJECT

    struct ReadOnlySession
    {
        // Needs a FakePlatform constructed by the caller beforehand, since the context takes
        // whatever installed() returns. AdminUser is set by hand, without a sign-in, and before
        // the main window is built and shown.
        explicit ReadOnlySession(Fixture &fx)
        {
            // Must come before the open: the fixture's store can be written, so this flag is what
            // makes the session read-only.
            dm.database().setForceReadOnly(true);
            dm.openKnowledgeBase(fx.folders().databaseDir(), QString());
            dm.AdminUser = true;
            context = std::make_unique<AppContext>(dm, FakePlatform::installed(), fx.folders(), DeploymentSettings{});
            window = std::make_unique<TfMain>(*context);
            window->show();
        }
        TfMain &main() const { return *window; }
        AppContext &context_() const { return *context; }
        // The order of these three members matters. They are destroyed from the last to the first,
        // so the window goes before the context it refers to, and the context before the data
        // module.
        TDM dm;
        std::unique_ptr<AppContext> context;
        std::unique_ptr<TfMain> window;
    };

private slots:
    void entryWindowSaysSoOnce()
    {
        FakePlatform fake;
        Fixture fx;
        TDM dm;
        AppContext context(dm, fake, fx.folders(), DeploymentSettings{});
        dm.database().setForceReadOnly(true);
        {
            TfEnter enter(context);
            enter.FormCreate(fx.folders().databaseDir(), QString());
            auto *notice = enter.findChild<QLabel *>("ReadOnlyLabel");
            QVERIFY(notice);
            QVERIFY(notice->text().contains(QStringLiteral("فقط‌خواندنی")));
            // Counts the labels as well as finding one, so a notice added a second time would fail
            // here.
            QCOMPARE(enter.findChildren<QLabel *>("ReadOnlyLabel").size(), 1);
        }
        // The counter-case: the same folder without the flag. The label must be absent altogether,
        // since a hidden one would still be found by findChild.
        TDM writable;
        AppContext writableContext(writable, fake, fx.folders(), DeploymentSettings{});
        {
            TfEnter enter(writableContext);
            enter.FormCreate(fx.folders().databaseDir(), QString());
            QVERIFY(!enter.findChild<QLabel *>("ReadOnlyLabel"));
        }
        QVERIFY(fake.errors.isEmpty());
    }

    // A program whose [Database] Server= names a role that may only read (a reader's): the
    // entry window says the knowledge base is read-only, the reader's own role does not sign
    // in as an administrator, and every write is turned away before anything reaches the
    // server.
    void readerRoleOnTheServer()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP("no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)");
        FakePlatform fake;
        StoreFixture fx(StoreFixture::Server);
        const qint64 top = fx.addBranch(QStringLiteral("احکام"));
        const qint64 child = fx.addBranch(QStringLiteral("نماز"), top);
        fx.addQuestion(child, QStringLiteral("پرسش"), QStringLiteral("پاسخ"));
        // PostgreSQL roles belong to the whole cluster, not to one database, so the process id
        // keeps two runs at the same time from using one name.
        const QString role = QStringLiteral("entry_reader_%1").arg(QCoreApplication::applicationPid());
        // Clears a role left by an earlier run that had the same process id and stopped before its
        // own DROP at the end.
        fx.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
        fx.exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE qakb_reader").arg(role));
        DeploymentSettings settings = DeploymentSettings::load(fx.folders().deploymentSettings());
        // The test cluster trusts its socket: the role signs in there without a password.
        settings.server = fx.server() + QStringLiteral(" user=") + role;
        // Saved before the entry window opens the knowledge base. The context below is given
        // default settings, so the reader's role has to come from this file.
        settings.save(fx.folders().deploymentSettings());
        {
            TDM dm;
            AppContext context(dm, fake, fx.folders(), DeploymentSettings{});
            TfEnter enter(context);
            enter.FormCreate(fx.folders().databaseDir(), QString());
            enter.show();
            // Nothing is forced here: the read-only state has to follow from the rights of the
            // role.
            QVERIFY(dm.database().isReadOnly());
            auto *notice = enter.findChild<QLabel *>("ReadOnlyLabel");
            QVERIFY(notice && notice->isVisible());
            QVERIFY(notice->text().contains(QStringLiteral("فقط‌خواندنی")));

            ui::click(&enter, "OpenPanel");
            ui::type(&enter, "UserEdit", role);
            ui::type(&enter, "PassEdit", QStringLiteral("any"));
            ui::click(&enter, "AdvGlowButton1");
            // The role exists on the server, yet as an administrator's name it is answered with
            // "user not found", once.
            QCOMPARE(fake.messages, QStringList{QStringLiteral("کاربر موردنظر یافت نشد")});
            QVERIFY(!dm.AdminUser);
            QVERIFY(dm.database().isReadOnly());
            // Emptied so that the three messages compared below come from the three commands
            // alone.
            fake.messages.clear();

            // Were the administrator's commands reached all the same, none would write.
            dm.AdminUser = true;
            TfMain main(context);
            main.show();
            QVERIFY(ui::find<DataTree>(&main, "dxDBTreeView1")->selectKey(child));
            for (const char *command : {"RzToolbarButton3", "RzToolbarButton5", "RzToolbarButton9"}) {
                // The watch lasts 300 ms and the wait below 350 ms, so each watch has run out
                // before the next command is clicked.
                auto opened = whenModalShows([](QWidget *w) { w->close(); }, 300);
                QTest::mouseClick(main.findChild<PictureButton *>(command), Qt::LeftButton);
                QTest::qWait(350);
                QVERIFY2(!*opened, command);
            }
            QCOMPARE(fake.messages, QStringList(3, StoreError::sentence(StoreError::Kind::ReadOnly)));
            QCOMPARE(dm.questions().state(), DataSet::Browse);
            QCOMPARE(dm.branches().state(), DataSet::Browse);
        }
        // Two branches and one question were added above, so 2 and 1 mean that nothing was written
        // or deleted.
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QVERIFY(fake.errors.isEmpty());
        fx.exec(QStringLiteral("DROP ROLE %1").arg(role));
    }

    // Each row is named after the control it drives, so a failure names the command. Buttons and
    // menu actions share one column because the test finds out which kind a name is.
    void writingCommandsAreRefusedUpFront_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *button : {"RzToolbarButton3", "RzToolbarButton4", "RzToolbarButton5", "RzToolbarButton6",
                                   "RzToolbarButton7", "RzToolbarButton8", "RzToolbarButton9", "RzToolbarButton10"})
            QTest::newRow(button) << QString::fromLatin1(button);
        for (const char *action : {"N20", "N21", "N8", "N9", "N4041", "N16", "N18", "N19", "N11", "N15"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    void writingCommandsAreRefusedUpFront()
    {
        QFETCH(QString, command);
        FakePlatform fake;
        // An answer is ready in case a command gets as far as asking for a file, so it could not
        // pass merely because no file was chosen.
        fake.fileAnswers.push_back(QString::fromUtf8(QAKB_FIXTURES) + "/none.png");
        Fixture fx;
        const qint64 top = fx.addBranch(QStringLiteral("احکام"));
        const qint64 child = fx.addBranch(QStringLiteral("نماز"), top);
        fx.addQuestion(child, QStringLiteral("پرسش"), QStringLiteral("پاسخ"));
        ReadOnlySession session(fx);
        TfMain *main = &session.main();
        TDM &dm = session.dm;
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(child));
        QCOMPARE(dm.questions().recordCount(), 1);

        // Any window that opened all the same is closed and named.
        QStringList opened;
        // A modal window would hold the click below in its own event loop. The timer still fires
        // in that loop, so a window that opens is recorded and closed and the test fails by name
        // instead of hanging.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *w = topModalWindow(); w && w->isVisible() && w != main) {
                opened << w->objectName();
                w->close();
            }
        });
        closer.start(5);
        // Looks for a button of that name first and takes the name for an action when there is
        // none.
        if (auto *button = main->findChild<PictureButton *>(command))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            main->findChild<QAction *>(command)->trigger();
        QCOMPARE(opened, QStringList());
        QCOMPARE(fake.messages, QStringList{StoreError::sentence(StoreError::Kind::ReadOnly)});
        // The refusal has to come before a question such as whether to delete, so no confirmation
        // may have been asked.
        QVERIFY(fake.confirmations.isEmpty());
        QVERIFY(fake.errors.isEmpty());
        // Browse means that no record was left half inserted or half edited.
        QCOMPARE(dm.questions().state(), DataSet::Browse);
        QCOMPARE(dm.branches().state(), DataSet::Browse);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
    }
};

QAKB_TEST_MAIN(TestReadOnlyWindows)
#include "tst_readonlywindows.moc"
