#include "tools/backupcommand.h"
#include "core/appfolders.h"
#include "store/backup.h"
#include "store/database.h"
#include "core/errors.h"
#include "store/intake.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>

namespace {
const char *const kBackupUsage = "usage: qakb-admin backup [-o FILE] [--dir DIR]\n"
                                 "       qakb-admin restore FILE [--dir DIR]\n";

// Parses the one argument (-o FILE for backup, FILE for restore).
int parse(const QStringList &args, AdminIo &io, QString &file, bool output)
{
    for (int i = 0; i < args.size(); ++i) {
        if (output && (args[i] == QLatin1String("-o") || args[i] == QLatin1String("--output"))) {
            if (i + 1 >= args.size())
                return usageError(io, QStringLiteral("%1 needs a file name").arg(args[i]), kBackupUsage);
            file = args[++i];
        } else if (!output && file.isEmpty() && !args[i].startsWith(QLatin1Char('-'))) {
            file = args[i];
        } else {
            return usageError(io, QStringLiteral("unexpected argument %1").arg(args[i]), kBackupUsage);
        }
    }
    if (!output && file.isEmpty())
        return usageError(io, QStringLiteral("restore needs the file of a copy"), kBackupUsage);
    return 0;
}
}

int runBackupCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString output;
    if (const int status = parse(args, io, output, true))
        return status;
    try {
        Database db;
        openKnowledgeBase(db, dir, io);
        if (db.isServer())
            throw AppError(
                QStringLiteral("the knowledge base is on a server: back it up with pg_dump, or as a SQLite copy "
                               "with qakb-admin publish --from SERVER --to DIR"));
        QString made = output;
        if (!output.isEmpty()) {
            Backup::writeCopy(db, output, copyProgress(io));
        } else {
            if (Backup::isReadOnly(db))
                throw StoreError(QStringLiteral("the knowledge base is read-only, so its Backups folder is too; "
                                                "give a file elsewhere with -o FILE"),
                                 StoreError::Kind::ReadOnly);
            made = Backup::beforeCommand(db, QStringLiteral("manual"), QString(), copyProgress(io));
        }
        io.out << "wrote " << QDir::toNativeSeparators(made) << "\n";
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}

int runRestoreCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString copy;
    if (const int status = parse(args, io, copy, false))
        return status;
    try {
        Database db;
        openKnowledgeBase(db, dir, io);
        if (db.isServer())
            throw AppError(QStringLiteral("the knowledge base is on a server: restore it with the server's tools "
                                          "(pg_restore), or migrate a restored SQLite knowledge base to it"));
        if (QFileInfo(copy).canonicalFilePath() == QFileInfo(db.filePath()).canonicalFilePath())
            throw AppError(QStringLiteral("%1 is the knowledge base itself").arg(QDir::toNativeSeparators(copy)));
        if (db.isReadOnly())
            throw StoreError(QStringLiteral("the knowledge base %1 is read-only; nothing was restored")
                                 .arg(QDir::toNativeSeparators(db.filePath())),
                             StoreError::Kind::ReadOnly);
        // What the copy holds is checked before anything is written, the copy of the current
        // knowledge base included.
        QString kept;
        ProgressLine line(io, QStringLiteral("restoring"));
        Intake::Options options;
        options.beforeReplacing = [&] {
            kept = Backup::beforeCommand(db, QStringLiteral("restore"), copy, copyProgress(io));
        };
        options.progress = [&line](qint64 done, qint64 total) { line.show(total > 0 ? int(done * 100 / total) : 100); };
        try {
            Intake::replaceWith(db, copy, options);
        } catch (const StoreError &e) {
            if (e.kind() != StoreError::Kind::NotKnowledgeBase)
                throw;
            throw AppError(
                QStringLiteral("پرونده '%1' بانک اطلاعات پرسش و پاسخ نیست یا آسیب دیده است و چیزی تغییر نکرد: %2")
                    .arg(QDir::toNativeSeparators(copy), e.text()));
        }
        line.finish(QStringLiteral("restored %1; the knowledge base as it was before is kept in %2")
                        .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(kept)));
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
