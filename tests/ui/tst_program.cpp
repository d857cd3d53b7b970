/*
 * Starts the whole program through runProgram and plays the user in its windows. That call does
 * not return until the windows are finished with, so the user's actions are queued beforehand:
 * onNextModal takes a script for the entry window, and that script queues a second one for the
 * main window before it does the thing that lets the user in. The scripts copy what they see into
 * local variables and the checks run after the return, because a failing QVERIFY inside a script
 * would leave only the script. Where the knowledge base cannot be opened, the program ends with 1
 * instead of 0.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/imagebox.h"
#include "windowsupport/modalhelper.h"
#include "core/passworddigest.h"
#include "app/program.h"
#include "data/uDM.h"
#include "entry/uEnter.h"
#include "main/uMain.h"

#include "store/storeerror.h"
#include "widgets/datatree.h"
#include "widgets/picturebutton.h"
#include "widgets/shadedgrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Notes the window's name and whether the tool panels are shown, then closes it so that runProgram
// can return. isHidden() is asked because isVisible() would also be false while a parent is not on
// screen yet. A missing ToolsPanel counts as not an administrator.
void closeMainWindow(QWidget *w, QString *seen, bool *admin)
{
    *seen = w->objectName();
    // The administrator's tool panels show only after an administrator's sign-in.
    const QWidget *tools = w->findChild<QWidget *>(QStringLiteral("ToolsPanel"));
    *admin = tools && !tools->isHidden();
    // Closes on a later turn of the event loop, after the calling helper has finished with the
    // window; with w as the context, the call is dropped if w is destroyed first.
    QTimer::singleShot(0, w, [w] { w->close(); });
}
}

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    // The keyboard alone gets a reader in: Enter on the entry window, as a click on "ورود".
    void enterKeyEntersAsReader()
    {
        FakePlatform fake;
        Fixture fx;
        QString second;
        std::shared_ptr<bool> later;
        auto entered = onNextModal([&](QWidget *w) {
            // Queued before the key press, because that key ends the entry window and the main
            // window may come up straight after.
            later = whenModalShows(
                [&](QWidget *m) {
                    second = m->objectName();
                    m->close();
                },
                3000);
            QTest::keyClick(w, Qt::Key_Return);
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QCOMPARE(entered.windowName(), QStringLiteral("fEnter"));
        QCOMPARE(second, QStringLiteral("fMain"));
        QVERIFY(fake.errors.isEmpty());
    }

    void escapeEndsWithoutMainWindow()
    {
        FakePlatform fake;
        Fixture fx;
        QString second;
        std::shared_ptr<bool> later;
        auto entered = onNextModal([&](QWidget *w) {
            // A later modal window would be the main window.
            later = whenModalShows(
                [&](QWidget *m) {
                    second = m->objectName();
                    m->close();
                },
                300);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // The main window is made and shown inside runProgram, if at all: once it returned, it was not.
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        // A failed QVERIFY2 leaves the test here, so later is dereferenced below only after the
        // script has run and set it.
        QVERIFY2(entered.ran(), entered.why());
        QCOMPARE(entered.windowName(), QStringLiteral("fEnter"));
        QVERIFY(!*later);
        QCOMPARE(second, QString());
        QVERIFY(fake.errors.isEmpty());
    }

    void missingKnowledgeBaseIsReportedAndEnds()
    {
        FakePlatform fake;
        QTemporaryDir empty;
        // Closes a window that should not appear, so a failure shows up as a failed check and not
        // as a run that never ends.
        auto shown = whenModalShows([](QWidget *w) { w->close(); }, 300);
        QCOMPARE(runProgram(empty.path(), fake), 1);
        QCOMPARE(fake.errors.size(), 1);
        QVERIFY(fake.errors.first().contains(QStringLiteral("وجود ندارد")));
        // No window was shown while the program ran, and none can show once it has returned.
        QVERIFY(!*shown);
    }

    void unreadableKnowledgeBaseIsReportedAndEnds()
    {
        FakePlatform fake;
        Fixture fx;
        QFile file(fx.folders().databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 8192 bytes of 0x7f lack the header that an SQLite file begins with, so the file exists
        // but cannot be opened as a database.
        file.write(QByteArray(8192, '\x7f'));
        file.close();
        // SQLite keeps recent changes in these companion files; left behind, they could let it
        // rebuild pages of the file just overwritten.
        QFile::remove(fx.folders().databaseFile() + "-wal");
        QFile::remove(fx.folders().databaseFile() + "-shm");
        QCOMPARE(runProgram(fx.dir(), fake), 1);
        QCOMPARE(fake.errors.size(), 1);
    }

    void readerEntersAfterFailedSignIn()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", passwordDigest("secret"));
        QString main;
        // Starts as true, the opposite of what is expected, so the last check fails if the main
        // window's script never writes it.
        bool admin = true;
        bool panelAtFirst = true, panelOpened = false, openAfterRefusal = false;
        QStringList messagesAfterRefusal, keptTexts;
        std::shared_ptr<bool> mainShown;
        auto entered = onNextModal([&](QWidget *enter) {
            auto *panel = ui::find<QWidget>(enter, "LoginPanel");
            panelAtFirst = panel->isVisible();
            ui::click(enter, "OpenPanel");
            panelOpened = panel->isVisible();
            QTest::keyClicks(ui::find<QLineEdit>(enter, "UserEdit"), "admin");
            QTest::keyClicks(ui::find<QLineEdit>(enter, "PassEdit"), "wrong");
            ui::press(enter, "PassEdit", Qt::Key_Return);
            messagesAfterRefusal = fake.messages;
            openAfterRefusal = enter->isVisible();
            ui::click(enter, "ClosePanel");
            ui::click(enter, "OpenPanel");
            keptTexts << ui::find<QLineEdit>(enter, "UserEdit")->text()
                      << ui::find<QLineEdit>(enter, "PassEdit")->text();
            mainShown = whenModalShows([&](QWidget *m) { closeMainWindow(m, &main, &admin); });
            // The refused sign-in leaves the reader's way in open, and entering through it must
            // not give administrator rights.
            ui::click(enter, "Image2");
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QCOMPARE(entered.windowName(), QStringLiteral("fEnter"));
        QVERIFY(!panelAtFirst);
        QVERIFY(panelOpened);
        // The account exists and only the password is wrong, yet the message expected says that
        // the user was not found.
        QCOMPARE(messagesAfterRefusal, QStringList{QStringLiteral("کاربر موردنظر یافت نشد")});
        QVERIFY(openAfterRefusal);
        QCOMPARE(keptTexts, (QStringList{"admin", "wrong"}));
        QVERIFY(mainShown && *mainShown);
        QCOMPARE(main, QStringLiteral("fMain"));
        QVERIFY(!admin);
    }

    void administratorSignsIn()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", passwordDigest("secret"));
        QString main;
        bool admin = false;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        std::shared_ptr<bool> mainShown;
        auto entered = onNextModal([&](QWidget *enter) {
            // Read before anything is typed; the variable starts as Normal so that only the box
            // itself can make the check pass.
            echo = ui::find<QLineEdit>(enter, "PassEdit")->echoMode();
            ui::click(enter, "OpenPanel");
            QTest::keyClicks(ui::find<QLineEdit>(enter, "UserEdit"), "admin");
            QTest::keyClicks(ui::find<QLineEdit>(enter, "PassEdit"), "secret");
            mainShown = whenModalShows([&](QWidget *m) { closeMainWindow(m, &main, &admin); });
            ui::press(enter, "UserEdit", Qt::Key_Enter);
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QCOMPARE(entered.windowName(), QStringLiteral("fEnter"));
        QCOMPARE(echo, QLineEdit::Password);
        QVERIFY(mainShown && *mainShown);
        QCOMPARE(main, QStringLiteral("fMain"));
        QVERIFY(admin);
        QVERIFY(fake.messages.isEmpty());
    }

    // The program's own application object and error report: a store failure in a click is
    // shown as the Persian message, the handler stops there, and the window goes on working.
    void storeFailureInAClickReachesTheUser()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", passwordDigest("secret"));
        const qint64 a = fx.addBranch("a");
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(a, "first");
        fx.addQuestion(b, "second");
        // Makes deletions from Main fail inside SQLite with a text of its own, which the report is
        // later searched for.
        fx.exec("CREATE TRIGGER refuse BEFORE DELETE ON Main BEGIN SELECT RAISE(ABORT, 'refused here'); END");
        QStringList errorsAfterFailure;
        QString listAfterFailure, countOfOtherBranch;
        int questionsAfterRetry = -1;
        std::shared_ptr<bool> mainShown;
        auto entered = onNextModal([&](QWidget *enter) {
            ui::click(enter, "OpenPanel");
            QTest::keyClicks(ui::find<QLineEdit>(enter, "UserEdit"), "admin");
            QTest::keyClicks(ui::find<QLineEdit>(enter, "PassEdit"), "secret");
            mainShown = whenModalShows([&](QWidget *m) {
                auto *tree = ui::find<DataTree>(m, "dxDBTreeView1");
                auto *grid = ui::find<ShadedGrid>(m, "DBGrid1");
                tree->selectKey(a);
                ui::click(m, "RzToolbarButton4");
                // Copied before the retry, so the failure's report can be counted apart from
                // whatever the second click adds.
                errorsAfterFailure = fake.errors;
                listAfterFailure = grid->model()->index(0, 0).data().toString();
                tree->selectKey(b);
                countOfOtherBranch = ui::find<QLabel>(m, "CountLabel")->text();
                fx.exec("DROP TRIGGER refuse");
                ui::click(m, "RzToolbarButton4");
                // Two questions were added and the first click removed none, so 1 left means that
                // the retry deleted exactly one.
                questionsAfterRetry = fx.scalar("SELECT COUNT(*) FROM Main").toInt();
                m->close();
            });
            ui::press(enter, "UserEdit", Qt::Key_Enter);
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QVERIFY(mainShown && *mainShown);
        QCOMPARE(errorsAfterFailure.size(), 1);
        QVERIFY2(errorsAfterFailure[0].startsWith(StoreError::sentence(StoreError::Kind::Other)),
                 qPrintable(errorsAfterFailure[0]));
        QVERIFY(errorsAfterFailure[0].contains(QStringLiteral("refused here")));
        QCOMPARE(listAfterFailure, QStringLiteral("first"));
        QCOMPARE(countOfOtherBranch, QStringLiteral("تعداد سوالات : ۱"));
        QCOMPARE(questionsAfterRetry, 1);
        QCOMPARE(fake.errors.size(), 1);
        QCOMPARE(Application::instance()->errorsThroughDispatch(), 0);
    }

    void badStoredColourAndPictureStillStart()
    {
        FakePlatform fake;
        Fixture fx;
        // The colour is a word and the picture is four bytes that form no image. Both have to be
        // tolerated: the entry window shows no picture, nothing is reported and the main window
        // still opens.
        fx.exec("UPDATE tbPic SET LoginColor = 'blue', Login = x'00010203'");
        QString main;
        bool admin = true;
        bool picture = true;
        std::shared_ptr<bool> mainShown;
        auto entered = onNextModal([&](QWidget *enter) {
            picture = ui::find<ImageBox>(enter, "Image1")->hasPicture();
            mainShown = whenModalShows([&](QWidget *m) { closeMainWindow(m, &main, &admin); });
            ui::click(enter, "Image2");
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QVERIFY(!picture);
        QVERIFY(mainShown && *mainShown);
        QCOMPARE(main, QStringLiteral("fMain"));
        QVERIFY(fake.errors.isEmpty());
    }
};

QAKB_TEST_MAIN(TestProgram)
#include "tst_program.moc"
