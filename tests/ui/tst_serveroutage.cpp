#include "windowsupport/testmain.h"
// The team server stops, restarts or drops a connection while programs are open on it: a save
// fails with the server's sentence and keeps the typed text, nothing half-written is stored,
// and the program connects again by itself. Each test runs a cluster of its own.
#include "context/appcontext.h"
#include "core/deploymentsettings.h"
#include "data/operations.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "support/adminrun.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "windowsupport/modalhelper.h"
#include "windowsupport/shownprogram.h"
#include "support/owncluster.h"
#include "support/storefixture.h"
#include "widgets/datatree.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItem>
#include <QtTest>
#include <memory>

namespace {
const QString kUnreachable = StoreError::sentence(StoreError::Kind::ServerUnreachable);

// What a click on a button reported: the error a guard showed or the exception it let through.
QString clickReporting(QWidget *w, const char *button, FakePlatform &fake)
{
    const int shown = fake.errors.size();
    try {
        modal::click(w, button);
    } catch (const StoreError &e) {
        return e.userText();
    }
    return fake.errors.size() > shown ? fake.errors.last() : QString();
}

// The own cluster, and every fixture made meanwhile on it.
struct OwnServer
{
    OwnServer() : saved(qgetenv("QAKB_TEST_SERVER")) { qputenv("QAKB_TEST_SERVER", cluster.server().toUtf8()); }
    ~OwnServer() { qputenv("QAKB_TEST_SERVER", saved); }
    QByteArray saved;
    OwnCluster cluster;
};
}

#define OWN_SERVER(own)                                                                                                \
    if (StoreFixture::testServer().isEmpty())                                                                          \
        QSKIP("no PostgreSQL test server: scripts/test.sh runs the server tests");                                     \
    OwnServer own;                                                                                                     \
    if (own.cluster.server().isEmpty())                                                                                \
        QSKIP(qPrintable(own.cluster.why()));

