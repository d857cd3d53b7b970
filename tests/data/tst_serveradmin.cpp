#include "core/appfolders.h"
#include "core/deploymentsettings.h"
#include "data/uDM.h"
#include "store/database.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"
#include "support/storefixture.h"
#include "tools/admincommands.h"
#include "tools/servercommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The admin tool's commands and the rights on a team server: the test cluster's superuser
// makes the knowledge bases (their owner); login roles made here sign in with passwords over
// TCP, as an office's editors and readers do.
namespace {
const char *const kNoServer = "no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)";
const char *const kNoTcp = "no password sign-in on the test server: set QAKB_TEST_SERVER_TCP (scripts/test.sh does)";

struct Run
{
    int status = 0;
    QString out;
    QString err;
};

Run admin(const QStringList &args, const QString &dir, const QStringList &input = {})
{
    Run r;
    QTextStream out(&r.out), err(&r.err);
    QStringList lines = input;
    AdminIo io{out, err, [&lines](const QString &, bool) { return lines.isEmpty() ? QString() : lines.takeFirst(); }};
    r.status = runAdminCommand(args + QStringList{QStringLiteral("--dir"), dir}, QStringLiteral("/nonexistent"), io);
    out.flush();
    err.flush();
    return r;
}

QString tcpServer()
{
    return qEnvironmentVariable("QAKB_TEST_SERVER_TCP").trimmed();
}

// A role name of this run (roles belong to the whole cluster, which other tests share).
QString roleName(const char *what)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

// The database name of a fixture's connection string (libpq takes the last dbname).
QString databaseOf(const QString &server)
{
    return server.section(QStringLiteral("dbname="), -1).section(QLatin1Char(' '), 0, 0);
}

// Opens fx's knowledge base as role over TCP with its password.
void openAs(Database &db, const StoreFixture &fx, const QString &role, const QString &password)
{
    db.setServer(tcpServer() + QStringLiteral(" dbname=%1 user=%2").arg(databaseOf(fx.server()), role));
    db.setServerPassword(password);
    db.open();
}

// The SQLSTATE of a statement run straight on db's connection, bypassing the program; empty
// when it succeeded.
QString refusal(Database &db, const QString &sql)
{
    QSqlQuery q(db.handle());
    return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
}
}

class TestServerAdmin : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void commandsOnServer_data();
    void commandsOnServer();
    void checkFindsAndMendsOnServer();
    void importIntoEmptyServer();
    void migrateMovesKeySequences();
    void copyHasNoTimeLimit();
    void userCommandsMakeLoginRoles();
    void readerRoleReadsAndIsRefusedEveryWrite();
    void editorRoleIsRefusedSchemaAndAccounts();
    void deletedBranchRecovered();
    void signInIsTheServerLogin();
    void connectionsNamedAndPasswordSettingRefused();

private:
    // Makes a login role with a password in group (empty: none); dropped at the end.
    void makeRole(StoreFixture &fx, const QString &role, const QString &password, const char *group);
    QStringList m_roles;
};

void TestServerAdmin::init()
{
    if (StoreFixture::testServer().isEmpty())
        QSKIP(kNoServer);
    // Qt's driver says so when a statement is freed inside a transaction that failed.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Unable to free statement")));
}

void TestServerAdmin::cleanupTestCase()
{
    if (m_roles.isEmpty())
        return;
    StoreFixture fx(StoreFixture::Server);
    for (const QString &role : std::as_const(m_roles))
        fx.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
}

void TestServerAdmin::makeRole(StoreFixture &fx, const QString &role, const QString &password, const char *group)
{
    fx.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role));
    fx.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'%3")
                .arg(role, password, group ? QStringLiteral(" IN ROLE %1").arg(QLatin1String(group)) : QString()));
    if (!m_roles.contains(role))
        m_roles << role;
}

