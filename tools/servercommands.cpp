/*
 * Copies whole knowledge bases between stores: migrate takes a local SQLite one to a server, and
 * publish writes a server or local one into a folder for readers. Both commands parse their
 * arguments, open the source and hand over to migrateToServer or publishKnowledgeBase. The
 * migration, and a publication from a server, go through copyRecords, which reads the tables in a
 * fixed order inside one read transaction and passes each record to an insert function of the
 * caller. A local source is published through Intake instead. Published files are made in a work
 * folder and moved into place, the database last.
 */
#include "tools/servercommands.h"
#include "tools/commandline.h"
#include "core/appfolders.h"
#include "core/errors.h"
#include "store/backup.h"
#include "store/database.h"
#include "store/serverdialect.h"
#include "store/intake.h"
#include "store/storeerror.h"
#include "store/workfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString serverUsage()
{
    return Tool::tr(
        "usage: qakb-admin migrate --to SERVER [--dir DIR]\n"
        "       qakb-admin publish --from SERVER|DIR --to DIR [--with-accounts] [--dir DIR]\n"
        "publish writes no accounts unless --with-accounts (a copy for editors, readable by its owner only).\n"
        "SERVER is a libpq connection string (\"host=... dbname=...\") or service=NAME; passwords come\n"
        "from libpq's password file (~/.pgpass) or are asked for.\n");
}

// Both names are put into SQL text as they stand, so they must be constants like those in kTables
// and never come from input.
struct TableShape
{
    const char *name;
    // The column the records are ordered by when they are copied.
    const char *key;
};

// The schema's tables in the order their records are copied.
const TableShape kTables[] = {{"Subject", "SubID"}, {"Main", "ID"}, {"tbPic", "ID"}, {"Users", "UserID"}};

// Leaves out Users under the same condition as copyRecords; the two must agree, or the progress
// would not end at the total. With 10 branches, 200 questions, 1 picture and 3 accounts the result
// is 214 with accounts and 211 without.
qint64 recordCount(Database &db, bool accounts)
{
    qint64 total = 0;
    for (const TableShape &t : kTables) {
        if (!accounts && qstrcmp(t.name, "Users") == 0)
            continue;
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.name)));
        total += q.next() ? q.value(0).toLongLong() : 0;
    }
    return total;
}

// The columns of the table that source has (an older knowledge base opened read-only may lack one).
QStringList presentColumns(Database &source, const TableShape &t)
{
    // LIMIT 0 returns no rows but still describes the columns, so an empty table shows its shape
    // too.
    QSqlQuery shape = source.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QLatin1String(t.name)));
    const QSqlRecord rec = shape.record();
    QStringList present;
    // Walks the dialect's list and not the table's, so the result has the dialect's order, and a
    // column the dialect does not know is left out of the copy.
    for (const ServerDialect::Column &c : ServerDialect::columns(QLatin1String(t.name)))
        if (rec.indexOf(QLatin1String(c.name)) >= 0)
            present << QLatin1String(c.name);
    return present;
}

// Copies every record of source into target through insert(table, columns, values).
void copyRecords(Database &source, qint64 total, const CopyProgress &progress, bool accounts,
                 const std::function<void(const TableShape &, const QStringList &, const QVariantList &)> &insert)
{
    qint64 done = 0;
    if (progress)
        progress(0, total);
    for (const TableShape &t : kTables) {
        if (!accounts && qstrcmp(t.name, "Users") == 0)
            continue;
        const QStringList columns = presentColumns(source, t);
        // Runs parallel to columns: bytes[i] tells whether column i holds bytes. Each name came
        // from the same dialect list, so each finds its entry and the two lists stay equally long.
        QVector<bool> bytes;
        for (const QString &name : columns)
            for (const ServerDialect::Column &c : ServerDialect::columns(QLatin1String(t.name)))
                if (name == QLatin1String(c.name))
                    bytes << (c.type == ServerDialect::Column::Bytes);
        // Columns are named and not taken with *, so that value i belongs to columns[i] whatever
        // order the table has them in.
        QSqlQuery q = source.exec(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                .arg(columns.join(QStringLiteral(", ")), QLatin1String(t.name), QLatin1String(t.key)));
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i) {
                // In a bytes column a null stays a null of type QByteArray, so a missing picture
                // does not turn into an empty one.
                QVariant v = q.value(i);
                // A picture is bytes on either store, whatever type SQLite kept it as.
                if (bytes[i])
                    v = v.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(v.toByteArray());
                values << v;
            }
            insert(t, columns, values);
            // Reports every 500th record and the last. With 1200 records the calls come at 500,
            // 1000 and 1200. done is counted only when there is a progress function to tell.
            if (progress && (++done % 500 == 0 || done == total))
                progress(done, total);
        }
    }
    // Also ends the progress of a copy without records, where the loop above reports nothing.
    if (progress)
        progress(total, total);
}

