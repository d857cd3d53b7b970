#include "store/database.h"
#include "store/searchfolding.h"
#include "store/serverdialect.h"
#include "store/serverlogin.h"
#include "store/sqlnames.h"
#include "store/storeerror.h"
#include "core/deploymentsettings.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <QTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <sqlite3.h>

namespace {
QAtomicInt connectionCounter;

// Passwords typed for a server in this process, so that the search's own connection can use
// them too; kept in memory only.
QMutex passwordMutex;
QHash<QString, QString> &typedPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// The one lock every write transaction on a server takes first, as SQLite's BEGIN IMMEDIATE
// does: a check made inside a write (the branch still exists) holds until it commits.
constexpr const char *kWriteLockSql = "SELECT pg_advisory_xact_lock(7161626201)";

void bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
}

bool isServerConnection(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

// Opens a QPSQL connection named name; throws StoreError (CannotOpen) with libpq's words.
QSqlDatabase openServerConnection(const QString &server, const QString &password, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Qt's PostgreSQL driver (QPSQL) is missing; install libqt6sql6-psql"),
                         StoreError::Kind::CannotOpen);
    }
    db.setConnectOptions(ServerDialect::connectOptions(server));
    if (!password.isEmpty())
        db.setPassword(password);
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // libpq's and the server's words are in their users' language: libpq itself is asked
        // whether a password was wanted or refused, and the reason is said in the program's
        // words too.
        if (serverWantsPassword(ServerDialect::connectOptions(server), password))
            throw StoreError(
                QStringLiteral("The server asks for a password that was not given, or refused the one given: %1")
                    .arg(text),
                StoreError::Kind::PasswordNeeded);
        throw StoreError(QStringLiteral("Cannot connect to the server: %1").arg(text), StoreError::Kind::CannotOpen);
    }
    return db;
}

sqlite3 *engineOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.data());
    return nullptr;
}

// The engine's failure with its kind: the extended code of the connection says more than the
// primary one the driver keeps (a write refused by the file system, for one).
StoreError engineError(const QSqlDatabase &db, const QSqlError &error, const QString &context = QString())
{
    if (isServerConnection(db)) {
        const QString text = context.isEmpty() ? error.text() : QStringLiteral("%1: %2").arg(context, error.text());
        const QString state = error.nativeErrorCode();
        // A statement that fails on an open connection always has a SQLSTATE; none: the link broke.
        return StoreError(text, ServerDialect::errorKind(state));
    }
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    if (sqlite3 *engine = engineOf(db)) {
        const int extended = sqlite3_extended_errcode(engine);
        if (!ok || (extended & 0xff) == (code & 0xff))
            code = extended, ok = true;
    }
    const QString text = context.isEmpty() ? error.text() : QStringLiteral("%1: %2").arg(context, error.text());
    return StoreError(text, ok ? StoreError::kindOfEngineCode(code) : StoreError::Kind::Other);
}

void check(bool ok, const QSqlQuery &q, const QSqlDatabase &db, const QString &what)
{
    if (!ok)
        throw engineError(db, q.lastError(), what);
}

// What SQLite writes first in every database file.
bool hasDatabaseHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}

const char *const kSchema[] = {
    "CREATE TABLE Subject (SubID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT, Parent INTEGER, ItemOrder INTEGER)",
    "CREATE INDEX SubjectOrder ON Subject (Parent, ItemOrder, SubID)",
    "CREATE TABLE Main (ID INTEGER PRIMARY KEY AUTOINCREMENT, P INTEGER, Q TEXT, A TEXT, "
    "Q2 VARCHAR(500), Lang TEXT, Mazhab TEXT)",
    "CREATE INDEX MainBranch ON Main (P)",
    "CREATE TABLE tbPic (ID INTEGER PRIMARY KEY, Login BLOB, Main BLOB, NullPage BLOB, About BLOB, "
    "Logo1 BLOB, Logo2 BLOB, TreeColor TEXT, MainColor TEXT, LoginColor TEXT)",
    // PassHash: the salted hash; Password keeps the MD5 digest of accounts made before it.
    "CREATE TABLE Users (UserID INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT, Password VARCHAR(32), "
    "PassHash TEXT)",
};