void TestServerAdmin::commandsOnServer_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");     // in the output or the error
    QTest::addColumn<QString>("notSaid");  // nowhere
    const QString export_ = QStringLiteral("@export");
    QTest::newRow("export") << QStringList{"export", "-o", export_} << 0 << QString() << "DEFERRED";
    QTest::newRow("search") << QStringList{"search", "نماز"} << 0 << "2" << QString();
    QTest::newRow("search --count") << QStringList{"search", "صبح", "--count"} << 0 << "1" << QString();
    QTest::newRow("document") << QStringList{"document", "@question", "-o", "@rtf"} << 0 << "wrote" << QString();
    QTest::newRow("document of no question")
        << QStringList{"document", "999999", "-o", "@rtf"} << 1 << QString() << QString();
    QTest::newRow("check") << QStringList{"check"} << 0 << "no problems"
                           << "read-only";
    QTest::newRow("backup") << QStringList{"backup"} << 1 << "pg_dump"
                            << "read-only";
    QTest::newRow("restore") << QStringList{"restore", "@export"} << 1 << "pg_restore"
                             << "read-only";
    QTest::newRow("publish") << QStringList{"publish", "--from", "@server", "--to", "@published"} << 0 << "published"
                             << QString();
    QTest::newRow("second migrate") << QStringList{"migrate", "--to", "@server"} << 1 << "holds a knowledge base"
                                    << "no transaction in progress";
    QTest::newRow("init") << QStringList{"init"} << 1 << "migrate" << QString();
    QTest::newRow("recover, nothing deleted") << QStringList{"recover"} << 0 << "no deletes" << QString();
    QTest::newRow("recover of no delete") << QStringList{"recover", "12345"} << 1 << "no delete 12345" << QString();
}

void TestServerAdmin::commandsOnServer()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);
    StoreFixture fx(StoreFixture::Server);
    const qint64 branch = fx.addBranch(QStringLiteral("نماز"));
    const qint64 question = fx.addQuestion(branch, QStringLiteral("نماز صبح چند رکعت است؟"), QStringLiteral("دو"));
    fx.addQuestion(branch, QStringLiteral("نماز ظهر"), QStringLiteral("چهار"));
    QTemporaryDir out;
    for (QString &a : args) {
        if (a == QLatin1String("@export"))
            a = out.filePath(QStringLiteral("kb.jsonl"));
        else if (a == QLatin1String("@rtf"))
            a = out.filePath(QStringLiteral("q.rtf"));
        else if (a == QLatin1String("@question"))
            a = QString::number(question);
        else if (a == QLatin1String("@server"))
            a = fx.server();
        else if (a == QLatin1String("@published"))
            a = out.filePath(QStringLiteral("published"));
    }
    if (args.first() == QLatin1String("restore"))
        QFile(args.last()).open(QIODevice::WriteOnly);
    const Run r = admin(args, fx.dir());
    const QString all = r.out + r.err;
    QVERIFY2(r.status == status, qPrintable(all));
    if (!said.isEmpty())
        QVERIFY2(all.contains(said), qPrintable(all));
    if (!notSaid.isEmpty())
        QVERIFY2(!all.contains(notSaid), qPrintable(all));
    QVERIFY2(!all.contains(QLatin1String("Unable to free statement")), qPrintable(all));

    const QString command = args.first();
    if (command == QLatin1String("export")) {
        QFile file(out.filePath(QStringLiteral("kb.jsonl")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text.count(QStringLiteral("\"table\":\"Main\"")), 2);
        QVERIFY(!text.contains(QStringLiteral("\"table\":\"Users\"")));
    } else if (command == QLatin1String("document") && status == 0) {
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("q.rtf"))).size() > 0);
    } else if (command == QLatin1String("publish")) {
        Database published;
        published.setServer(QString());
        published.setDirectory(AppFolders(out.filePath(QStringLiteral("published"))).databaseDir());
        published.open();
        QSqlQuery q = published.exec(
            QStringLiteral("SELECT (SELECT COUNT(*) FROM Main), (SELECT COUNT(*) FROM Users)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toInt(), 0);
    } else if (command == QLatin1String("init")) {
        // A folder with nothing but a qakb.ini that names the server gets no SQLite file.
        QTemporaryDir folder;
        DeploymentSettings settings;
        settings.server = fx.server();
        settings.save(AppFolders(folder.path()).deploymentSettings());
        QCOMPARE(admin({"init"}, folder.path()).status, 1);
        QVERIFY(!QFileInfo::exists(AppFolders(folder.path()).databaseDir()));
    }
    // Nothing a command refused changed the knowledge base.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 2);
}

void TestServerAdmin::checkFindsAndMendsOnServer()
{
    StoreFixture fx(StoreFixture::Server);
    const qint64 a = fx.addBranch(QStringLiteral("الف"));
    const qint64 b = fx.addBranch(QStringLiteral("ب"), a);
    const qint64 q = fx.addQuestion(b, QStringLiteral("پرسش"), QStringLiteral("پاسخ"));
    // What only a role that bypasses the program could leave: a cycle, a question in no branch,
    // search texts out of step.
    fx.exec(QStringLiteral("UPDATE Subject SET Parent = ? WHERE SubID = ?"), {b, a});
    const qint64 lost = fx.addQuestion(999, QStringLiteral("گم"));
    fx.exec(QStringLiteral("UPDATE MainSearch SET QLower = 'x' WHERE ID = ?"), {q});
    const Run found = admin({"check"}, fx.dir());
    QCOMPARE(found.status, 1);
    for (const QString &line : {QStringLiteral("Subject %1: lies below itself").arg(a),
                                QStringLiteral("Main %1: its branch 999 does not exist").arg(lost),
                                QStringLiteral("MainSearch %1: the search texts are out of step").arg(q)})
        QVERIFY2(found.out.contains(line), qPrintable(found.out));
    const Run mended = admin({"check", "--repair"}, fx.dir());
    QCOMPARE(mended.status, 1);  // the cycle and the lost question are the editors' to mend
    QVERIFY(!mended.out.contains(QLatin1String("MainSearch")));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT QLower FROM MainSearch WHERE ID = ?"), {q}).toString(),
             QStringLiteral("پرسش"));
}

