#include "store/database.h"
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

// The team server: opening the knowledge base there, and making its schema in an empty database.

void Database::openServer()
{
    ServerConnection::open(m_server, m_serverPassword, m_connection);
    m_open = true;
    m_readOnly = m_forceReadOnly || m_unchanging;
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
                throw StoreError(QStringLiteral("The server database holds a knowledge base already"));
            // One transaction: a schema that cannot be made whole is not made at all.
            run(QStringLiteral("BEGIN"));
            begun = true;
            for (const QString &sql : ServerDialect::schema(SchemaVersion))
                run(sql);
            if (fill)
                fill(db);
            for (const QString &sql :
                 ServerDialect::keySequences() + ServerDialect::rights() + ServerDialect::indexes())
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
