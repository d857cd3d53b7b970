/*
 * Keeps one cancel target per connection, either the sqlite3 handle or a PGcancel, and leaves both
 * null for other drivers, so that cancel() then does nothing. attach() releases the former target
 * first.
 */
#include "store/statementcancel.h"
#include "store/sqliteengine.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <sqlite3.h>

void StatementCancel::attach(const QSqlDatabase &db)
{
    release();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sqlite = SqliteEngine::handle(db);
    if (m_sqlite)
        return;
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0)
        m_server = PQgetCancel(*static_cast<PGconn *const *>(v.constData()));
}

void StatementCancel::release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sqlite = nullptr;
    if (m_server)
        PQfreeCancel(static_cast<PGcancel *>(m_server));
    m_server = nullptr;
}

void StatementCancel::cancel()
{
    // Held during the request itself, so that release() on the connection's thread waits and
    // cannot free the PGcancel in use here.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sqlite)
        sqlite3_interrupt(static_cast<sqlite3 *>(m_sqlite));
    if (m_server) {
        char error[256];
        // A refused request changes nothing: the statement then ends by itself.
        PQcancel(static_cast<PGcancel *>(m_server), error, int(sizeof error));
    }
}