void TestServerAdmin::importIntoEmptyServer()
{
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("kb.jsonl"));
    {
        StoreFixture from(StoreFixture::SQLite);
        const qint64 b = from.addBranch(QStringLiteral("روزه"));
        from.addQuestion(from.addBranch(QStringLiteral("قضا"), b), QStringLiteral("روزه قضا"), QStringLiteral("بله"));
        QCOMPARE(admin({"export", "-o", file}, from.dir()).status, 0);
    }
    StoreFixture fx(StoreFixture::Server);
    const Run r = admin({"import", file}, fx.dir());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM Subject")).toInt(), 2);
    // The server's search texts came with the rows, and new keys follow the imported ones.
    const Run found = admin({"search", "قضا", "--count"}, fx.dir());
    QCOMPARE(found.out.trimmed(), QStringLiteral("1"));
    fx.addBranch(QStringLiteral("تازه"));
    // A second import into what is no longer empty is refused.
    QCOMPARE(admin({"import", file}, fx.dir()).status, 1);
}

void TestServerAdmin::migrateMovesKeySequences()
{
    // Largest keys of 1 (a new sequence stands at 1 not yet handed out) and of 40.
    StoreFixture source(StoreFixture::SQLite);
    source.exec(QStringLiteral("INSERT INTO Subject (SubID, Title, Parent, ItemOrder) VALUES (1, 'a', 0, 0)"));
    source.exec(QStringLiteral("INSERT INTO Main (ID, P, Q, Q2) VALUES (40, 1, 'q', 'q')"));
    source.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, Password, PassHash) VALUES (1, 'u', '', 'x')"));
    const QString server = source.emptyServerDatabase();
    migrateToServer(source.db(), server, QString(), {});
    Database db;
    db.setServer(server);
    db.open();
    Transaction t(db);
    QSqlQuery branch = db.exec(QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES ('b', 0, 1) "
                                              "RETURNING SubID"));
    QVERIFY(branch.next());
    QCOMPARE(branch.value(0).toLongLong(), 2);
    QSqlQuery question = db.exec(QStringLiteral("INSERT INTO Main (P, Q) VALUES (1, 'r') RETURNING ID"));
    QVERIFY(question.next());
    QCOMPARE(question.value(0).toLongLong(), 41);
    db.exec(QStringLiteral("INSERT INTO Users (UserName) VALUES ('v')"));
    t.commit();
    // A statement the server refuses ends its transaction cleanly, and the next write works.
    {
        Transaction failed(db);
        QVERIFY_THROWS_EXCEPTION(StoreError, db.exec(QStringLiteral("INSERT INTO Main (ID, P) VALUES (?, 1)"), {41}));
    }
    Transaction next(db);
    db.exec(QStringLiteral("INSERT INTO Main (P, Q) VALUES (1, ?)"), {QStringLiteral("s")});
    next.commit();
    QCOMPARE(db.exec(QStringLiteral("SELECT COUNT(*) FROM Main")).next(), true);
}