// Gives one question mark per column, so the values must be bound in the order of columns. For
// Main with the columns ID and P the result is INSERT INTO Main (ID, P) VALUES (?, ?).
QString insertStatement(const TableShape &t, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(t.name), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// Copies the folder from into to, each file under a temporary name in work and moved into place
// when whole: a file there is the old one or the new one, never a part.
void copyFolder(const QString &from, const QString &to, const WorkFolder &work)
{
    if (!QDir().mkpath(to))
        throw AppError(Tool::tr("cannot create %1").arg(QDir::toNativeSeparators(to)));
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int n = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // Keeps the path below from: with from /a and to /b, the file /a/img/x.png goes to
        // /b/img/x.png.
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        // Folders are made as they are met, so an empty one is copied too.
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                throw AppError(Tool::tr("cannot create %1").arg(QDir::toNativeSeparators(target)));
            continue;
        }
        // What an earlier kind of this command left of an interrupted copy.
        QFile::remove(target + QStringLiteral(".part"));
        // The work folder is flat, so the parts are numbered: two files of the same name from
        // different subfolders would otherwise collide.
        const QString part = work.filePath(QStringLiteral("file-%1").arg(++n));
        if (!QFile::copy(path, part))
            throw AppError(
                Tool::tr("cannot copy %1 to %2").arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target)));
        moveIntoPlace(part, target, true);
    }
}

// A SERVER argument is a connection string or a service name; a folder that exists is a folder.
bool namesServer(const QString &text)
{
    // An equals sign decides before the disk is asked. Without one, only an existing folder counts
    // as a folder, so a bare text that names none is taken for a server.
    return text.contains(QLatin1Char('=')) || !QFileInfo(text).isDir();
}

// Runs read inside a read transaction of source begun with begin (one moment of it, however
// long the read takes), ended however the read ends.
void withinRead(Database &source, const QString &begin, const std::function<void()> &read)
{
    // begin is given by the caller because SQLite and the server need different statements for a
    // steady view.
    source.exec(begin);
    try {
        read();
    } catch (...) {
        // A failing ROLLBACK, for instance on a lost connection, is swallowed here, so that the
        // caller gets the error that ended the read and not this later one.
        try {
            source.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
        }
        throw;
    }
    // The read leaves nothing in source to be kept, so a rollback ends the transaction as well as
    // a commit would.
    source.exec(QStringLiteral("ROLLBACK"));
}

