/*
 * Copies a SQLite knowledge base out to a file, and puts such a copy back in its place. Both
 * commands take their one argument through parse(), open the knowledge base, turn away one that
 * lives on a server, and then hand the work to Backup or Intake. A restore also makes a backup of
 * the current state, through a hook that Intake is given. Failures travel as exceptions to the end
 * of each command, where reportFailure() makes the exit status.
 */
#include "tools/backupcommand.h"
#include "tools/commandline.h"
#include "core/appfolders.h"
#include "store/backup.h"
#include "store/database.h"
#include "core/errors.h"
#include "store/intake.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString backupUsage()
{
    return Tool::tr("usage: qakb-admin backup [-o FILE] [--dir DIR]\n"
                    "       qakb-admin restore FILE [--dir DIR]\n");
}

// Parses the one argument (-o FILE for backup, FILE for restore).
int parse(const QStringList &args, AdminIo &io, QString &file, bool output)
{
    // Returns 0 to go on and anything else to stop. Since 0 is taken, a command line that ended
    // well (status 0 from line.parse) comes back as -1, and the callers turn it into exit status 0
    // with qMax(status, 0); a status of 2 passes through unchanged.
    CommandLine line(io, backupUsage());
    if (output)
        line.option({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("FILE"));
    if (const auto ended = line.parse(args))
        return *ended == 0 ? -1 : *ended;
    if (output ? !line.words().isEmpty() : line.words().size() > 1)
        return line.mistake(Tool::tr("unexpected argument %1").arg(line.words().constLast()));
    // value(0) gives an empty string when there are no words, so a restore without a file reaches
    // the check below instead of reading past the end. For backup an empty result is allowed and
    // means that no -o was given.
    file = output ? line.value(QStringLiteral("output")) : line.words().value(0);
    if (!output && file.isEmpty())
        return line.mistake(Tool::tr("restore needs the file of a copy"));
    return 0;
}
}

int runBackupCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString output;
    if (const int status = parse(args, io, output, true))
        return qMax(status, 0);
    try {
        Database db;
        openKnowledgeBase(db, dir, io);
        if (db.isServer())
            throw AppError(Tool::tr("the knowledge base is on a server: back it up with pg_dump, or as a SQLite copy "
                                    "with qakb-admin publish --from SERVER --to DIR"));
        QString made = output;
        if (!output.isEmpty()) {
            Backup::writeCopy(db, output, copyProgress(io));
        } else {
            // Asked only without -o, since a file named by the user need not be in the folder of
            // the knowledge base.
            if (Backup::isReadOnly(db))
                throw StoreError(Tool::tr("the knowledge base is read-only, so its Backups folder is too; "
                                          "give a file elsewhere with -o FILE"),
                                 StoreError::Kind::ReadOnly);
            // The name of the file is chosen by beforeCommand, so it is taken from the result for
            // the message below.
            made = Backup::beforeCommand(db, QStringLiteral("manual"), QString(), copyProgress(io));
        }
        io.out << Tool::tr("wrote %1").arg(QDir::toNativeSeparators(made)) << "\n";
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}

int runRestoreCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString copy;
    if (const int status = parse(args, io, copy, false))
        return qMax(status, 0);
    try {
        Database db;
        openKnowledgeBase(db, dir, io);
        if (db.isServer())
            throw AppError(Tool::tr("the knowledge base is on a server: restore it with the server's tools "
                                    "(pg_restore), or migrate a restored SQLite knowledge base to it"));
        // Canonical paths resolve links, "." and "..", so another spelling of the same file is
        // recognised too. A file that does not exist has an empty canonical path, so it passes
        // here and is left for replaceWith to deal with.
        if (QFileInfo(copy).canonicalFilePath() == QFileInfo(db.filePath()).canonicalFilePath())
            throw AppError(Tool::tr("%1 is the knowledge base itself").arg(QDir::toNativeSeparators(copy)));
        if (db.isReadOnly())
            throw StoreError(Tool::tr("the knowledge base %1 is read-only; nothing was restored")
                                 .arg(QDir::toNativeSeparators(db.filePath())),
                             StoreError::Kind::ReadOnly);
        // What the copy holds is checked before anything is written, the copy of the current
        // knowledge base included.
        QString kept;
        ProgressLine line(io, Tool::tr("restoring"));
        Intake::Options options;
        // Runs inside replaceWith and fills kept, which the closing message needs. It captures by
        // reference, so kept, copy and db must live until replaceWith has returned.
        options.beforeReplacing = [&] {
            kept = Backup::beforeCommand(db, QStringLiteral("restore"), copy, copyProgress(io));
        };
        // Percent done: 50 of 200 gives 5000 / 200 = 25. A total of 0 shows 100 instead of
        // dividing by zero.
        options.progress = [&line](qint64 done, qint64 total) { line.show(total > 0 ? int(done * 100 / total) : 100); };
        try {
            Intake::replaceWith(db, copy, options);
        } catch (const StoreError &e) {
            // Only this kind gets the message that names the file; the bare throw passes other
            // kinds on unchanged.
            if (e.kind() != StoreError::Kind::NotKnowledgeBase)
                throw;
            throw AppError(Tool::tr("The file '%1' is not a knowledge base of questions and answers, or it is "
                                    "damaged; nothing was changed: %2")
                               .arg(QDir::toNativeSeparators(copy), e.text()));
        }
        line.finish(Tool::tr("restored %1; the knowledge base as it was before is kept in %2")
                        .arg(QDir::toNativeSeparators(copy), QDir::toNativeSeparators(kept)));
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
