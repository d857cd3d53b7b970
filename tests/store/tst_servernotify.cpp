#include "store/database.h"
#include "store/otherchanges.h"
#include "store/serverdialect.h"
#include "support/storefixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// Other editors' writes as an open knowledge base hears of them: on the server the writes
// notify by themselves, naming what they wrote, whoever writes them and however.
namespace {
const char *const kNoServer = "no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)";

using Keys = QList<qint64>;

QSet<qint64> keySet(const Keys &keys)
{
    return QSet<qint64>(keys.begin(), keys.end());
}

// A role of this run in group (roles belong to the whole cluster, which other tests share);
// the test cluster trusts its socket, so it signs in there without a password.
QString makeRole(StoreFixture &fx, const char *what, const char *group)
{
    const QString role = QStringLiteral("%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
    fx.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    fx.exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(role, QLatin1String(group)));
    return role;
}

// A connection of role's own to fx's database, as psql would open it: no program in between.
class PlainConnection
{
public:
    PlainConnection(const StoreFixture &fx, const QString &role)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("plain-") + role);
        m_db.setConnectOptions(fx.server() + QStringLiteral(" user=") + role);
        if (!m_db.open())
            qFatal("%s", qPrintable(m_db.lastError().text()));
    }
    ~PlainConnection()
    {
        const QString name = m_db.connectionName();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // Runs sql (its own transaction); the SQLSTATE of a refusal, empty when it ran.
    QString run(const QString &sql)
    {
        QSqlQuery q(m_db);
        return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
    }

private:
    QSqlDatabase m_db;
};

// What the follower's next changedElsewhere names; waits for it.
OtherChanges nextChanges(Database &follower, QSignalSpy &spy)
{
    const int before = spy.count();
    if (!QTest::qWaitFor([&] { return spy.count() > before; }, 5000))
        return {};
    return follower.changesElsewhere();
}
}