void TestServerAdmin::copyHasNoTimeLimit()
{
    // The trigram indexes over a million answers take many minutes to build: the copy's
    // transaction has no time limit and memory to build them, the connections after it have the
    // program's limit again.
    StoreFixture source(StoreFixture::SQLite);
    const QString server = source.emptyServerDatabase();
    QString limit, memoryEnough;
    Database::createOnServer(server, QString(), [&](QSqlDatabase &target) {
        QSqlQuery q(target);
        QVERIFY(q.exec(QStringLiteral("SELECT current_setting('statement_timeout'), "
                                      "pg_size_bytes(current_setting('maintenance_work_mem')) >= pg_size_bytes('%1')")
                           .arg(QLatin1String(ServerDialect::kBulkWorkMemory))));
        QVERIFY(q.next());
        limit = q.value(0).toString();
        memoryEnough = q.value(1).toString();
    });
    QCOMPARE(limit, QStringLiteral("0"));
    QCOMPARE(memoryEnough, QStringLiteral("true"));
    Database db;
    db.setServer(server);
    db.open();
    QSqlQuery after = db.exec(QStringLiteral("SELECT current_setting('statement_timeout')"));
    QVERIFY(after.next());
    QVERIFY(after.value(0).toString() != QStringLiteral("0"));
}

void TestServerAdmin::userCommandsMakeLoginRoles()
{
    if (tcpServer().isEmpty())
        QSKIP(kNoTcp);
    StoreFixture fx(StoreFixture::Server);
    const QString name = roleName("ali");
    m_roles << name << roleName("reza");
    fx.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(name));
    const Run added = admin({"user", "add", name}, fx.dir(), {"رمز-۱", "رمز-۱"});
    QVERIFY2(added.status == 0, qPrintable(added.err));
    // A login role in qakb_editor whose password the server keeps as SCRAM, never as given.
    QCOMPARE(fx.scalar(QStringLiteral("SELECT rolcanlogin AND pg_has_role(oid, 'qakb_editor', 'MEMBER') "
                                      "FROM pg_roles WHERE rolname = ?"),
                       {name})
                 .toBool(),
             true);
    QVERIFY(fx.scalar(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = ?"), {name})
                .toString()
                .startsWith(QLatin1String("SCRAM-SHA-256$")));
    {
        Database as;
        openAs(as, fx, name, QStringLiteral("رمز-۱"));
        QVERIFY(!as.isReadOnly());
    }
    QCOMPARE(admin({"user", "add", name}, fx.dir(), {"x", "x"}).status, 1);
    QVERIFY(admin({"user", "list"}, fx.dir()).out.split(QLatin1Char('\n')).contains(name));
    // For scripts, the same list as one JSON document: names, since a server's roles have no keys.
    const QJsonArray users =
        QJsonDocument::fromJson(admin({"user", "list", "--json"}, fx.dir()).out.toUtf8())["users"].toArray();
    QVERIFY(users.contains(QJsonObject{{QStringLiteral("name"), name}}));
    QCOMPARE(admin({"user", "passwd", name}, fx.dir(), {"تازه", "تازه"}).status, 0);
    {
        Database as;
        QVERIFY_THROWS_EXCEPTION(StoreError, openAs(as, fx, name, QStringLiteral("رمز-۱")));
        openAs(as, fx, name, QStringLiteral("تازه"));
    }
    // Only the program's editors: never another role of the server, nor a name that is no plain name.
    QCOMPARE(admin({"user", "passwd", "qakb"}, fx.dir(), {"x", "x"}).status, 1);
    QCOMPARE(admin({"user", "add", "a\"; DROP ROLE qakb; --"}, fx.dir(), {"x", "x"}).status, 1);
    QCOMPARE(admin({"user", "add", roleName("reza")}, fx.dir(), {"x", "y"}).status, 1);
    // (Other tests' editors share the cluster: whether this one is the last is not known here.)
    QCOMPARE(admin({"user", "remove", name, "--force"}, fx.dir()).status, 0);
    QVERIFY(fx.scalar(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {name}).isNull());
    QCOMPARE(admin({"user", "remove", name, "--force"}, fx.dir()).status, 1);
}

