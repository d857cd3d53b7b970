#include "windowsupport/testmain.h"
// A server that wants a password: the program asks in a masked box before opening, qakb-admin
// on the terminal without echo; neither reads it from qakb.ini.
#include "app/program.h"
#include "data/backgroundsearch.h"
#include "core/deploymentsettings.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "windowsupport/fakeplatform.h"
#include "windowsupport/modalhelper.h"
#include "support/storefixture.h"
#include "tools/admincommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>
#include <clocale>
#include <memory>

namespace {
const char *const kNoServer = "no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)";
const QString kPassword = QStringLiteral("گذر-واژه 7");

void serverExec(const QString &sql)
{
    const QString name = QStringLiteral("password-test-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(StoreFixture::testServer());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

// A knowledge base on the server whose qakb.ini names a role that signs in with a password
// (the test cluster asks members of password_login for one).
struct PasswordServer
{
    PasswordServer() : role(QStringLiteral("qakb_pw_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count))
    {
        fx = std::make_unique<StoreFixture>(StoreFixture::Server);
        fx->exec(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE password_login PASSWORD '%2'").arg(role, kPassword));
        fx->exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO %1").arg(role));
        fx->exec(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role));
        DeploymentSettings settings = DeploymentSettings::load(fx->folders().deploymentSettings());
        settings.server = fx->server() + QStringLiteral(" user=") + role;
        settings.save(fx->folders().deploymentSettings());
    }
    ~PasswordServer()
    {
        fx.reset();
        serverExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    }
    QString iniText() const
    {
        QFile ini(fx->folders().deploymentSettings());
        return ini.open(QIODevice::ReadOnly) ? QString::fromUtf8(ini.readAll()) : QString();
    }
    // The knowledge base's server with this role, and extra libpq options after them.
    QString connection(const QString &extra = QString()) const
    {
        return fx->server() + QStringLiteral(" user=") + role + extra;
    }
    static inline int count = 0;
    QString role;
    std::unique_ptr<StoreFixture> fx;
};
}

class TestServerPassword : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (StoreFixture::testServer().isEmpty())
            QSKIP(kNoServer);
    }

    // Whether the server wants a password is told by libpq's state, not by words: libpq's
    // follow the user's language (German rows, where its translation is installed), the
    // server's follow its own setting. A password accepted before another failure is no
    // password matter.
    void passwordNeededInAnyLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("kind");
        const int needed = int(StoreError::Kind::PasswordNeeded), cannotOpen = int(StoreError::Kind::CannotOpen);
        for (const char *language : {"en", "de"}) {
            QTest::addRow("%s, none given", language) << language << QString() << QString() << needed;
            QTest::addRow("%s, wrong one", language) << language << QStringLiteral("wrong") << QString() << needed;
            QTest::addRow("%s, right one, no such database", language)
                << language << kPassword << QStringLiteral(" dbname=qakb_no_such_database") << cannotOpen;
            QTest::addRow("%s, right one", language) << language << kPassword << QString() << -1;
        }
    }
    void passwordNeededInAnyLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, password);
        QFETCH(QString, extra);
        QFETCH(int, kind);
        if (language != QLatin1String("en")
            && QDir(QStringLiteral("/usr/share/locale/%1/LC_MESSAGES").arg(language))
                   .entryList({"libpq5*.mo"})
                   .isEmpty())
            QSKIP("libpq's translation for this language is not installed");
        PasswordServer server;
        // gettext follows LANGUAGE under any locale but plain C; the tests run under C.UTF-8.
        const QByteArray wasLanguage = qgetenv("LANGUAGE");
        const QByteArray wasMessages = std::setlocale(LC_MESSAGES, nullptr);
        qputenv("LANGUAGE", language.toLatin1());
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        auto restore = qScopeGuard([&] {
            qputenv("LANGUAGE", wasLanguage);
            std::setlocale(LC_MESSAGES, wasMessages.constData());
        });
        Database db;
        db.setServer(server.connection(extra));
        db.setServerPassword(password);
        int thrown = -1;
        QString text;
        try {
            db.open();
        } catch (const StoreError &e) {
            thrown = int(e.kind());
            text = e.text();
        }
        QCOMPARE(thrown, kind);
        // The words are libpq's, in the language asked for; the password is never among them.
        if (kind >= 0 && language == QLatin1String("de"))
            QVERIFY2(!text.contains(QLatin1String("connection to server")), qPrintable(text));
        if (!password.isEmpty())
            QVERIFY(!text.contains(password));
    }

    // A wrong password is asked for again with a note; the right one opens the entry window.
    void programAsksInAMaskedBox()
    {
        FakePlatform fake;
        PasswordServer server;
        QStringList notes, windows;
        bool masked = false;
        std::unique_ptr<ModalAction> second, entry;
        auto first = onNextModal([&](QWidget *w) {
            windows << w->objectName();
            notes << modal::find<QLabel>(w, "NoteLabel")->text();
            masked = modal::find<QLineEdit>(w, "ServerPasswordEdit")->echoMode() == QLineEdit::Password;
            modal::type(w, "ServerPasswordEdit", QStringLiteral("wrong"));
            second = std::make_unique<ModalAction>(onNextModal([&](QWidget *w2) {
                windows << w2->objectName();
                notes << modal::find<QLabel>(w2, "NoteLabel")->text();
                modal::type(w2, "ServerPasswordEdit", kPassword);
                entry = std::make_unique<ModalAction>(onNextModal([&](QWidget *w3) {
                    windows << w3->objectName();
                    QTest::keyClick(w3, Qt::Key_Escape);
                }));
                modal::click(w2, "OkButton");
            }));
            modal::click(w, "OkButton");
        });
        QCOMPARE(runProgram(server.fx->dir(), fake), 0);
        QVERIFY2(first.ran(), first.why());
        QCOMPARE(windows, QStringList({"ServerPasswordPrompt", "ServerPasswordPrompt", "fEnter"}));
        QVERIFY(masked);
        QCOMPARE(notes.size(), 2);
        QVERIFY(notes[0].contains(QStringLiteral("گذرواژه می‌خواهد")));
        QVERIFY(notes[1].contains(QStringLiteral("نپذیرفت")));
        QVERIFY(fake.errors.isEmpty());
        QVERIFY(!server.iniText().contains(kPassword));
    }

    // The word search reads on a connection of its own, off the window's thread: it signs in
    // with the password typed for this run, which only the knowledge base's Database holds.
    void searchConnectionUsesTheTypedPassword()
    {
        PasswordServer server;
        const qint64 branch = server.fx->addBranch(QStringLiteral("احکام"));
        const qint64 question = server.fx->addQuestion(branch, QStringLiteral("نماز"));
        Database db;
        db.setServer(server.connection());
        db.setServerPassword(kPassword);
        db.open();
        BackgroundSearch search;
        QSignalSpy finished(&search, &BackgroundSearch::finished);
        QSignalSpy failed(&search, &BackgroundSearch::failed);
        search.start(db.readerSource(), SqlText{{QStringLiteral("SELECT ID FROM Main")}, {}});
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() > 0, 20000);
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().at(1).toString()));
        QCOMPARE(finished.first().at(1).value<QVector<qint64>>(), QVector<qint64>{question});
        // Without it the server turns such a connection away.
        Database::ReaderSource unknown = db.readerSource();
        unknown.password.clear();
        BackgroundSearch other;
        QSignalSpy refused(&other, &BackgroundSearch::failed);
        other.start(unknown, SqlText{{QStringLiteral("SELECT ID FROM Main")}, {}});
        QTRY_VERIFY_WITH_TIMEOUT(refused.count() > 0, 20000);
        QVERIFY(refused.first().at(2).toBool());
    }

    void programEndsWhenThePromptIsCancelled()
    {
        FakePlatform fake;
        PasswordServer server;
        auto prompt = onNextModal([](QWidget *w) { modal::click(w, "CancelButton"); });
        QCOMPARE(runProgram(server.fx->dir(), fake), 0);
        QVERIFY2(prompt.ran(), prompt.why());
        QCOMPARE(prompt.windowName(), QStringLiteral("ServerPasswordPrompt"));
        QVERIFY(fake.errors.isEmpty());
    }

    // The tool reads the password once, without echo; an empty answer fails with the reason.
    void adminToolAsksWithoutEcho_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("right password") << kPassword << 0;
        QTest::newRow("none given") << QString() << 1;
        QTest::newRow("wrong password") << QStringLiteral("wrong") << 1;
    }
    void adminToolAsksWithoutEcho()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        PasswordServer server;
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        QStringList prompts;
        QList<bool> echoes;
        AdminIo io{outStream, errStream, [&](const QString &prompt, bool echo) {
                       prompts << prompt;
                       echoes << echo;
                       return answer;
                   }};
        QCOMPARE(runAdminCommand({"user", "list"}, server.fx->dir(), io), status);
        // The tool's own prompt, in the catalogue the program's windows load (Persian).
        QCOMPARE(prompts, QStringList({QCoreApplication::translate("Tool", "Password for the server: ")}));
        QVERIFY(prompts.constFirst() != QLatin1String("Password for the server: "));
        QCOMPARE(echoes, QList<bool>({false}));
        errStream.flush();
        outStream.flush();
        if (status == 0) {
            QVERIFY(err.isEmpty());
        } else {
            QVERIFY(err.contains(QStringLiteral("password")));
            QVERIFY(!err.contains(kPassword));
        }
    }
};

QAKB_TEST_MAIN(TestServerPassword)
#include "tst_serverpassword.moc"
