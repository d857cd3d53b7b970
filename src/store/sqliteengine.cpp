/*
 * Reaches beneath Qt's SQL driver to the sqlite3 connection for what the driver does not tell. All
 * but the file header test go through handle(), and each has a fixed answer when it returns null:
 * no transaction, nothing to finish, read-only, or the driver's own error code.
 */
#include "store/sqliteengine.h"
#include "store/storeerror.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>
#include <sqlite3.h>

sqlite3 *SqliteEngine::handle(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

StoreError SqliteEngine::error(const QSqlDatabase &db, const QSqlError &error, const QString &context)
{
    bool ok = false;
    int code = error.nativeErrorCode().toInt(&ok);
    int systemError = 0;
    if (sqlite3 *engine = handle(db)) {
        const int extended = sqlite3_extended_errcode(engine);
        // The extended code is taken only when its low byte agrees with the driver's code, so that
        // it describes the same failure: 778 (SQLITE_IOERR_WRITE) & 0xff is 10, SQLITE_IOERR.
        if (!ok || (extended & 0xff) == (code & 0xff))
            code = extended, ok = true;
        systemError = sqlite3_system_errno(engine);
    }
    const QString text = context.isEmpty() ? error.text() : QStringLiteral("%1: %2").arg(context, error.text());
    return StoreError(text, ok ? StoreError::kindOfEngineCode(code, systemError) : StoreError::Kind::Other);
}

bool SqliteEngine::inTransaction(const QSqlDatabase &db)
{
    sqlite3 *engine = handle(db);
    return engine && sqlite3_get_autocommit(engine) == 0;
}

void SqliteEngine::finishReads(const QSqlDatabase &db)
{
    sqlite3 *engine = handle(db);
    if (!engine)
        return;
    for (sqlite3_stmt *st = sqlite3_next_stmt(engine, nullptr); st; st = sqlite3_next_stmt(engine, st))
        if (sqlite3_stmt_busy(st) && sqlite3_stmt_readonly(st))
            sqlite3_reset(st);
}

bool SqliteEngine::isReadOnly(const QSqlDatabase &db)
{
    sqlite3 *engine = handle(db);
    return !engine || sqlite3_db_readonly(engine, "main") != 0;
}

bool SqliteEngine::hasDatabaseHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The length is given because the 16 bytes include the closing zero. A shorter file yields
    // fewer bytes and so compares unequal.
    return file.read(16) == QByteArray("SQLite format 3\0", 16);
}
