#include "tools/servercommands.h"
#include "core/appfolders.h"
#include "core/errors.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {
const char *const kServerUsage =
    "usage: qakb-admin migrate --to SERVER [--dir DIR]\n"
    "       qakb-admin publish --from SERVER|DIR --to DIR [--dir DIR]\n"
    "SERVER is a libpq connection string (\"host=... dbname=...\") or service=NAME; passwords come\n"
    "from libpq's password file (~/.pgpass) or are asked for.\n";

struct TableShape
{
    const char *name;
    const char *key;
};

// The schema's tables in the order their records are copied.
const TableShape kTables[] = {{"Subject", "SubID"}, {"Main", "ID"}, {"tbPic", "ID"}, {"Users", "UserID"}};

qint64 recordCount(Database &db)
{
    qint64 total = 0;
    for (const TableShape &t : kTables) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.name)));
        total += q.next() ? q.value(0).toLongLong() : 0;
    }
    return total;
}

// The columns of the table that source has (an older knowledge base opened read-only may lack one).
QStringList presentColumns(Database &source, const TableShape &t)
{
    QSqlQuery shape = source.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QLatin1String(t.name)));
    const QSqlRecord rec = shape.record();
    QStringList present;
    for (const ServerDialect::Column &c : ServerDialect::columns(QLatin1String(t.name)))
        if (rec.indexOf(QLatin1String(c.name)) >= 0)
            present << QLatin1String(c.name);
    return present;
}

// Copies every record of source into target through insert(table, columns, values).
void copyRecords(Database &source, qint64 total, const CopyProgress &progress,
                 const std::function<void(const TableShape &, const QStringList &, const QVariantList &)> &insert)
{
    qint64 done = 0;
    if (progress)
        progress(0, total);
    for (const TableShape &t : kTables) {
        const QStringList columns = presentColumns(source, t);
        QVector<bool> bytes;
        for (const QString &name : columns)
            for (const ServerDialect::Column &c : ServerDialect::columns(QLatin1String(t.name)))
                if (name == QLatin1String(c.name))
                    bytes << (c.type == ServerDialect::Column::Bytes);
        QSqlQuery q = source.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(columns.join(QStringLiteral(", ")), QLatin1String(t.name), QLatin1String(t.key)));
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i) {
                QVariant v = q.value(i);
                // A picture is bytes on either store, whatever type SQLite kept it as.
                if (bytes[i])
                    v = v.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(v.toByteArray());
                values << v;
            }
            insert(t, columns, values);
            if (progress && (++done % 500 == 0 || done == total))
                progress(done, total);
        }
    }
    if (progress)
        progress(total, total);
}

QString insertStatement(const TableShape &t, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(t.name), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(to)));
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(target)));
            continue;
        }
        const QString part = target + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(path, part)
            || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
            QFile::remove(part);
            throw AppError(QStringLiteral("cannot copy %1 to %2")
                               .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target)));
        }
    }
}

// A SERVER argument is a connection string or a service name; a folder that exists is a folder.
bool namesServer(const QString &text)
{
    return text.contains(QLatin1Char('=')) || !QFileInfo(text).isDir();
}

class CopyProgressLine
{
public:
    CopyProgressLine(AdminIo &io, const QString &label) : m_line(io, label) {}
    CopyProgress callback()
    {
        return [this](qint64 done, qint64 total) { m_line.show(total > 0 ? int(done * 100 / total) : 100); };
    }
    void finish(const QString &text) { m_line.finish(text); }

private:
    ProgressLine m_line;
};
}

void migrateToServer(Database &source, const QString &server, const QString &password, const CopyProgress &progress)
{
    // One moment of the source, however long the copy takes.
    source.exec(QStringLiteral("BEGIN"));
    try {
        const qint64 total = recordCount(source);
        Database::createOnServer(server, password, [&](QSqlDatabase &target) {
            QHash<QString, QSqlQuery> inserts;
            copyRecords(source, total, progress,
                        [&](const TableShape &t, const QStringList &columns, const QVariantList &values) {
                            QSqlQuery &q = inserts[QLatin1String(t.name)];
                            if (!q.isValid() && q.lastQuery().isEmpty()) {
                                q = QSqlQuery(target);
                                if (!q.prepare(insertStatement(t, columns)))
                                    throw StoreError(
                                        QStringLiteral("%1: %2").arg(QLatin1String(t.name), q.lastError().text()));
                            }
                            for (int i = 0; i < values.size(); ++i)
                                q.bindValue(i, values[i]);
                            if (!q.exec())
                                throw StoreError(
                                    QStringLiteral("%1 record %2: %3")
                                        .arg(QLatin1String(t.name), values.value(0).toString(), q.lastError().text()));
                        });
        });
    } catch (...) {
        try {
            source.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
        }
        throw;
    }
    source.exec(QStringLiteral("ROLLBACK"));
}

