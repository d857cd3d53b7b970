#include "store/database.h"
#include "store/searchfolding.h"
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/sqliteengine.h"
#include "store/sqlnames.h"
#include "store/storeerror.h"
#include "core/deploymentsettings.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSqlDriver>
#include <QSqlError>
#include <QTimer>
#include <QUrl>

namespace {
QAtomicInt connectionCounter;
}

QString Database::nextConnectionName(const QString &purpose)
{
    const int n = connectionCounter.fetchAndAddRelaxed(1);
    return purpose.isEmpty() ? QStringLiteral("qakb-%1").arg(n) : QStringLiteral("qakb-%1-%2").arg(purpose).arg(n);
}

StoreError Database::failure(const QSqlDatabase &db, const QSqlError &error, const QString &context)
{
    if (db.driverName() == QLatin1String("QPSQL")) {
        const QString text = context.isEmpty() ? error.text() : QStringLiteral("%1: %2").arg(context, error.text());
        // A statement that fails on an open connection always has a SQLSTATE; none: the link broke.
        return StoreError(text, ServerDialect::errorKind(error.nativeErrorCode()));
    }
    return SqliteEngine::error(db, error, context);
}

Database::Database(QObject *parent) : QObject(parent)
{
    m_connection = nextConnectionName(QString());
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
    // URIs on every connection: a file from elsewhere is attached read-only by one.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(m_busyTimeout);
    if (mode == OpenMode::ReadWrite) {
        db.setDatabaseName(filePath());
    } else {
        // A URI carries the read-only mode into the engine; immutable also spares it the shared
        // memory file that a folder it cannot write would not let it make.
        m_immutable = mode == OpenMode::Immutable;
        db.setDatabaseName(readerUri());
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        const StoreError error = failure(db, db.lastError(), QStringLiteral("Cannot open the knowledge base"));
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

QSqlDatabase Database::openReader(const ReaderSource &source, const QString &name)
{
    const QString &uri = source.uri;
    if (uri.startsWith(serverUriPrefix())) {
        const QString server = uri.mid(serverUriPrefix().size());
        QSqlDatabase db = ServerConnection::open(server, source.password, name);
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
    // Read through the page cache, not mapped: the system's SQLite maps at most the first 2 GB
    // of a file, which at a million questions sped the heaviest search up by less than a tenth,
    // while every page a search read counted in the program's memory as long as it was mapped.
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
            StoreText::tr("The database folder '%1' does not exist").arg(QDir::toNativeSeparators(m_directory)),
            StoreError::Kind::CannotOpen);
    const QFileInfo file(filePath());
    if (!file.exists())
        throw StoreError(
            StoreText::tr("The knowledge base '%1' does not exist").arg(QDir::toNativeSeparators(file.filePath())),
            StoreError::Kind::CannotOpen);
    if (!file.isReadable())
        throw StoreError(
            StoreText::tr("The knowledge base '%1' cannot be read").arg(QDir::toNativeSeparators(file.filePath())),
            StoreError::Kind::CannotOpen);
    // Anything else is turned away before the engine may write a byte to it or beside it.
    if (!SqliteEngine::hasDatabaseHeader(file.filePath()))
        throw StoreError(StoreText::tr("'%1' is not a knowledge base").arg(QDir::toNativeSeparators(file.filePath())),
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
            if (version < SchemaVersion && m_upgradeOnOpen)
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
    m_spentStatements.clear();
    m_open = false;
    m_serverTransaction = false;
    m_serverLost = false;
    m_listening = false;
    if (m_serverWatch)
        m_serverWatch->stop();
    m_dataVersion = -1;
    m_readOnly = false;
    m_immutable = false;
    m_depth = 0;
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    if (!m_open)
        throw StoreError(QStringLiteral("The knowledge base is not open"), StoreError::Kind::CannotOpen);
    if (isServer())
        return execOnServer(sql, values);
    QSqlDatabase db = handle();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(db, q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw failure(db, q.lastError());
    return q;
}

StoreError Database::error(const QSqlError &error) const
{
    return failure(handle(), error);
}

bool Database::inEngineTransaction() const
{
    if (isServer())
        return m_serverTransaction;
    return SqliteEngine::handle(handle()) ? SqliteEngine::inTransaction(handle()) : m_depth > 0;
}

void Database::finishReads()
{
    SqliteEngine::finishReads(handle());
}

void Database::begin()
{
    if (m_depth == 0) {
        if (m_readOnly && isServer())
            throw StoreError(StoreText::tr("The knowledge base on the server is open read-only: the role this "
                                           "program signed in as may only read it; nothing was changed"),
                             StoreError::Kind::ReadOnly);
        if (m_readOnly)
            throw StoreError(
                StoreText::tr("The knowledge base '%1' is open read-only (the file or its folder cannot be written); "
                              "nothing was changed")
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
                exec(QString::fromLatin1(ServerConnection::kWriteLockSql));
            } catch (...) {
                m_serverTransaction = false;
                try {
                    if (!m_serverLost)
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
            // The writes notify by themselves where the owner made the triggers; an older
            // knowledge base hears of this write from here, when, and only if, it commits.
            if (!m_writesNotify)
                exec(QStringLiteral("NOTIFY %1, '*'").arg(QLatin1String(ServerDialect::kChangeChannel)));
            m_serverTransaction = false;
        }
        exec(QStringLiteral("COMMIT"));
    } catch (const StoreError &) {
        // A COMMIT that failed may leave the transaction open (busy, a constraint checked at
        // the end) or the engine may have undone it already (disk full): end it either way, so
        // that the next write starts afresh, and let the cursors show what is stored.
        m_depth = 0;
        if (m_serverLost)
            m_serverTransaction = false;
        if (inEngineTransaction()) {
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const StoreError &) {
            }
        }
        m_spentStatements.clear();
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
    // On the server, a snapshot of the whole transaction that cannot write by mistake.
    db.exec(db.isServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                          : QStringLiteral("BEGIN DEFERRED"));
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
    // A server connection that broke took its transaction with it: nothing is left to undo.
    if (m_serverLost)
        m_serverTransaction = false;
    if (m_depth == 0) {
        // The engine may have rolled back by itself after a failed statement.
        if (inEngineTransaction()) {
            m_serverTransaction = false;
            try {
                exec(QStringLiteral("ROLLBACK"));
            } catch (const StoreError &) {
                m_spentStatements.clear();
                if (announce)
                    emit rolledBack();
                throw;
            }
        }
        m_spentStatements.clear();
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
        if (changed) {
            // The file says that it changed, not what.
            m_changesElsewhere.addEverything();
            emit changedElsewhere();
        }
    } catch (const StoreError &) {
        // A busy or vanished file: looked at again at the next tick.
    }
}
