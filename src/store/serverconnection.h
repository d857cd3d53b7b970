#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

// Connections to the team server (Qt's QPSQL driver over libpq).
namespace ServerConnection {

// Opens a QPSQL connection named name to server (a libpq connection string or service);
// throws StoreError: PasswordNeeded when the server wants a password that was not given or
// refused the one given, CannotOpen otherwise, with libpq's words.
QSqlDatabase open(const QString &server, const QString &password, const QString &name);

// The connect options for server as this process connects: the setting's own, plus the
// program's name and the local user as application_name (unless the setting names one), so
// that the server's views tell the programs apart. Throws StoreError (CannotOpen) when the
// setting holds a password: qakb.ini is read by everyone who runs the program.
QString connectOptions(const QString &server);

// A libpq connection string naming the role user in place of the one server names (the
// last of a repeated keyword counts), the name quoted as libpq reads it.
QString withUser(const QString &server, const QString &user);

// A role's name quoted as an identifier, and a new password of role as a literal holding only
// the hash the server keeps (libpq's PQencryptPasswordConn, SCRAM-SHA-256 unless the server is
// set otherwise), for statements that cannot take bound values (CREATE/ALTER ROLE); the
// password itself never reaches a statement or a log. db: an open server connection. Throw
// StoreError.
QString quotedIdentifier(const QSqlDatabase &db, const QString &name);
QString hashedPasswordLiteral(const QSqlDatabase &db, const QString &role, const QString &password);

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

// Runs select (with "?" marks for values) on db, an open server connection with no transaction
// under way, through a cursor in a read-only transaction of its own: the server plans it for
// its first rows and hands them over a batch at a time (firstBatch rows, then up to laterBatch).
// batch receives each batch's first column as keys and stops the reading by returning false.
// Returns false when the server refused the statement or it failed (a cancel request
// included), with *code its SQLSTATE and *text its words. The transaction is ended either way.
bool keysThroughCursor(const QSqlDatabase &db, const QString &select, const QVariantList &values, int firstBatch,
                       int laterBatch, const std::function<bool(const QVector<qint64> &)> &batch, QString *code,
                       QString *text);

// The statement with its "?" marks numbered as the server's own ($1, $2, ...), those inside
// quotes left alone.
QString numberedParameters(const QString &sql);

// The one lock every write transaction on a server takes first, as SQLite's BEGIN IMMEDIATE
// does: a check made inside a write (the branch still exists) holds until it commits.
constexpr const char *kWriteLockSql = "SELECT pg_advisory_xact_lock(7161626201)";

}