// The word index is over the folded texts (qakb_fold, the search folding), so that one index
// serves the tolerant search and, re-checked with the plain condition, the exact one. The
// external content is a view of the folded texts, so 'rebuild' and 'integrity-check' read what
// the triggers wrote. detail=none keeps the index under the size of the text; a 3-letter term
// is one token and matches exactly, longer terms match a superset that the search checks.
// hashsize: bigger in-memory batches make a large import or upgrade much faster.
const char *const kTextIndex[] = {
    "CREATE VIEW MainFolded AS SELECT ID, qakb_fold(Q) AS Q, qakb_fold(A) AS A FROM Main",
    "CREATE VIRTUAL TABLE QText USING fts5(Q, content='MainFolded', content_rowid='ID', tokenize='trigram', "
    "detail=none, columnsize=0)",
    "CREATE VIRTUAL TABLE AText USING fts5(A, content='MainFolded', content_rowid='ID', tokenize='trigram', "
    "detail=none, columnsize=0)",
    "INSERT INTO QText(QText, rank) VALUES ('hashsize', 67108864)",
    "INSERT INTO AText(AText, rank) VALUES ('hashsize', 67108864)",
    "CREATE TRIGGER MainTextInsert AFTER INSERT ON Main BEGIN "
    "INSERT INTO QText(rowid, Q) VALUES (new.ID, qakb_fold(new.Q)); "
    "INSERT INTO AText(rowid, A) VALUES (new.ID, qakb_fold(new.A)); END",
    "CREATE TRIGGER MainTextDelete AFTER DELETE ON Main BEGIN "
    "INSERT INTO QText(QText, rowid, Q) VALUES ('delete', old.ID, qakb_fold(old.Q)); "
    "INSERT INTO AText(AText, rowid, A) VALUES ('delete', old.ID, qakb_fold(old.A)); END",
    "CREATE TRIGGER MainQTextUpdate AFTER UPDATE OF ID, Q ON Main BEGIN "
    "INSERT INTO QText(QText, rowid, Q) VALUES ('delete', old.ID, qakb_fold(old.Q)); "
    "INSERT INTO QText(rowid, Q) VALUES (new.ID, qakb_fold(new.Q)); END",
    "CREATE TRIGGER MainATextUpdate AFTER UPDATE OF ID, A ON Main BEGIN "
    "INSERT INTO AText(AText, rowid, A) VALUES ('delete', old.ID, qakb_fold(old.A)); "
    "INSERT INTO AText(rowid, A) VALUES (new.ID, qakb_fold(new.A)); END",
};
}

QStringList Database::textIndexSchema()
{
    QStringList list;
    for (const char *sql : kTextIndex)
        list << QString::fromLatin1(sql);
    return list;
}

Database::Database(QObject *parent) : QObject(parent)
{
    m_connection = QStringLiteral("qakb-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    close();
}

QString Database::keyColumn(const QString &table) const
{
    return isServer() ? ServerDialect::keyColumn(table) : QStringLiteral("rowid");
}

QString Database::ident(const QString &name) const
{
    // The server's tables were made with unquoted names, which it keeps in lower case.
    return quoteIdent(isServer() ? name.toLower() : name);
}

QString Database::filePath() const
{
    return QDir(m_directory).filePath(fileName());
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connection, false);
}

void Database::openConnection(OpenMode mode)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout);
    if (mode == OpenMode::ReadWrite) {
        db.setDatabaseName(filePath());
    } else {
        // A URI carries the read-only mode into the engine; immutable also spares it the shared
        // memory file that a folder it cannot write would not let it make.
        m_immutable = mode == OpenMode::Immutable;
        db.setDatabaseName(readerUri());
        options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        const StoreError error = engineError(db, db.lastError(), QStringLiteral("Cannot open the knowledge base"));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        throw error;
    }
    m_open = true;
    m_readOnly = mode != OpenMode::ReadWrite;
}

QString Database::readerUri() const
{
    if (isServer())
        return serverUriPrefix() + m_server;
    QString uri = QUrl::fromLocalFile(QFileInfo(filePath()).absoluteFilePath()).toString(QUrl::FullyEncoded);
    return uri + (m_immutable ? QStringLiteral("?mode=ro&immutable=1") : QStringLiteral("?mode=ro"));
}