void TestServerAdmin::readerRoleReadsAndIsRefusedEveryWrite()
{
    if (tcpServer().isEmpty())
        QSKIP(kNoTcp);
    StoreFixture fx(StoreFixture::Server);
    const qint64 branch = fx.addBranch(QStringLiteral("نماز"));
    fx.addQuestion(branch, QStringLiteral("نماز صبح"), QStringLiteral("دو رکعت"));
    const QString reader = roleName("reader");
    makeRole(fx, reader, QStringLiteral("rpw"), "qakb_reader");
    Database db;
    openAs(db, fx, reader, QStringLiteral("rpw"));
    QVERIFY(db.isReadOnly());
    // It searches as the program does (the search texts, the folding functions).
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM MainSearch WHERE QFolded LIKE qakb_like(?)"),
                          {QStringLiteral("%نماز%")});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    // The program refuses up front, with the read-only kind; the server refuses whatever bypasses it.
    try {
        Transaction t(db);
        QFAIL("a write transaction began for a reader");
    } catch (const StoreError &e) {
        QCOMPARE(e.kind(), StoreError::Kind::ReadOnly);
    }
    for (const char *sql :
         {"INSERT INTO Subject (Title, Parent, ItemOrder) VALUES ('x', 0, 0)", "UPDATE Main SET Q = 'x'",
          "DELETE FROM Main", "UPDATE tbPic SET TreeColor = 'x'", "DELETE FROM MainSearch", "SELECT * FROM Users",
          "SELECT * FROM qakb_deleted", "DROP TABLE Main", "CREATE TABLE x (a int)", "SELECT nextval('main_id_seq')"})
        QVERIFY2(!refusal(db, QLatin1String(sql)).isEmpty(), sql);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 1);
}

void TestServerAdmin::editorRoleIsRefusedSchemaAndAccounts()
{
    if (tcpServer().isEmpty())
        QSKIP(kNoTcp);
    StoreFixture fx(StoreFixture::Server);
    const qint64 branch = fx.addBranch(QStringLiteral("نماز"));
    fx.exec(QStringLiteral("INSERT INTO Users (UserName, Password, PassHash) VALUES ('u', '', 'secret-hash')"));
    const QString editor = roleName("editor");
    makeRole(fx, editor, QStringLiteral("epw"), "qakb_editor");
    Database db;
    openAs(db, fx, editor, QStringLiteral("epw"));
    QVERIFY(!db.isReadOnly());
    {
        // It writes the content through the program (keys, search texts, the write lock).
        Transaction t(db);
        db.exec(QStringLiteral("INSERT INTO Main (P, Q, Q2) VALUES (?, 'روزه', 'روزه')"), {branch});
        db.exec(QStringLiteral("UPDATE Subject SET Title = 'نماز و روزه' WHERE SubID = ?"), {branch});
        t.commit();
    }
    for (const char *sql :
         {"SELECT PassHash FROM Users", "UPDATE Users SET PassHash = 'x'", "INSERT INTO Users (UserName) VALUES ('x')",
          "DROP TABLE Main", "DROP TABLE MainSearch", "ALTER TABLE Main ADD COLUMN x int", "TRUNCATE Main",
          "CREATE TABLE x (a int)", "DROP TRIGGER main_search ON main", "SELECT * FROM qakb_deleted",
          "DELETE FROM qakb_deleted", "CREATE ROLE intruder LOGIN"})
        QVERIFY2(!refusal(db, QLatin1String(sql)).isEmpty(), sql);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT PassHash FROM Users")).toString(), QStringLiteral("secret-hash"));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM MainSearch")).toInt(), 1);
}

