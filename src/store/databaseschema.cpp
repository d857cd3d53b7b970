#include "store/database.h"
#include "store/intake.h"
#include "store/schema.h"
#include "store/searchfolding.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

// The knowledge base's schema: making a new one, what an opened one must have, and bringing an
// older one up to date (on SQLite through Intake, on the server in place).

namespace {
void check(bool ok, const QSqlQuery &q, const QSqlDatabase &db, const QString &what)
{
    if (!ok)
        throw Database::failure(db, q.lastError(), what);
}
}

QStringList Database::textIndexSchema()
{
    return Schema::textIndex() + Schema::textIndexTriggers();
}

void Database::checkTables()
{
    // pg_class names every table, also those this role has no rights on (the accounts).
    QSqlQuery q = exec(isServer() ? QStringLiteral(
                           "SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') "
                           "AND relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())")
                                  : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString().toLower();
    for (const char *t : {"subject", "main", "tbpic", "users"})
        if (!tables.contains(QLatin1String(t)))
            throw StoreError(QStringLiteral("Table '%1' is missing from the knowledge base").arg(QLatin1String(t)),
                             StoreError::Kind::NotKnowledgeBase);
}

void Database::create(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("Cannot create the folder '%1'").arg(QDir::toNativeSeparators(dir)));
    const QString path = QDir(dir).filePath(fileName());
    if (QFileInfo::exists(path))
        throw StoreError(QStringLiteral("A knowledge base already exists at '%1'").arg(QDir::toNativeSeparators(path)));
    const QString name = nextConnectionName(QStringLiteral("create"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw StoreError(QStringLiteral("Cannot create the knowledge base: %1").arg(db.lastError().text()));
        try {
            registerSearchFolding(db);
            createSchema(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Database::createSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    check(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")), q, db, QStringLiteral("journal mode"));
    check(db.transaction(), q, db, QStringLiteral("begin"));
    for (const QString &sql : Schema::all())
        check(q.exec(sql), q, db, QStringLiteral("schema"));
    check(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion)), q, db, QStringLiteral("schema version"));
    if (!db.commit())
        throw failure(db, db.lastError(), QStringLiteral("schema"));
}

int Database::schemaVersion()
{
    QSqlQuery q = exec(isServer() ? QStringLiteral("SELECT max(version) FROM qakb_schema")
                                  : QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void Database::upgrade(int)
{
    // An older file is brought up to date the way a file from elsewhere comes in: the program's
    // own schema made anew around its rows, so that nothing of the file's own stays.
    Intake::renew(*this, [this](qint64 done, qint64 total) { emit upgradeProgress(done, total); });
}

void Database::fillFromMain(const std::function<qint64(const QVariantList &range)> &fill)
{
    QSqlQuery count = exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(ID), 0) FROM Main"));
    count.next();
    const qint64 total = count.value(0).toLongLong();
    const qint64 maxId = count.value(1).toLongLong();
    count.finish();
    constexpr qint64 kBatch = 2000;
    qint64 done = 0;
    emit upgradeProgress(0, total);
    for (qint64 from = 0; from < maxId; from += kBatch) {
        done += fill({from, from + kBatch});
        emit upgradeProgress(done, total);
    }
}

void Database::upgradeServer()
{
    upgradeServerSearch();
    // The rights the server holds, the deleted rows kept and the notifying triggers, for a
    // knowledge base made before them: only its owner may make them; others work on as before
    // until the owner opens it.
    auto missing = [this] {
        QSqlQuery q = exec(QStringLiteral("SELECT (%1 OR %2) AND pg_has_role((SELECT relowner FROM pg_class "
                                          "WHERE oid = 'main'::regclass), 'USAGE')")
                               .arg(ServerDialect::rightsMissing(), ServerDialect::notificationsMissing()));
        return q.next() && q.value(0).toBool();
    };
    if (!missing())
        return;
    try {
        Transaction t(*this, Transaction::OnFailure::KeepCursors);
        if (missing()) {
            for (const QString &sql :
                 ServerDialect::keySync() + ServerDialect::rights() + ServerDialect::notifications())
                exec(sql);
        }
        t.commit();
    } catch (const StoreError &e) {
        // An owner that may not make roles: the knowledge base works on as before, and the
        // next opening tries again.
        if (e.kind() == StoreError::Kind::CannotOpen)
            throw;
        qWarning("The server's roles could not be made: %s", qPrintable(e.text()));
    }
}

void Database::upgradeServerSearch()
{
    // A server knowledge base made before the searches kept their texts in MainSearch.
    // Checked again under the write lock: another program may be doing the same.
    auto missing = [this] {
        QSqlQuery q = exec(QStringLiteral("SELECT to_regclass('mainsearch') IS NULL"));
        return q.next() && q.value(0).toBool();
    };
    if (!missing())
        return;
    Transaction t(*this, Transaction::OnFailure::KeepCursors);
    if (missing()) {
        for (const QString &sql : ServerDialect::bulkWorkSettings() + ServerDialect::searchTexts())
            exec(sql);
        fillFromMain([this](const QVariantList &range) {
            return exec(ServerDialect::searchTextsFill(), range).numRowsAffected();
        });
        for (const QString &sql : ServerDialect::searchIndexes())
            exec(sql);
        // The expression indexes the searches used before.
        exec(QStringLiteral("DROP INDEX IF EXISTS MainQFolded"));
        exec(QStringLiteral("DROP INDEX IF EXISTS MainAFolded"));
        exec(QStringLiteral("ANALYZE MainSearch"));
    }
    t.commit();
}