QSqlDatabase Database::openReader(const QString &uri, const QString &name)
{
    if (uri.startsWith(serverUriPrefix())) {
        const QString server = uri.mid(serverUriPrefix().size());
        QString password;
        {
            QMutexLocker lock(&passwordMutex);
            password = typedPasswords().value(server);
        }
        QSqlDatabase db = openServerConnection(server, password, name);
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET default_transaction_read_only = on"));
        q.exec(ServerDialect::sessionSettings());
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(text, StoreError::Kind::CannotOpen);
    }
    try {
        registerSearchFolding(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    return db;
}

void Database::openServer()
{
    {
        QMutexLocker lock(&passwordMutex);
        if (!m_serverPassword.isEmpty())
            typedPasswords().insert(m_server, m_serverPassword);
    }
    openServerConnection(m_server, m_serverPassword, m_connection);
    m_open = true;
    m_readOnly = m_forceReadOnly || m_unchanging;
    try {
        // A write that waits longer than this for another editor's write fails as busy.
        exec(QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout));
        exec(QStringLiteral("SET client_min_messages = warning"));
        exec(ServerDialect::sessionSettings());
        checkTables();
        const int version = schemaVersion();
        if (version > SchemaVersion)
            throw StoreError(
                QStringLiteral("The knowledge base on the server is of a newer version (%1) than this program's (%2)")
                    .arg(version)
                    .arg(SchemaVersion),
                StoreError::Kind::NotKnowledgeBase);
        if (!m_readOnly)
            upgradeServer();
        QSqlDriver *driver = handle().driver();
        const QString channel = QString::fromLatin1(ServerDialect::kChangeChannel);
        if (driver->subscribeToNotification(channel)) {
            connect(driver, &QSqlDriver::notification, this,
                    [this, channel](const QString &name, QSqlDriver::NotificationSource source, const QVariant &) {
                        if (name == channel && source != QSqlDriver::SelfSource)
                            emit changedElsewhere();
                    });
        }
    } catch (...) {
        close();
        throw;
    }
}

void Database::createOnServer(const QString &server, const QString &password,
                              const std::function<void(QSqlDatabase &)> &fill)
{
    const QString name = QStringLiteral("qakb-create-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = openServerConnection(server, password, name);
        QSqlQuery q(db);
        auto run = [&](const QString &sql) {
            if (!q.exec(sql))
                throw engineError(db, q.lastError(), QStringLiteral("schema"));
        };
        try {
            run(QStringLiteral("SET client_min_messages = warning"));
            run(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                               "AND lower(table_name) IN ('subject', 'main', 'tbpic', 'users', 'qakb_schema')"));
            if (q.next() && q.value(0).toInt() > 0)
                throw StoreError(QStringLiteral("The server database holds a knowledge base already"));
            // One transaction: a schema that cannot be made whole is not made at all.
            run(QStringLiteral("BEGIN"));
            for (const QString &sql : ServerDialect::schema(SchemaVersion))
                run(sql);
            if (fill)
                fill(db);
            for (const QString &sql : ServerDialect::indexes())
                run(sql);
            if (!q.exec(QStringLiteral("COMMIT")))
                throw engineError(db, q.lastError(), QStringLiteral("commit"));
        } catch (...) {
            q.exec(QStringLiteral("ROLLBACK"));
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Database::checkTables()
{
    QSqlQuery q = exec(isServer() ? QStringLiteral(
                           "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()")
                                  : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString().toLower();
    for (const char *t : {"subject", "main", "tbpic", "users"})
        if (!tables.contains(QLatin1String(t)))
            throw StoreError(QStringLiteral("Table '%1' is missing from the knowledge base").arg(QLatin1String(t)),
                             StoreError::Kind::NotKnowledgeBase);
}

void Database::open()
{
    if (m_open)
        return;
    if (!m_serverSet && !m_directory.isEmpty())
        m_server =
            DeploymentSettings::load(QFileInfo(m_directory).absoluteDir().filePath(QStringLiteral("qakb.ini"))).server;
    if (isServer()) {
        openServer();
        return;
    }
    const QFileInfo dir(m_directory);
    if (m_directory.isEmpty() || !dir.isDir())
        throw StoreError(
            QStringLiteral("The database folder '%1' does not exist").arg(QDir::toNativeSeparators(m_directory)),
            StoreError::Kind::CannotOpen);
    const QFileInfo file(filePath());
    if (!file.exists())
        throw StoreError(
            QStringLiteral("The knowledge base '%1' does not exist").arg(QDir::toNativeSeparators(file.filePath())),
            StoreError::Kind::CannotOpen);
    if (!file.isReadable())
        throw StoreError(
            QStringLiteral("The knowledge base '%1' cannot be read").arg(QDir::toNativeSeparators(file.filePath())),
            StoreError::Kind::CannotOpen);
    // Anything else is turned away before the engine may write a byte to it or beside it.
    if (!hasDatabaseHeader(file.filePath()))
        throw StoreError(QStringLiteral("'%1' is not a knowledge base").arg(QDir::toNativeSeparators(file.filePath())),
                         StoreError::Kind::NotKnowledgeBase);

    // The journal and the shared memory file live beside the file: both must be writable.
    bool writable = !m_forceReadOnly && !m_unchanging && file.isWritable() && dir.isWritable();
    if (writable) {
        try {
            openConnection(OpenMode::ReadWrite);
            checkTables();
            exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const StoreError &e) {
            close();
            // The file system refused what its modes promised (a read-only mount): read only.
            if (e.kind() != StoreError::Kind::ReadOnly && e.kind() != StoreError::Kind::CannotOpen)
                throw;
            writable = false;
        }
    }
    if (!writable) {
        try {
            // Read-only in a folder it could write, the engine would leave a WAL file's shared
            // memory and journal files beside it.
            openConnection(m_unchanging ? OpenMode::Immutable : OpenMode::ReadOnly);
            checkTables();
        } catch (const StoreError &e) {
            close();
            if (e.kind() == StoreError::Kind::NotKnowledgeBase && e.text().startsWith(QLatin1String("Table")))
                throw;
            // A WAL file whose shared memory file cannot be made here: read it as it lies.
            try {
                openConnection(OpenMode::Immutable);
                checkTables();
            } catch (...) {
                close();
                throw e;
            }
        }
    }
    try {
        registerSearchFolding(handle());
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        if (!m_readOnly) {
            exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            // A read-only knowledge base stays as it is; its readers cope with an older schema.
            const int version = schemaVersion();
            if (version < SchemaVersion)
                upgrade(version);
        }
    } catch (...) {
        close();
        throw;
    }
    // Changes by others count from the opening on, not from the first look a second later.
    if (m_pollTimer)
        pollDataVersion();
}

void Database::close()
{
    if (!m_open)
        return;
    {
        QSqlDatabase db = handle();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
    m_serverTransaction = false;
    m_dataVersion = -1;
    m_readOnly = false;
    m_immutable = false;
    m_depth = 0;
}

void Database::create(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("Cannot create the folder '%1'").arg(QDir::toNativeSeparators(dir)));
    const QString path = QDir(dir).filePath(fileName());
    if (QFileInfo::exists(path))
        throw StoreError(QStringLiteral("A knowledge base already exists at '%1'").arg(QDir::toNativeSeparators(path)));
    const QString name = QStringLiteral("qakb-create-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw StoreError(QStringLiteral("Cannot create the knowledge base: %1").arg(db.lastError().text()));
        try {
            registerSearchFolding(db);
            createSchema(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Database::createSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    check(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")), q, db, QStringLiteral("journal mode"));
    check(db.transaction(), q, db, QStringLiteral("begin"));
    for (const char *sql : kSchema)
        check(q.exec(QString::fromLatin1(sql)), q, db, QStringLiteral("schema"));
    for (const char *sql : kTextIndex)
        check(q.exec(QString::fromLatin1(sql)), q, db, QStringLiteral("schema"));
    check(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion)), q, db, QStringLiteral("schema version"));
    if (!db.commit())
        throw engineError(db, db.lastError(), QStringLiteral("schema"));
}

int Database::schemaVersion()
{
    QSqlQuery q = exec(isServer() ? QStringLiteral("SELECT max(version) FROM qakb_schema")
                                  : QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void Database::upgrade(int fromVersion)
{
    Transaction t(*this);
    if (fromVersion < 4) {
        // The word index over the folded texts replaces the exact one of version 2 (or is made
        // for the first time), a batch of questions at a time so that the opener can show how
        // far it has come.
        for (const char *sql :
             {"DROP TRIGGER IF EXISTS MainTextInsert", "DROP TRIGGER IF EXISTS MainTextDelete",
              "DROP TRIGGER IF EXISTS MainQTextUpdate", "DROP TRIGGER IF EXISTS MainATextUpdate",
              "DROP TABLE IF EXISTS QText", "DROP TABLE IF EXISTS AText", "DROP VIEW IF EXISTS MainFolded"})
            exec(QString::fromLatin1(sql));
        for (const QString &sql : textIndexSchema())
            exec(sql);
        fillFromMain([this](const QVariantList &range) {
            exec(QStringLiteral(
                     "INSERT INTO QText(rowid, Q) SELECT ID, qakb_fold(Q) FROM Main WHERE ID > ? AND ID <= ?"),
                 range);
            return exec(QStringLiteral(
                            "INSERT INTO AText(rowid, A) SELECT ID, qakb_fold(A) FROM Main WHERE ID > ? AND ID <= ?"),
                        range)
                .numRowsAffected();
        });
        exec(QStringLiteral("INSERT INTO QText(QText) VALUES ('optimize')"));
        exec(QStringLiteral("INSERT INTO AText(AText) VALUES ('optimize')"));
    }
    if (fromVersion < 3) {
        // Accounts keep their digest until their owner next signs in. The column is looked for
        // first, so that a file whose version number was lowered by hand still opens.
        QSqlQuery columns = exec(
            QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Users') WHERE name = 'PassHash'"));
        const bool present = columns.next() && columns.value(0).toInt() > 0;
        columns.finish();
        if (!present)
            exec(QStringLiteral("ALTER TABLE Users ADD COLUMN PassHash TEXT"));
    }
    exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    t.commit();
}

void Database::fillFromMain(const std::function<qint64(const QVariantList &range)> &fill)
{
    QSqlQuery count = exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(ID), 0) FROM Main"));
    count.next();
    const qint64 total = count.value(0).toLongLong();
    const qint64 maxId = count.value(1).toLongLong();
    count.finish();
    constexpr qint64 kBatch = 2000;
    qint64 done = 0;
    emit upgradeProgress(0, total);
    for (qint64 from = 0; from < maxId; from += kBatch) {
        done += fill({from, from + kBatch});
        emit upgradeProgress(done, total);
    }
}

void Database::upgradeServer()
{
    // A server knowledge base made before the searches kept their texts in MainSearch.
    // Checked again under the write lock: another program may be doing the same.
    auto missing = [this] {
        QSqlQuery q = exec(QStringLiteral("SELECT to_regclass('mainsearch') IS NULL"));
        return q.next() && q.value(0).toBool();
    };
    if (!missing())
        return;
    Transaction t(*this, Transaction::OnFailure::KeepCursors);
    if (missing()) {
        for (const QString &sql : ServerDialect::searchTexts())
            exec(sql);
        fillFromMain([this](const QVariantList &range) {
            return exec(ServerDialect::searchTextsFill(), range).numRowsAffected();
        });
        for (const QString &sql : ServerDialect::searchIndexes())
            exec(sql);
        // The expression indexes the searches used before.
        exec(QStringLiteral("DROP INDEX IF EXISTS MainQFolded"));
        exec(QStringLiteral("DROP INDEX IF EXISTS MainAFolded"));
        exec(QStringLiteral("ANALYZE MainSearch"));
    }
    t.commit();
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    if (!m_open)
        throw StoreError(QStringLiteral("The knowledge base is not open"), StoreError::Kind::CannotOpen);
    QSqlDatabase db = handle();
    QSqlQuery q(db);
    if (isServer()) {
        // The server cannot prepare statements other than queries (BEGIN, DDL); and its rows
        // are read whole, so that a result still being read never blocks the next statement.
        if (values.isEmpty() ? !q.exec(sql) : !(q.prepare(sql) && (bindAll(q, values), q.exec())))
            throw engineError(db, q.lastError());
        return q;
    }
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw engineError(db, q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw engineError(db, q.lastError());
    return q;
}

bool Database::inEngineTransaction() const
{
    if (isServer())
        return m_serverTransaction;
    sqlite3 *engine = engineOf(handle());
    return engine ? sqlite3_get_autocommit(engine) == 0 : m_depth > 0;
}

void Database::finishReads()
{
    sqlite3 *engine = engineOf(handle());
    if (!engine)
        return;
    for (sqlite3_stmt *st = sqlite3_next_stmt(engine, nullptr); st; st = sqlite3_next_stmt(engine, st))
        if (sqlite3_stmt_busy(st) && sqlite3_stmt_readonly(st))
            sqlite3_reset(st);
}

void Database::begin()
{
    if (m_depth == 0) {
        if (m_readOnly)
            throw StoreError(
                QStringLiteral(
                    "The knowledge base '%1' is open read-only (the file or its folder cannot be written); nothing was changed")
                    .arg(QDir::toNativeSeparators(filePath())),
                StoreError::Kind::ReadOnly);
        if (m_dailyHook && m_dailyHookRan != QDate::currentDate()) {
            m_dailyHook();
            m_dailyHookRan = QDate::currentDate();
        }
        // A read still open on this connection keeps SQLite from waiting for another writer:
        // it would report busy at once instead of calling the busy handler.
        finishReads();
        if (isServer()) {
            exec(QStringLiteral("BEGIN"));
            m_serverTransaction = true;
            try {
                exec(QString::fromLatin1(kWriteLockSql));
            } catch (...) {
                m_serverTransaction = false;
                try {
                    exec(QStringLiteral("ROLLBACK"));
                } catch (const StoreError &) {
                }
                throw;
            }
        } else {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::commit(bool announceFailure)
{
    if (m_depth <= 0)
        throw StoreError(QStringLiteral("No transaction to commit"));
    if (m_depth > 1) {
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth - 1));
        --m_depth;
        return;
    }
    try {
        if (isServer()) {
            // Delivered to the other editors when, and only if, the write commits.
            exec(QStringLiteral("NOTIFY %1").arg(QLatin1String(ServerDialect::kChangeChannel)));
            m_serverTransaction = false;
        }
        exec(QStringLiteral("COMMIT"));
    } catch (const StoreError &) {
        // A COMMIT that failed may leave the transaction open (busy, a constraint checked at
        // the end) or the engine may have undone it already (disk full): end it either way, so
        // that the next write starts afresh, and let the cursors show what is stored.
        m_depth = 0;
        if (inEngineTransaction()) {
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const StoreError &) {
            }
        }
        if (announceFailure)
            emit rolledBack();
        throw;
    }
    m_depth = 0;
    emit committed();
}

ReadSnapshot::ReadSnapshot(Database &db) : m_db(db)
{
    if (db.transactionDepth() > 0)
        return;
    db.exec(QStringLiteral("BEGIN DEFERRED"));
    m_open = true;
}

ReadSnapshot::~ReadSnapshot()
{
    // Nothing was written: ending it either way is the same, and ROLLBACK cannot fail for want
    // of room.
    if (m_open) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
    }
}

void Database::rollback(bool announce)
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        // The engine may have rolled back by itself after a failed statement.
        if (inEngineTransaction()) {
            m_serverTransaction = false;
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const StoreError &) {
                if (announce)
                    emit rolledBack();
                throw;
            }
        }
        if (announce)
            emit rolledBack();
    } else if (inEngineTransaction()) {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth));
    }
}

void Database::connectNotify(const QMetaMethod &signal)
{
    // SQLite tells no one of another program's writes: look at the file's data version, which
    // changes whenever another connection commits, once a second while anyone follows.
    if (signal == QMetaMethod::fromSignal(&Database::changedElsewhere) && !m_pollTimer) {
        m_pollTimer = new QTimer(this);
        m_pollTimer->setInterval(1000);
        connect(m_pollTimer, &QTimer::timeout, this, &Database::pollDataVersion);
        m_pollTimer->start();
        pollDataVersion();
    }
}

void Database::pollDataVersion()
{
    if (!m_open || isServer() || m_depth > 0)
        return;
    try {
        QSqlQuery q = exec(QStringLiteral("PRAGMA data_version"));
        if (!q.next())
            return;
        const qint64 version = q.value(0).toLongLong();
        q.finish();
        const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
        m_dataVersion = version;
        if (changed)
            emit changedElsewhere();
    } catch (const StoreError &) {
        // A busy or vanished file: looked at again at the next tick.
    }
}