class TestServerOutage : public QObject
{
    Q_OBJECT
private slots:
    // The server stops while the editor is open: Save says the server cannot be reached and
    // keeps the text; nothing is stored; once it is back the program reconnects by itself,
    // its windows reload, and the same Save stores the text.
    void saveWhileServerStopped()
    {
        OWN_SERVER(own);
        StoreFixture fx(StoreFixture::Server);
        FakePlatform fake;
        const qint64 branch = fx.addBranch(QStringLiteral("نماز"), 0, 1);
        const qint64 question = fx.addQuestion(branch, QStringLiteral("پرسش اول"), QStringLiteral("پاسخ"));
        const qint64 other = fx.addBranch(QStringLiteral("روزه"), 0, 2);
        Program admin(fx);
        QVERIFY(admin.tree()->selectKey(branch));
        QVERIFY(admin.dm.questions().locate(QStringLiteral("ID"), question));
        QSignalSpy reachable(&admin.dm.database(), &Database::serverReachable);

        QString refusal, keptQuestion, keptAnswer;
        bool openAfterRefusal = false, closedAfterRetry = false;
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "QuestionMemo", QStringLiteral("پرسش بازنوشته"));
            modal::type(w, "AnswerMemo", QStringLiteral("پاسخ بلند نوشته شده"));
            QVERIFY(own.cluster.stopNow());
            refusal = clickReporting(w, "SaveButton", fake);
            openAfterRefusal = w->isVisible();
            keptQuestion = modal::find<QPlainTextEdit>(w, "QuestionMemo")->toPlainText();
            keptAnswer = modal::find<QPlainTextEdit>(w, "AnswerMemo")->toPlainText();
            QVERIFY(own.cluster.start());
            // Reconnected by itself, with the editor still open.
            QTRY_VERIFY_WITH_TIMEOUT(!reachable.isEmpty() && reachable.last().at(0).toBool(), 15000);
            QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {question}).toString(), QStringLiteral("پرسش اول"));
            modal::click(w, "SaveButton");
            closedAfterRetry = !w->isVisible();
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton5"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY(refusal.startsWith(kUnreachable));
        QVERIFY(openAfterRefusal);
        QCOMPARE(keptQuestion, QStringLiteral("پرسش بازنوشته"));
        QCOMPARE(keptAnswer, QStringLiteral("پاسخ بلند نوشته شده"));
        QVERIFY(closedAfterRetry);
        QCOMPARE(fx.scalar("SELECT Q FROM Main WHERE ID = ?", {question}).toString(), QStringLiteral("پرسش بازنوشته"));
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);

        // Down and up again while the window is idle: the reconnection reloads it, showing
        // what was written meanwhile.
        QVERIFY(own.cluster.stopNow());
        QTRY_VERIFY_WITH_TIMEOUT(!reachable.last().at(0).toBool(), 10000);
        QVERIFY(own.cluster.start());
        fx.exec("UPDATE Subject SET Title = ? WHERE SubID = ?", {QStringLiteral("صوم"), other});
        QTRY_COMPARE_WITH_TIMEOUT(admin.tree()->nodeOf(other)->text(), QStringLiteral("صوم"), 15000);
        QVERIFY(reachable.last().at(0).toBool());
    }

    // A backend terminated by the server's administrator: the next save reconnects and is
    // stored, without an error.
    void terminatedBackend()
    {
        OWN_SERVER(own);
        StoreFixture fx(StoreFixture::Server);
        FakePlatform fake;
        const qint64 branch = fx.addBranch(QStringLiteral("نماز"), 0, 1);
        Program admin(fx);
        QVERIFY(admin.tree()->selectKey(branch));
        QString report = QStringLiteral("not clicked");
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "QuestionMemo", QStringLiteral("پرسش تازه"));
            const QVariant ended = fx.scalar("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND pid <> pg_backend_pid()");
            QVERIFY(ended.toInt() >= 1);
            report = clickReporting(w, "SaveButton", fake);
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton3"));
        QVERIFY2(act.ran(), act.why());
        QCOMPARE(report, QString());
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main WHERE Q = ?", {QStringLiteral("پرسش تازه")}).toInt(), 1);
    }

    // The backend ends in the middle of the save (a trigger ends its own backend while the
    // row is written): the save fails with the server's sentence, nothing of it is stored,
    // the text stays, and the next Save reconnects and stores it.
    void backendEndsDuringSave()
    {
        OWN_SERVER(own);
        StoreFixture fx(StoreFixture::Server);
        FakePlatform fake;
        const qint64 branch = fx.addBranch(QStringLiteral("نماز"), 0, 1);
        const qint64 question = fx.addQuestion(branch, QStringLiteral("پرسش اول"), QStringLiteral("پاسخ"));
        fx.exec("CREATE FUNCTION end_own_backend() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NEW; END $$");
        fx.exec("CREATE TRIGGER end_own_backend BEFORE UPDATE ON Main FOR EACH ROW EXECUTE FUNCTION end_own_backend()");
        Program admin(fx);
        QVERIFY(admin.tree()->selectKey(branch));
        QVERIFY(admin.dm.questions().locate(QStringLiteral("ID"), question));
        QString refusal, kept, storedAfterRefusal;
        bool closedAfterRetry = false;
        auto act = onNextModal([&](QWidget *w) {
            modal::type(w, "AnswerMemo", QStringLiteral("پاسخ تازه"));
            refusal = clickReporting(w, "SaveButton", fake);
            kept = modal::find<QPlainTextEdit>(w, "AnswerMemo")->toPlainText();
            storedAfterRefusal = fx.scalar("SELECT A FROM Main WHERE ID = ?", {question}).toString();
            fx.exec("DROP TRIGGER end_own_backend ON Main");
            modal::click(w, "SaveButton");
            closedAfterRetry = !w->isVisible();
        });
        ui::click(admin.main.get(), QStringLiteral("RzToolbarButton5"));
        QVERIFY2(act.ran(), act.why());
        QVERIFY2(refusal.startsWith(kUnreachable), qPrintable(refusal));
        QCOMPARE(kept, QStringLiteral("پاسخ تازه"));
        QCOMPARE(storedAfterRefusal, QStringLiteral("پاسخ"));
        QVERIFY(closedAfterRetry);
        QCOMPARE(fx.scalar("SELECT A FROM Main WHERE ID = ?", {question}).toString(), QStringLiteral("پاسخ تازه"));
    }

    // The tool says the same sentence and exits 1 while the server is down; no statement
    // waits without end.
    void adminToolWhileServerStopped()
    {
        OWN_SERVER(own);
        StoreFixture fx(StoreFixture::Server);
        QVERIFY(own.cluster.stopNow());
        const AdminRun run = runAdmin({QStringLiteral("search"), QStringLiteral("نماز")}, fx.dir());
        QVERIFY(own.cluster.start());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(kUnreachable), qPrintable(run.err));
    }
};

QAKB_TEST_MAIN(TestServerOutage)
#include "tst_serveroutage.moc"