void TestServerAdmin::deletedBranchRecovered()
{
    if (tcpServer().isEmpty())
        QSKIP(kNoTcp);
    StoreFixture fx(StoreFixture::Server);
    const qint64 kept = fx.addBranch(QStringLiteral("ماند"));
    const qint64 top = fx.addBranch(QStringLiteral("نماز"));
    const qint64 below = fx.addBranch(QStringLiteral("نماز جماعت"), top);
    const qint64 q1 = fx.addQuestion(top, QStringLiteral("نماز صبح"), QStringLiteral("دو رکعت"));
    fx.addQuestion(below, QStringLiteral("امام جماعت"), QStringLiteral("عادل"));
    fx.addQuestion(kept, QStringLiteral("دیگر"));
    const QString editor = roleName("deleter");
    makeRole(fx, editor, QStringLiteral("dpw"), "qakb_editor");
    {
        // An editor deletes the branch with everything below it, in one write.
        Database db;
        openAs(db, fx, editor, QStringLiteral("dpw"));
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM Main WHERE P IN (?, ?)"), {top, below});
        db.exec(QStringLiteral("DELETE FROM Subject WHERE SubID IN (?, ?)"), {top, below});
        t.commit();
    }
    QCOMPARE(fx.scalar(QStringLiteral("SELECT COUNT(*) FROM Main")).toInt(), 1);
    const Run listed = admin({"recover"}, fx.dir());
    QCOMPARE(listed.status, 0);
    const QStringList lines = listed.out.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(editor) && lines[0].contains(QLatin1String("2 branch(es), 2 question(s)"))
                 && lines[0].contains(QStringLiteral("نماز")),
             qPrintable(lines[0]));
    const Run back = admin({"recover", lines[0].section(QLatin1Char('\t'), 0, 0)}, fx.dir());
    QVERIFY2(back.status == 0, qPrintable(back.err));
    QCOMPARE(fx.scalar(QStringLiteral("SELECT Parent FROM Subject WHERE SubID = ?"), {below}).toLongLong(), top);
    QCOMPARE(fx.scalar(QStringLiteral("SELECT A FROM Main WHERE ID = ?"), {q1}).toString(), QStringLiteral("دو رکعت"));
    QCOMPARE(admin({"search", "جماعت", "--count"}, fx.dir()).out.trimmed(), QStringLiteral("1"));
    QVERIFY(admin({"recover"}, fx.dir()).out.trimmed().isEmpty());
    // Gone again, and its parent gone meanwhile by itself: nothing comes back under no branch.
    fx.exec(QStringLiteral("DELETE FROM Subject WHERE SubID = ?"), {below});
    const QString second = admin({"recover"}, fx.dir()).out.section(QLatin1Char('\t'), 0, 0);
    fx.exec(QStringLiteral("DELETE FROM Main WHERE P = ?"), {top});
    fx.exec(QStringLiteral("DELETE FROM Subject WHERE SubID = ?"), {top});
    QCOMPARE(admin({"recover", second}, fx.dir()).status, 1);
    QVERIFY(fx.scalar(QStringLiteral("SELECT 1 FROM Subject WHERE SubID = ?"), {below}).isNull());
    // The deletes are the owner's: an editor can neither list nor bring them back.
    DeploymentSettings settings = DeploymentSettings::load(fx.folders().deploymentSettings());
    settings.server = tcpServer() + QStringLiteral(" dbname=%1 user=%2").arg(databaseOf(fx.server()), editor);
    settings.save(fx.folders().deploymentSettings());
    const Run refused = admin({"recover"}, fx.dir(), {"dpw"});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QLatin1String("owner")), qPrintable(refused.err));
}