void publishKnowledgeBase(Database &source, const QString &dir, const QString &filesFrom, const CopyProgress &progress)
{
    const QString databaseDir = AppFolders(dir).databaseDir();
    if (!QDir().mkpath(databaseDir))
        throw AppError(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(databaseDir)));
    // Made beside the target and moved in whole at the end.
    QTemporaryDir work(QDir(databaseDir).filePath(QStringLiteral(".publish-XXXXXX")));
    if (!work.isValid())
        throw AppError(QStringLiteral("cannot write in %1").arg(QDir::toNativeSeparators(databaseDir)));
    const QString made = QDir(work.path()).filePath(Database::fileName());
    if (!source.isServer()) {
        // SQLite's own consistent copy, with its word index as it is.
        Backup::writeCopy(source, made);
    } else {
        Database::create(work.path());
        Database target;
        target.setServer(QString());
        target.setDirectory(work.path());
        target.open();
        source.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        try {
            Transaction t(target);
            const qint64 total = recordCount(source);
            copyRecords(source, total, progress,
                        [&](const TableShape &shape, const QStringList &columns, const QVariantList &values) {
                            target.exec(insertStatement(shape, columns), values);
                        });
            t.commit();
        } catch (...) {
            try {
                source.exec(QStringLiteral("ROLLBACK"));
            } catch (const StoreError &) {
            }
            throw;
        }
        source.exec(QStringLiteral("ROLLBACK"));
        target.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        target.close();
    }
    if (!filesFrom.isEmpty() && QFileInfo(filesFrom).isDir())
        copyFolder(filesFrom, AppFolders(dir).filesDir());
    // A journal left by the knowledge base published before would be read into the new one.
    const QString final = QDir(databaseDir).filePath(Database::fileName());
    for (const char *suffix : {"-wal", "-shm"}) {
        QFile::remove(final + QLatin1String(suffix));
        QFile::remove(made + QLatin1String(suffix));
    }
    if (std::rename(QFile::encodeName(made).constData(), QFile::encodeName(final).constData()) != 0)
        throw AppError(
            QStringLiteral("cannot move the knowledge base into %1").arg(QDir::toNativeSeparators(databaseDir)));
}

int runMigrateCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    QString dir = programDir;
    QString server;
    for (int i = 0; i < args.size(); ++i) {
        QString problem;
        if (takeDirOption(args, i, dir, &problem)) {
            if (!problem.isEmpty())
                return usageError(io, problem, kServerUsage);
        } else if (args[i] == QLatin1String("--to") && i + 1 < args.size()) {
            server = args[++i];
        } else {
            return usageError(io, QStringLiteral("unexpected argument %1").arg(args[i]), kServerUsage);
        }
    }
    if (server.trimmed().isEmpty())
        return usageError(io, QStringLiteral("migrate needs --to SERVER"), kServerUsage);
    try {
        Database source;
        source.setServer(QString());
        source.setDirectory(AppFolders(dir).databaseDir());
        source.open();
        CopyProgressLine line(io, QStringLiteral("copying to the server"));
        withServerPassword(
            io, [&](const QString &password) { migrateToServer(source, server, password, line.callback()); });
        line.finish(QStringLiteral("copied %1 to the server; set [Database] Server=%2 in qakb.ini to use it")
                        .arg(QDir::toNativeSeparators(source.filePath()), server));
        return 0;
    } catch (const AppError &e) {
        io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}

int runPublishCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    QString dir = programDir;
    QString from;
    QString to;
    for (int i = 0; i < args.size(); ++i) {
        QString problem;
        if (takeDirOption(args, i, dir, &problem)) {
            if (!problem.isEmpty())
                return usageError(io, problem, kServerUsage);
        } else if (args[i] == QLatin1String("--from") && i + 1 < args.size()) {
            from = args[++i];
        } else if (args[i] == QLatin1String("--to") && i + 1 < args.size()) {
            to = args[++i];
        } else {
            return usageError(io, QStringLiteral("unexpected argument %1").arg(args[i]), kServerUsage);
        }
    }
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return usageError(io, QStringLiteral("publish needs --from and --to"), kServerUsage);
    try {
        Database source;
        QString filesFrom;
        if (namesServer(from)) {
            source.setServer(from);
            filesFrom = AppFolders(dir).filesDir();
        } else {
            source.setServer(QString());
            source.setDirectory(AppFolders(from).databaseDir());
            filesFrom = AppFolders(from).filesDir();
        }
        if (QFileInfo(AppFolders(to).databaseFile()).canonicalFilePath()
                == QFileInfo(source.filePath()).canonicalFilePath()
            && !source.isServer())
            throw AppError(QStringLiteral("--to names the knowledge base being published"));
        withServerPassword(io, [&source](const QString &password) {
            source.setServerPassword(password);
            source.open();
        });
        CopyProgressLine line(io, QStringLiteral("publishing"));
        publishKnowledgeBase(source, to, filesFrom, line.callback());
        line.finish(QStringLiteral("published %1").arg(QDir::toNativeSeparators(AppFolders(to).databaseFile())));
        return 0;
    } catch (const AppError &e) {
        io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}