class TestServerNotify : public QObject
{
    Q_OBJECT
private slots:
    void payloadsRead_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("everything");
        QTest::addColumn<Keys>("branches");
        QTest::addColumn<Keys>("questions");
        QTest::addColumn<Keys>("questionBranches");
        QTest::newRow("branch") << "b:12" << false << Keys{12} << Keys{} << Keys{};
        QTest::newRow("question") << "q:7:12" << false << Keys{} << Keys{7} << Keys{12};
        QTest::newRow("moved question") << "q:7:12 q:7:30" << false << Keys{} << Keys{7} << Keys{12, 30};
        QTest::newRow("both") << "b:3 q:7:0 q:8:3" << false << Keys{3} << Keys{7, 8} << Keys{0, 3};
        QTest::newRow("many rows") << "*" << true << Keys{} << Keys{} << Keys{};
        // Whatever is not the triggers' own (anyone may send a NOTIFY) counts as everything.
        for (const char *bad :
             {"", " ", "q:7", "q:x:1", "b:1:2", "b:", "x:1", "b:1 *", "q:1:2;DROP", "b:99999999999999999999"})
            QTest::addRow("unreadable '%s'", bad) << QString::fromLatin1(bad) << true << Keys{} << Keys{} << Keys{};
    }
    void payloadsRead()
    {
        QFETCH(QString, payload);
        QFETCH(bool, everything);
        QFETCH(Keys, branches);
        QFETCH(Keys, questions);
        QFETCH(Keys, questionBranches);
        const OtherChanges c = OtherChanges::fromPayload(payload);
        QCOMPARE(c.everything, everything);
        QCOMPARE(c.branches, keySet(branches));
        QCOMPARE(c.questions, keySet(questions));
        QCOMPARE(c.questionBranches, keySet(questionBranches));
        QVERIFY(!c.isEmpty());
    }

    // Merged notifications add up, and a flood of keys becomes "everything" rather than a set
    // that grows without end; nothing merged into everything makes it smaller.
    void changesMerge()
    {
        OtherChanges merged;
        QVERIFY(merged.isEmpty());
        merged.add(OtherChanges::fromPayload(QStringLiteral("q:7:12")));
        QVERIFY(merged.onlyQuestion(7, 12));
        QVERIFY(!merged.onlyQuestion(7, 13));
        QVERIFY(!merged.treeChanged());
        QVERIFY(merged.listChanged(12));
        QVERIFY(!merged.listChanged(13));
        merged.add(OtherChanges::fromPayload(QStringLiteral("b:3")));
        QVERIFY(merged.treeChanged());
        QVERIFY(!merged.onlyQuestion(7, 12));
        for (int i = 0; i < 1000 && !merged.everything; ++i)
            merged.add(OtherChanges::fromPayload(QStringLiteral("q:%1:%1").arg(100 + i)));
        QVERIFY(merged.everything);
        QVERIFY(merged.questions.isEmpty() && merged.questionBranches.isEmpty());
        merged.add(OtherChanges::fromPayload(QStringLiteral("b:4")));
        QVERIFY(merged.everything && merged.branches.isEmpty());
        QVERIFY(merged.listChanged(99) && merged.treeChanged());
    }

    // Every statement that writes a branch or a question notifies once, naming its rows, also
    // when an editor role writes with plain SQL; a statement of many rows says "everything";
    // a statement that writes nothing, a reader's refused write and anyone's bare NOTIFY reach
    // no one.
    void writesNameWhatTheyWrote()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP(kNoServer);
        StoreFixture fx(StoreFixture::Server);
        const qint64 branch = fx.addBranch(QStringLiteral("نماز"));
        for (int i = 0; i < ServerDialect::kMostNotifiedRows + 5; ++i)
            fx.addQuestion(branch, QStringLiteral("پرسش %1").arg(i));
        const QString editorRole = makeRole(fx, "notify_editor", ServerDialect::kEditorRole);
        const QString readerRole = makeRole(fx, "notify_reader", ServerDialect::kReaderRole);
        Database follower;
        follower.setServer(fx.server());
        follower.open();
        QSignalSpy spy(&follower, &Database::changedElsewhere);
        {
            PlainConnection editor(fx, editorRole);
            PlainConnection reader(fx, readerRole);
            const struct
            {
                const char *sql;
                const char *payload;
            } writes[] = {
                {"INSERT INTO subject (subid, title, parent, itemorder) VALUES (900, 'x', 0, 9)", "b:900"},
                {"UPDATE subject SET title = 'y' WHERE subid = 900", "b:900"},
                {"UPDATE main SET a = 'none' WHERE id < 0", nullptr},
                {"INSERT INTO main (id, p, q) VALUES (901, 900, 'q')", "q:901:900"},
                {"UPDATE main SET a = 'a' WHERE id = 901", "q:901:900"},
                {"UPDATE main SET p = %1 WHERE id = 901", "q:901:900 q:901:%1"},
                {"UPDATE main SET a = 'many'", "*"},
                {"DELETE FROM main WHERE id = 901", "q:901:%1"},
                {"DELETE FROM subject WHERE subid = 900", "b:900"},
            };
            for (const auto &write : writes) {
                const QString sql = QString::fromLatin1(write.sql).replace(QStringLiteral("%1"),
                                                                           QString::number(branch));
                const int before = spy.count();
                // What no one should follow goes first: a follow of it would show in what
                // the write's own notification is merged with.
                QCOMPARE(reader.run(QStringLiteral("NOTIFY qakb_changed")), QString());
                QCOMPARE(reader.run(QStringLiteral("UPDATE subject SET title = 'z'")), QStringLiteral("42501"));
                QCOMPARE(editor.run(sql), QString());
                if (!write.payload) {
                    QTest::qWait(1200);
                    QCOMPARE(spy.count(), before);
                    continue;
                }
                const OtherChanges heard = nextChanges(follower, spy);
                const OtherChanges expected = OtherChanges::fromPayload(
                    QString::fromLatin1(write.payload).replace(QStringLiteral("%1"), QString::number(branch)));
                QVERIFY2(!heard.isEmpty(), qPrintable(sql));
                QCOMPARE(heard.everything, expected.everything);
                QCOMPARE(heard.branches, expected.branches);
                QCOMPARE(heard.questions, expected.questions);
                QCOMPARE(heard.questionBranches, expected.questionBranches);
            }
        }
        // The follower's own writes do not come back to it.
        QTest::qWait(300);
        const int before = spy.count();
        {
            Transaction t(follower);
            follower.exec(QStringLiteral("UPDATE main SET a = 'own' WHERE p = ?"), {branch});
            t.commit();
        }
        QTest::qWait(500);
        QCOMPARE(spy.count(), before);
        fx.exec(QStringLiteral("DROP OWNED BY %1, %2").arg(editorRole, readerRole));
        fx.exec(QStringLiteral("DROP ROLE %1, %2").arg(editorRole, readerRole));
    }

    // A server knowledge base made before the triggers: an editor's program notifies its own
    // writes (everything) until the owner opens it, which makes the triggers; from then on the
    // writes name themselves and no program sends a notification of its own.
    void olderKnowledgeBaseGetsTheTriggers()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP(kNoServer);
        StoreFixture fx(StoreFixture::Server);
        const qint64 branch = fx.addBranch(QStringLiteral("نماز"));
        const qint64 question = fx.addQuestion(branch, QStringLiteral("پرسش"));
        auto missing = [&] {
            return fx.scalar(QStringLiteral("SELECT %1").arg(ServerDialect::notificationsMissing())).toBool();
        };
        QVERIFY(!missing());
        for (const char *trigger :
             {"subject_notify_insert", "subject_notify_update", "subject_notify_delete", "subject_notify_truncate"})
            fx.exec(QStringLiteral("DROP TRIGGER %1 ON subject").arg(QLatin1String(trigger)));
        for (const char *trigger :
             {"main_notify_insert", "main_notify_update", "main_notify_delete", "main_notify_truncate"})
            fx.exec(QStringLiteral("DROP TRIGGER %1 ON main").arg(QLatin1String(trigger)));
        fx.exec(QStringLiteral("DROP TRIGGER tbpic_notify ON tbpic"));
        QVERIFY(missing());
        const QString editorRole = makeRole(fx, "older_editor", ServerDialect::kEditorRole);

        Database follower;
        follower.setServer(fx.server());
        follower.setForceReadOnly(true);
        follower.open();
        QVERIFY(missing());
        QSignalSpy spy(&follower, &Database::changedElsewhere);
        {
            Database editor;
            editor.setServer(fx.server() + QStringLiteral(" user=") + editorRole);
            editor.open();
            QVERIFY(missing());
            Transaction t(editor);
            editor.exec(QStringLiteral("UPDATE main SET a = 'by the program' WHERE id = ?"), {question});
            t.commit();
            QVERIFY(nextChanges(follower, spy).everything);
        }

        // The owner's opening makes them.
        {
            Database owner;
            owner.setServer(fx.server());
            owner.open();
        }
        QVERIFY(!missing());
        // The upgrade's own commit may still be on its way.
        QTest::qWait(1200);
        {
            Database editor;
            editor.setServer(fx.server() + QStringLiteral(" user=") + editorRole);
            editor.open();
            Transaction t(editor);
            editor.exec(QStringLiteral("UPDATE main SET a = 'named' WHERE id = ?"), {question});
            t.commit();
            const OtherChanges heard = nextChanges(follower, spy);
            QVERIFY(heard.onlyQuestion(question, branch));
        }
        fx.exec(QStringLiteral("DROP OWNED BY %1").arg(editorRole));
        fx.exec(QStringLiteral("DROP ROLE %1").arg(editorRole));
    }
};

QTEST_MAIN(TestServerNotify)
#include "tst_servernotify.moc"
