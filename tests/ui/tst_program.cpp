#include "support/controls.h"
#include "support/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/imagebox.h"
#include "support/modalhelper.h"
#include "core/passworddigest.h"
#include "app/program.h"
#include "data/uDM.h"
#include "entry/uEnter.h"
#include "main/uMain.h"

#include "widgets/picturebutton.h"
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
void closeMainWindow(QWidget *w, QString *seen, bool *admin)
{
    *seen = w->objectName();
    // The administrator's tool panels show only after an administrator's sign-in.
    const QWidget *tools = w->findChild<QWidget *>(QStringLiteral("ToolsPanel"));
    *admin = tools && !tools->isHidden();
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
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QCOMPARE(entered.windowName(), QStringLiteral("fEnter"));
        QTest::qWait(400);
        QCOMPARE(second, QString());
        QVERIFY(fake.errors.isEmpty());
    }

    void missingKnowledgeBaseIsReportedAndEnds()
    {
        FakePlatform fake;
        QTemporaryDir empty;
        auto shown = whenModalShows([](QWidget *w) { w->close(); }, 300);
        QCOMPARE(runProgram(empty.path(), fake), 1);
        QCOMPARE(fake.errors.size(), 1);
        QVERIFY(fake.errors.first().contains(QStringLiteral("does not exist")));
        QTest::qWait(400);
        QVERIFY(!*shown);
    }

    void unreadableKnowledgeBaseIsReportedAndEnds()
    {
        FakePlatform fake;
        Fixture fx;
        QFile file(fx.folders().databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(8192, '\x7f'));
        file.close();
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
            ui::click(enter, "Image2");
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY2(entered.ran(), entered.why());
        QCOMPARE(entered.windowName(), QStringLiteral("fEnter"));
        QVERIFY(!panelAtFirst);
        QVERIFY(panelOpened);
        QCOMPARE(messagesAfterRefusal, QStringList{QStringLiteral("كاربر موردنظر يافت نشد")});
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

    void badStoredColourAndPictureStillStart()
    {
        FakePlatform fake;
        Fixture fx;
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

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
