#pragma once
#include <QSqlDatabase>
#include <QString>

// Connections to the team server (Qt's QPSQL driver over libpq).
namespace ServerConnection {

// Opens a QPSQL connection named name to server (a libpq connection string or service);
// throws StoreError: PasswordNeeded when the server wants a password that was not given or
// refused the one given, CannotOpen otherwise, with libpq's words.
QSqlDatabase open(const QString &server, const QString &password, const QString &name);

// The one lock every write transaction on a server takes first, as SQLite's BEGIN IMMEDIATE
// does: a check made inside a write (the branch still exists) holds until it commits.
constexpr const char *kWriteLockSql = "SELECT pg_advisory_xact_lock(7161626201)";

}
