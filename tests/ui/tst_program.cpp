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
    void escapeEndsWithoutMainWindow()
    {
        FakePlatform fake;
        Fixture fx;
        QString second;
        auto entered = whenModalShows([&](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("fEnter"));
            // A later modal window would be the main window.
            whenModalShows([&](QWidget *m) { second = m->objectName(); m->close(); }, 300);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QVERIFY(*entered);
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
        whenModalShows([&](QWidget *w) {
            auto *enter = qobject_cast<TfEnter *>(w);
            QVERIFY(enter);
            QVERIFY(!enter->LoginPanel->isVisible());
            enter->OpenPanel->trigger();
            QVERIFY(enter->LoginPanel->isVisible());
            QTest::keyClicks(enter->UserEdit, "admin");
            QTest::keyClicks(enter->PassEdit, "wrong");
            QTest::keyClick(enter->PassEdit, Qt::Key_Return);
            QCOMPARE(fake.messages, QStringList{QStringLiteral("كاربر موردنظر يافت نشد")});
            QVERIFY(enter->isVisible());
            enter->ClosePanel->trigger();
            enter->OpenPanel->trigger();
            QCOMPARE(enter->UserEdit->text(), QStringLiteral("admin"));
            QCOMPARE(enter->PassEdit->text(), QStringLiteral("wrong"));
            whenModalShows([&](QWidget *m) { closeMainWindow(m, &main, &admin); });
            enter->Image2->click();
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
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
        whenModalShows([&](QWidget *w) {
            auto *enter = qobject_cast<TfEnter *>(w);
            QVERIFY(enter);
            QCOMPARE(enter->PassEdit->echoMode(), QLineEdit::Password);
            enter->OpenPanel->trigger();
            QTest::keyClicks(enter->UserEdit, "admin");
            QTest::keyClicks(enter->PassEdit, "secret");
            whenModalShows([&](QWidget *m) { closeMainWindow(m, &main, &admin); });
            QTest::keyClick(enter->UserEdit, Qt::Key_Enter);
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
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
        whenModalShows([&](QWidget *w) {
            auto *enter = qobject_cast<TfEnter *>(w);
            QVERIFY(!enter->Image1->hasPicture());
            whenModalShows([&](QWidget *m) { closeMainWindow(m, &main, &admin); });
            enter->Image2->click();
        });
        QCOMPARE(runProgram(fx.dir(), fake), 0);
        QCOMPARE(main, QStringLiteral("fMain"));
        QVERIFY(fake.errors.isEmpty());
    }
};

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
