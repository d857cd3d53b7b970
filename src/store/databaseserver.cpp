#include "store/database.h"
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

// The team server: opening the knowledge base there, and making its schema in an empty database.

void Database::openServer()
{
    ServerConnection::open(m_server, m_serverPassword, m_connection);
    m_open = true;
    m_readOnly = m_forceReadOnly || m_unchanging;
    m_serverLost = false;
    try {
        // A write that waits longer than this for another editor's write fails as busy.
        exec(QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout));
        exec(QStringLiteral("SET client_min_messages = warning"));
        exec(ServerDialect::sessionSettings());
        checkTables();
        // A role that may only read (a reader's) works as on a read-only knowledge base.
        if (!m_readOnly) {
            QSqlQuery q = exec(QStringLiteral("SELECT has_table_privilege('main', 'INSERT')"));
            m_readOnly = q.next() && !q.value(0).toBool();
        }
        const int version = schemaVersion();
        if (version > SchemaVersion)
            throw StoreError(
                StoreText::tr("The knowledge base on the server is of a newer version (%1) than this program's (%2)")
                    .arg(version)
                    .arg(SchemaVersion),
                StoreError::Kind::NotKnowledgeBase);
        if (!m_readOnly)
            upgradeServer();
        QSqlQuery notifying = exec(QStringLiteral("SELECT NOT %1").arg(ServerDialect::notificationsMissing()));
        m_writesNotify = notifying.next() && notifying.value(0).toBool();
        prepareServerSession();
    } catch (...) {
        close();
        throw;
    }
}

