#pragma once
#include <QString>

class QSqlDatabase;
class QSqlError;
class StoreError;
struct sqlite3;

// What the store asks of the SQLite engine beneath Qt's driver, in one place: its own handle
// of a connection, its errors with their kinds, its transaction state and statements.
namespace SqliteEngine {

// The connection's SQLite handle; null for a connection of another driver (the server's).
sqlite3 *handle(const QSqlDatabase &db);

// A failed statement as a StoreError of its kind: the connection's extended result code and
// errno say more than the primary code the driver keeps (a write the file system refused for
// want of room). context, when given, goes before the engine's words.
StoreError error(const QSqlDatabase &db, const QSqlError &error, const QString &context = QString());

// Whether the engine holds a transaction open on the connection (it may have rolled one back
// by itself after a failed statement).
bool inTransaction(const QSqlDatabase &db);

// Finishes every read still stepping on the connection: a read left open keeps SQLite from
// waiting for another program's write lock, reporting busy at once instead.
void finishReads(const QSqlDatabase &db);

// Whether the connection's main database cannot be written (or there is no SQLite handle).
bool isReadOnly(const QSqlDatabase &db);

// Whether the file begins as every SQLite database file does.
bool hasDatabaseHeader(const QString &path);

}
