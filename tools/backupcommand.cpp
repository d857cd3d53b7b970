#include "tools/backupcommand.h"
#include "core/appfolders.h"
#include "store/backup.h"
#include "store/database.h"
#include "core/errors.h"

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
            Backup::writeCopy(db, output);
        } else {
            if (Backup::isReadOnly(db))
                throw AppError(QStringLiteral("the knowledge base is read-only, so its Backups folder is too; "
                                              "give a file elsewhere with -o FILE"));
            made = Backup::beforeCommand(db, QStringLiteral("manual"));
        }
        io.out << "wrote " << QDir::toNativeSeparators(made) << "\n";
        return 0;
    } catch (const AppError &e) {
        io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}

int runRestoreCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString copy;
    if (const int status = parse(args, io, copy, false))
        return status;
    try {
        Backup::checkKnowledgeBase(copy);
        Database db;
        openKnowledgeBase(db, dir, io);
        if (QFileInfo(copy).canonicalFilePath() == QFileInfo(db.filePath()).canonicalFilePath())
            throw AppError(QStringLiteral("%1 is the knowledge base itself").arg(QDir::toNativeSeparators(copy)));
        if (Backup::isReadOnly(db))
            throw AppError(QStringLiteral("the knowledge base is read-only; nothing was restored"));
        const QString kept = Backup::beforeCommand(db, QStringLiteral("restore"), copy);
        Backup::restore(db, copy);
        // A copy of an older schema is brought up to date as it opens.
        db.close();
        openKnowledgeBase(db, dir, io);
        io.out << "restored " << QDir::toNativeSeparators(copy) << "; the knowledge base as it was before is kept in "
               << QDir::toNativeSeparators(kept) << "\n";
        return 0;
    } catch (const AppError &e) {
        io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}