// Turns counts of records into the percentage that a ProgressLine shows. The function from
// callback holds a pointer to this object, so the object must outlive every copy it is given to.
class CopyProgressLine
{
public:
    CopyProgressLine(AdminIo &io, const QString &label) : m_line(io, label) {}
    CopyProgress callback()
    {
        // Whole percent, rounded down: 500 of 1200 gives 41. A total of 0 shows 100 and avoids a
        // division by zero.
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
    withinRead(source, QStringLiteral("BEGIN"), [&] {
        // Counted inside the read transaction, so that the total fits the records copied even when
        // others write to the source meanwhile.
        const qint64 total = recordCount(source, true);
        Database::createOnServer(server, password, [&](QSqlDatabase &target) {
            // Holds one prepared statement per table, keyed by its name, so that each INSERT is
            // parsed once and not for every record.
            QHash<QString, QSqlQuery> inserts;
            copyRecords(source, total, progress, true,
                        [&](const TableShape &t, const QStringList &columns, const QVariantList &values) {
                            QSqlQuery &q = inserts[QLatin1String(t.name)];
                            // The hash hands out an empty query the first time a table is asked
                            // for. An empty lastQuery marks it as not prepared yet; isValid alone
                            // would not do, because an INSERT never stands on a record.
                            if (!q.isValid() && q.lastQuery().isEmpty()) {
                                q = QSqlQuery(target);
                                if (!q.prepare(insertStatement(t, columns)))
                                    throw StoreError(
                                        QStringLiteral("%1: %2").arg(QLatin1String(t.name), q.lastError().text()));
                            }
                            // Binds by position; values come in the order of columns, the order
                            // the statement was written with.
                            for (int i = 0; i < values.size(); ++i)
                                q.bindValue(i, values[i]);
                            // The throw leaves copyRecords and the callback of createOnServer, so
                            // the first record refused ends the whole copy. The message names the
                            // record by its first copied value.
                            if (!q.exec())
                                throw StoreError(
                                    Tool::tr("%1 record %2: %3")
                                        .arg(QLatin1String(t.name), values.value(0).toString(), q.lastError().text()));
                        });
        });
    });
}

void publishKnowledgeBase(Database &source, const QString &dir, const QString &filesFrom, const CopyProgress &progress,
                          bool withAccounts)
{
    const QString databaseDir = AppFolders(dir).databaseDir();
    if (!QDir().mkpath(databaseDir))
        throw AppError(Tool::tr("cannot create %1").arg(QDir::toNativeSeparators(databaseDir)));
    // Work folders an earlier kind of this command left behind when it was stopped.
    for (const QFileInfo &stale :
         QDir(databaseDir)
             .entryInfoList({QStringLiteral(".publish-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(stale.filePath()).removeRecursively();
    // Made beside the target and moved in whole at the end.
    const WorkFolder work(databaseDir);
    const QString made = QDir(work.path()).filePath(Database::fileName());
    Database::create(work.path());
    {
        Database target;
        // An empty server makes the target a local file, whatever the source is.
        target.setServer(QString());
        target.setDirectory(work.path());
        target.open();
        if (!source.isServer()) {
            // Rows of the four tables into the program's own schema, checked: what readers
            // receive holds nothing of the file but its rows.
            Intake::Options options;
            options.accounts = withAccounts;
            options.progress = progress;
            Intake::replaceWith(target, source.filePath(), options);
        } else {
            // At the server's default level each statement would see the newest commits, so a
            // question could arrive without the branch added for it in between. REPEATABLE READ
            // holds all the SELECTs, the count included, to one moment.
            withinRead(source, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), [&] {
                // One transaction for all inserts spares a commit per record. If the read throws,
                // commit is not reached and the half-filled file stays in the work folder, away
                // from the readers.
                Transaction t(target);
                const qint64 total = recordCount(source, withAccounts);
                copyRecords(source, total, progress, withAccounts,
                            [&](const TableShape &shape, const QStringList &columns, const QVariantList &values) {
                                // Inserts one record at a time, with its values bound and not
                                // written into the SQL text.
                                target.exec(insertStatement(shape, columns), values);
                            });
                t.commit();
            });
        }
        // Only the main file is moved later, so whatever still stands in the write-ahead log must
        // be brought into it first; the close then lets go of the file before the move.
        target.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        target.close();
    }
    // A copy for editors holds their accounts: its owner's alone, as a backup is.
    if (withAccounts)
        makePrivate(made);
    // Comes before the database is moved, so a file that cannot be copied ends the command with
    // the earlier published database still in place. An empty or missing filesFrom is no error: no
    // files are copied.
    if (!filesFrom.isEmpty() && QFileInfo(filesFrom).isDir())
        copyFolder(filesFrom, AppFolders(dir).filesDir(), work);
    // A journal left by the knowledge base published before would be read into the new one.
    const QString final = QDir(databaseDir).filePath(Database::fileName());
    // SQLite finds these companions by the name of the database, so old ones must be gone before a
    // new file takes that name. The loop clears them for both the published name and the work
    // copy.
    for (const char *suffix : {"-wal", "-shm"}) {
        QFile::remove(final + QLatin1String(suffix));
        QFile::remove(made + QLatin1String(suffix));
    }
    moveIntoPlace(made, final, true);
}

int runMigrateCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    const QString dir = programDir;
    CommandLine given(io, serverUsage());
    given.option({QStringLiteral("to")}, QStringLiteral("SERVER"));
    // parse gives an exit code when the command is to end here, and nothing when it is to go on.
    if (const auto ended = given.parse(args))
        return *ended;
    if (!given.words().isEmpty())
        return given.mistake(Tool::tr("unexpected argument %1").arg(given.words().first()));
    const QString server = given.value(QStringLiteral("to"));
    if (server.trimmed().isEmpty())
        return given.mistake(Tool::tr("migrate needs --to SERVER"));
    try {
        Database source;
        // Migration reads a local knowledge base only; the empty server makes the folder set next
        // the one that is opened.
        source.setServer(QString());
        source.setDirectory(AppFolders(dir).databaseDir());
        source.open();
        CopyProgressLine line(io, Tool::tr("copying to the server"));
        // The password is passed to the copy as an argument, because it belongs to the target and
        // not to the source opened above.
        withServerPassword(
            io, [&](const QString &password) { migrateToServer(source, server, password, line.callback()); });
        // Reached only when the copy is done; an exception goes past it to reportFailure, so no
        // success is announced.
        line.finish(Tool::tr("copied %1 to the server; set [Database] Server=%2 in qakb.ini to use it")
                        .arg(QDir::toNativeSeparators(source.filePath()), server));
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}

int runPublishCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    const QString dir = programDir;
    CommandLine given(io, serverUsage());
    given.option({QStringLiteral("from")}, QStringLiteral("SERVER|DIR"))
        .option({QStringLiteral("to")}, QStringLiteral("DIR"))
        .option({QStringLiteral("with-accounts")});
    if (const auto ended = given.parse(args))
        return *ended;
    if (!given.words().isEmpty())
        return given.mistake(Tool::tr("unexpected argument %1").arg(given.words().first()));
    const QString from = given.value(QStringLiteral("from"));
    const QString to = given.value(QStringLiteral("to"));
    const bool withAccounts = given.isSet(QStringLiteral("with-accounts"));
    // Both are required: neither the source nor the target falls back to the program's own folder.
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return given.mistake(Tool::tr("publish needs --from and --to"));
    try {
        Database source;
        QString filesFrom;
        // A server gives the records only, so the files come from the program's own folder; with a
        // folder as source, both come from there.
        if (namesServer(from)) {
            source.setServer(from);
            filesFrom = AppFolders(dir).filesDir();
        } else {
            source.setServer(QString());
            source.setDirectory(AppFolders(from).databaseDir());
            // Only read: publishing changes nothing of the knowledge base published.
            source.setForceReadOnly(true);
            filesFrom = AppFolders(from).filesDir();
        }
        // Compares canonical paths, so that links, dots or a relative spelling cannot hide that
        // both are the same file. This must come before the copy, which would end by replacing the
        // very knowledge base it reads.
        if (QFileInfo(AppFolders(to).databaseFile()).canonicalFilePath()
                == QFileInfo(source.filePath()).canonicalFilePath()
            && !source.isServer())
            throw AppError(Tool::tr("--to names the knowledge base being published"));
        // The source is opened inside the callback for a folder as well as for a server, and must
        // be open before publishKnowledgeBase reads it.
        withServerPassword(io, [&source](const QString &password) {
            source.setServerPassword(password);
            source.open();
        });
        CopyProgressLine line(io, Tool::tr("publishing"));
        publishKnowledgeBase(source, to, filesFrom, line.callback(), withAccounts);
        line.finish(Tool::tr("published %1").arg(QDir::toNativeSeparators(AppFolders(to).databaseFile())));
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