void Database::createOnServer(const QString &server, const QString &password,
                              const std::function<void(QSqlDatabase &)> &fill)
{
    const QString name = nextConnectionName(QStringLiteral("create"));
    {
        QSqlDatabase db = ServerConnection::open(server, password, name);
        QSqlQuery q(db);
        auto run = [&](const QString &sql) {
            if (!q.exec(sql))
                throw failure(db, q.lastError(), QStringLiteral("schema"));
        };
        bool begun = false;
        try {
            run(QStringLiteral("SET client_min_messages = warning"));
            run(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                               "AND lower(table_name) IN ('subject', 'main', 'tbpic', 'users', 'qakb_schema')"));
            if (q.next() && q.value(0).toInt() > 0)
                throw StoreError(StoreText::tr("The server database holds a knowledge base already"));
            // One transaction: a schema that cannot be made whole is not made at all.
            run(QStringLiteral("BEGIN"));
            begun = true;
            for (const QString &sql : ServerDialect::bulkWorkSettings())
                run(sql);
            for (const QString &sql : ServerDialect::schema(SchemaVersion))
                run(sql);
            if (fill)
                fill(db);
            for (const QString &sql : ServerDialect::keySequences() + ServerDialect::rights()
                     + ServerDialect::notifications() + ServerDialect::indexes())
                run(sql);
            if (!q.exec(QStringLiteral("COMMIT")))
                throw failure(db, q.lastError(), QStringLiteral("commit"));
        } catch (...) {
            if (begun)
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

void Database::prepareServerSession()
{
    QSqlDriver *driver = handle().driver();
    const QString channel = QString::fromLatin1(ServerDialect::kChangeChannel);
    // The driver stays the same across reconnections, and so does the one connection to it.
    if (driver->subscribeToNotification(channel) && !m_listening) {
        m_listening = true;
        connect(driver, &QSqlDriver::notification, this,
                [this, channel](const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload) {
                    if (name != channel || source == QSqlDriver::SelfSource)
                        return;
                    const QString text = payload.toString();
                    // Where the writes notify, a bare NOTIFY comes from no write (anyone may
                    // send one): it is not followed. An older knowledge base's writers send it.
                    if (text.isEmpty() && m_writesNotify)
                        return;
                    noteChangeElsewhere(OtherChanges::fromPayload(text.isEmpty() ? QStringLiteral("*") : text));
                });
    }
    if (!m_serverWatch) {
        // Looks at the connection's state only (no statement): a broken link shows there once
        // the driver has read the end of the connection.
        m_serverWatch = new QTimer(this);
        m_serverWatch->setInterval(2000);
        connect(m_serverWatch, &QTimer::timeout, this, &Database::watchServer);
    }
    m_serverWatch->start();
}

void Database::serverLost()
{
    if (m_serverLost)
        return;
    m_serverLost = true;
    // Closed, so that the driver no longer watches a dead socket; its name and password stay
    // for the reconnection.
    handle().close();
    emit serverReachable(false);
}

void Database::reconnectServer()
{
    QSqlDatabase db = handle();
    if (!db.open()) {
        const QString text = db.lastError().text();
        db.close();
        throw StoreError(StoreText::tr("The server cannot be reached: %1").arg(text),
                         StoreError::Kind::ServerUnreachable);
    }
    m_serverLost = false;
    try {
        QSqlQuery q(db);
        for (const QString &sql :
             {QStringLiteral("SET statement_timeout = %1").arg(ServerConnection::kStatementTimeoutMs),
              QStringLiteral("SET lock_timeout = %1").arg(m_busyTimeout),
              QStringLiteral("SET client_min_messages = warning"), ServerDialect::sessionSettings()})
            if (!q.exec(sql))
                throw failure(db, q.lastError(), QStringLiteral("reconnect"));
        prepareServerSession();
    } catch (...) {
        m_serverLost = true;
        db.close();
        throw;
    }
    emit serverReachable(true);
    // Other editors may have written anything while the link was down.
    OtherChanges everything;
    everything.addEverything();
    noteChangeElsewhere(everything);
}

void Database::watchServer()
{
    if (!m_open || !isServer())
        return;
    if (!m_serverLost) {
        if (!handle().isOpen() && m_depth == 0)
            serverLost();
        return;
    }
    if (m_pinging)
        return;
    // Asked on a thread of its own: a server out of reach would hold the windows for the
    // connect timeout.
    m_pinging = true;
    auto answered = std::make_shared<bool>(false);
    QThread *ping = QThread::create([server = m_server, answered] { *answered = ServerConnection::accepts(server); });
    connect(ping, &QThread::finished, this, [this, answered] {
        m_pinging = false;
        if (!*answered || !m_open || !m_serverLost || m_depth > 0)
            return;
        try {
            reconnectServer();
        } catch (const StoreError &) {
            // Tried again at the next tick.
        }
    });
    connect(ping, &QThread::finished, ping, &QObject::deleteLater);
    ping->start();
}

QSqlQuery Database::execOnServer(const QString &sql, const QVariantList &values)
{
    // Inside a write a new connection would not carry on the transaction the old one began.
    const bool inWrite = m_depth > 0 || m_serverTransaction;
    // The driver read the end of the connection already: nothing would be sent on it.
    if (!m_serverLost && !handle().isOpen())
        serverLost();
    if (m_serverLost) {
        if (inWrite)
            throw StoreError(StoreText::tr("The connection to the server was lost during the write"),
                             StoreError::Kind::ServerUnreachable);
        reconnectServer();
    }
    QSqlDatabase db = handle();
    auto run = [&](QSqlQuery &q) {
        // The server cannot prepare statements other than queries (BEGIN, DDL); and its rows
        // are read whole, so that a result still being read never blocks the next statement.
        if (values.isEmpty())
            return q.exec(sql);
        if (!q.prepare(sql))
            return false;
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    };
    QSqlQuery q(db);
    if (run(q))
        return q;
    if (db.isOpen()) {
        const StoreError error = failure(db, q.lastError());
        // Its prepared statement cannot be freed before the failed transaction ends.
        if (m_serverTransaction && !values.isEmpty())
            m_spentStatements.append(q);
        throw error;
    }
    const QSqlError broken = q.lastError();
    serverLost();
    // Outside a write, a read or a BEGIN that met a dropped connection (a restarted server, a
    // terminated backend) changed nothing and is safely run again on a new one.
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    if (!inWrite && (verb == QLatin1String("SELECT") || verb == QLatin1String("BEGIN"))) {
        reconnectServer();
        QSqlQuery again(handle());
        if (run(again))
            return again;
        if (handle().isOpen())
            throw failure(handle(), again.lastError());
        serverLost();
        throw StoreError(again.lastError().text(), StoreError::Kind::ServerUnreachable);
    }
    throw StoreError(broken.text(), StoreError::Kind::ServerUnreachable);
}

void Database::noteChangeElsewhere(const OtherChanges &changes)
{
    m_changesPending.add(changes);
    if (!m_changeTimer) {
        m_changeTimer = new QTimer(this);
        m_changeTimer->setSingleShot(true);
        connect(m_changeTimer, &QTimer::timeout, this, &Database::announceChangeElsewhere);
    }
    if (m_announcing || m_changeTimer->isActive())
        return;
    // A short wait gathers a burst of commits into one.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_changeTimer->start(int(qBound(qint64(50), m_nextAnnounceAt - now, qint64(10000))));
}

void Database::announceChangeElsewhere()
{
    if (m_changesPending.isEmpty() || m_announcing || !m_open)
        return;
    m_changesElsewhere = m_changesPending;
    m_changesPending.clear();
    m_announcing = true;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    emit changedElsewhere();
    const qint64 ended = QDateTime::currentMSecsSinceEpoch();
    m_announcing = false;
    m_nextAnnounceAt = ended + qMax<qint64>(500, 2 * (ended - started));
    // What arrived while the windows followed is followed once more, after the pause.
    if (!m_changesPending.isEmpty()) {
        const OtherChanges pending = m_changesPending;
        m_changesPending.clear();
        noteChangeElsewhere(pending);
    }
}
