#pragma once
#include <QSqlDatabase>
#include <mutex>

// Stops the statement running on one connection from another thread: SQLite's interrupt, or a
// server's cancel request (libpq's PQcancel, which reaches the server on a connection of its
// own). Made on the connection's own thread once it is open; cancel() may be called from any
// thread until release(), which the connection's thread calls before it closes the connection.
class StatementCancel
{
public:
    StatementCancel() = default;
    ~StatementCancel() { release(); }
    StatementCancel(const StatementCancel &) = delete;
    StatementCancel &operator=(const StatementCancel &) = delete;

    void attach(const QSqlDatabase &db);
    void release();
    // The statement running now, if any, fails soon after ("interrupted", or the server's
    // "canceling statement due to user request"); one that is not running is not touched.
    void cancel();

private:
    std::mutex m_mutex;
    void *m_sqlite = nullptr;
    void *m_server = nullptr;  // PGcancel
};
