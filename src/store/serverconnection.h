#pragma once
#include <QSqlDatabase>
#include <QString>

// Connections to the team server (Qt's QPSQL driver over libpq).
namespace ServerConnection {

// Opens a QPSQL connection named name to server (a libpq connection string or service);
// throws StoreError: PasswordNeeded when the server wants a password that was not given or
// refused the one given, CannotOpen otherwise, with libpq's words.
QSqlDatabase open(const QString &server, const QString &password, const QString &name);

// The password typed for a server in this process, so that other connections of this run (the
// search's own) can use it too. Kept in memory only, never written or logged.
void rememberPassword(const QString &server, const QString &password);
QString rememberedPassword(const QString &server);

// How long one statement may run on the server before it is cancelled (every connection's
// statement_timeout), so that no window waits on the server without end.
constexpr int kStatementTimeoutMs = 120000;

// Connect options with the time limits every connection has: connecting gives up after a few
// seconds, and TCP keepalives and a user timeout end a connection whose server went silent.
// Limits the setting names itself are left as set.
QString withTimeLimits(const QString &options);

// Whether the server accepts connections now (libpq's ping; no login is made). False while it
// is stopped, starting or shutting down, or out of reach.
bool accepts(const QString &server);

// The one lock every write transaction on a server takes first, as SQLite's BEGIN IMMEDIATE
// does: a check made inside a write (the branch still exists) holds until it commits.
constexpr const char *kWriteLockSql = "SELECT pg_advisory_xact_lock(7161626201)";

}
