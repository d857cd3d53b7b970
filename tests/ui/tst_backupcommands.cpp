/*
 * Runs the main window's branch-delete and picture-replace commands against a fixture database,
 * then compares the live tables with the copy left in the Backups folder beside it. The rows a
 * command works on are added before the session starts, and the answer to the file dialog is
 * queued on the fake platform before the click. The last test makes the folder impossible to
 * create and checks that the branch and its question are still there.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/picturebutton.h"
#include "store/storeerror.h"
#include "data/uDM.h"
#include "main/uMain.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
// File names only, sorted by name. A missing folder gives an empty list, so the size checks stop a
// test before it calls first() on nothing.
QStringList copies(const Fixture &fx)
{
    return QDir(fx.folders().databaseDir() + "/Backups").entryList({"*.sqlite"}, QDir::Files, QDir::Name);
}

// One value read from a copy, through a connection of its own.
QVariant scalarIn(const QString &file, const QString &sql)
{
    // Stays an invalid QVariant when the open or the query fails or no row comes back; toInt()
    // then gives 0 and toByteArray() an empty array.
    QVariant value;
    {
        // The inner block ends the lives of the query and the handle before removeDatabase(), as
        // Qt requires. The name is then free for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase("copy");
    return value;
}
}

// The main window's destructive commands keep a copy of the knowledge base first, and do
// nothing when no copy can be made.
class TestBackupCommands : public QObject
{
    Q_OBJECT
private slots:
    void branchDeleteKeepsACopyFirst()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 doomed = fx.addBranch("doomed");
        fx.addBranch("kept");
        fx.addQuestion(doomed, "q");
        AppSession s(fx, AppSession::Admin | AppSession::ShowMain);
        TfMain *main = &s.main();
        // The command deletes the selected branch, so the selection has to come before the click.
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(doomed));
        ui::click(main, "RzToolbarButton8");
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 0);
        const QStringList made = copies(fx);
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first().endsWith("_delete-branch.sqlite"));
        const QString copy = fx.folders().databaseDir() + "/Backups/" + made.first();
        // The question is still under its branch here while the live table has none, so the copy
        // was taken before the delete.
        QCOMPARE(scalarIn(copy, "SELECT COUNT(*) FROM Main WHERE P = " + QString::number(doomed)).toInt(), 1);
    }

    void pictureReplacementKeepsACopyFirst()
    {
        FakePlatform fake;
        Fixture fx;
        const QByteArray old = fx.scalar("SELECT Main FROM tbPic").toByteArray();
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = fx.dir() + "/new.jpg";
        QVERIFY(image.save(path, "JPEG"));
        fake.fileAnswers = {path};
        AppSession s(fx, AppSession::Admin | AppSession::ShowMain);
        TfMain *main = &s.main();
        ui::click(main, "N9");
        QVERIFY(fx.scalar("SELECT Main FROM tbPic").toByteArray() != old);
        const QStringList made = copies(fx);
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first().endsWith("_replace-picture.sqlite"));
        // The copy must hold the bytes read before the session started, not those of the green
        // image.
        QCOMPARE(
            scalarIn(fx.folders().databaseDir() + "/Backups/" + made.first(), "SELECT Main FROM tbPic").toByteArray(),
            old);
    }

    void noCopyNoDelete()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 doomed = fx.addBranch("doomed");
        fx.addQuestion(doomed, "q");
        // A file where the Backups folder belongs: no copy can be made.
        QFile blocker(fx.folders().databaseDir() + "/Backups");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppSession s(fx, AppSession::Admin | AppSession::ShowMain);
        TfMain *main = &s.main();
        TDM &dm = s.dm();
        QVERIFY(ui::find<DataTree>(main, "dxDBTreeView1")->selectKey(doomed));
        // The handler stops at the failed copy and the user is told why.
        QVERIFY(fake.reportsError([&] { ui::click(main, "RzToolbarButton8"); }));
        QVERIFY2(fake.errors.last().contains(QStringLiteral("نسخه پشتیبان بانک اطلاعات ساخته نشد")),
                 qPrintable(fake.errors.last()));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        // Anything above 0 would mean the stopped delete had left a transaction open.
        QCOMPARE(dm.database().transactionDepth(), 0);
        QCOMPARE(ui::find<DataTree>(main, "dxDBTreeView1")->selectedKey(), doomed);
    }
};

QAKB_TEST_MAIN(TestBackupCommands)
#include "tst_backupcommands.moc"