void TestServerAdmin::signInIsTheServerLogin()
{
    if (tcpServer().isEmpty())
        QSKIP(kNoTcp);
    StoreFixture fx(StoreFixture::Server);
    const QString reader = roleName("entry_reader");
    const QString editor = roleName("entry_editor");
    makeRole(fx, reader, QStringLiteral("rpw"), "qakb_reader");
    makeRole(fx, editor, QStringLiteral("epw"), "qakb_editor");
    // The program folder names the reader's role; its password comes from the reader's own file.
    const QString database = databaseOf(fx.server());
    const QString port = tcpServer().section(QStringLiteral("port="), 1).section(QLatin1Char(' '), 0, 0);
    QTemporaryDir home;
    const QString passFile = home.filePath(QStringLiteral("pgpass"));
    {
        QFile f(passFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("127.0.0.1:%1:%2:%3:rpw\n").arg(port, database, reader).toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    qputenv("PGPASSFILE", passFile.toLocal8Bit());
    DeploymentSettings settings = DeploymentSettings::load(fx.folders().deploymentSettings());
    settings.server = tcpServer() + QStringLiteral(" dbname=%1 user=%2").arg(database, reader);
    settings.save(fx.folders().deploymentSettings());

    TDM dm;
    dm.openKnowledgeBase(fx.folders().databaseDir(), QString());
    QVERIFY(dm.database().isReadOnly());
    QVERIFY(!dm.signIn(editor, QStringLiteral("wrong")));
    QVERIFY(!dm.signIn(reader, QStringLiteral("rpw")));  // may only read
    QVERIFY(!dm.signIn(QStringLiteral("no_such_role"), QStringLiteral("x")));
    QVERIFY(dm.database().isReadOnly());
    QVERIFY(!dm.AdminUser);
    QVERIFY(dm.signIn(editor, QStringLiteral("epw")));
    QVERIFY(dm.AdminUser);
    QVERIFY(!dm.database().isReadOnly());
    QCOMPARE(dm.database().exec(QStringLiteral("SELECT session_user")).next(), true);
    QSqlQuery who = dm.database().exec(QStringLiteral("SELECT session_user"));
    QVERIFY(who.next());
    QCOMPARE(who.value(0).toString(), editor);
    {
        Transaction t(dm.database());
        dm.database().exec(QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES ('تازه', 0, 0)"));
        t.commit();
    }
    // The password window's checks and change are the server's too.
    QVERIFY(!dm.checkPassword(dm.UserID, QStringLiteral("wrong")));
    QVERIFY(dm.checkPassword(dm.UserID, QStringLiteral("epw")));
    dm.setPassword(dm.UserID, QStringLiteral("تازه"));
    QVERIFY(!dm.checkPassword(dm.UserID, QStringLiteral("epw")));
    QVERIFY(dm.checkPassword(dm.UserID, QStringLiteral("تازه")));
    qunsetenv("PGPASSFILE");
}

void TestServerAdmin::connectionsNamedAndPasswordSettingRefused()
{
    StoreFixture fx(StoreFixture::Server);
    QSqlQuery q = fx.db().exec(
        QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
    QVERIFY(q.next());
    QVERIFY2(q.value(0).toString().startsWith(QCoreApplication::applicationName() + QLatin1Char(' ')),
             qPrintable(q.value(0).toString()));
    for (const QString &setting : {fx.server() + QStringLiteral(" password=secret"),
                                   QStringLiteral("postgresql://qakb:secret@localhost/qakb")}) {
        Database db;
        db.setServer(setting);
        try {
            db.open();
            QFAIL("a password in the setting was used");
        } catch (const StoreError &e) {
            QVERIFY2(e.text().contains(QLatin1String("pgpass")), qPrintable(e.text()));
            QVERIFY(!e.text().contains(QLatin1String("secret")));
        }
    }
}

QTEST_MAIN(TestServerAdmin)
#include "tst_serveradmin.moc"
