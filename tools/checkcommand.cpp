/*
 * Looks a knowledge base over for damage, an outdated or foreign schema, malformed texts and a
 * word index that is out of step, and mends on request what it can. look() gathers the findings,
 * print() writes them, and repair() works from them in the order schema, texts, index, because
 * each step relies on the one before. With --repair a backup comes first, and look() runs again
 * afterwards, so that the output and the exit status describe the state after mending. A knowledge
 * base on a server is handed to checkServer() instead.
 */
#include "tools/checkcommand.h"
#include "tools/commandline.h"
#include "tools/servercheck.h"
#include "store/backup.h"
#include "store/contentcheck.h"
#include "store/database.h"
#include "store/intake.h"
#include "store/storeerror.h"
#include "store/wordindexcheck.h"
#include "core/errors.h"
#include "core/storedtext.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {
QString checkUsage()
{
    return Tool::tr(
        "usage: qakb-admin check [--repair] [--json] [--dir DIR]\n"
        "  every problem one line with its key; exit 0 when none is left, 1 otherwise\n"
        "  --repair mends what can be mended, keeping a copy in Database/Backups first\n"
        "  --json: {\"file\", \"repaired\", \"problems\": [{\"key\", \"problem\"}, ...], \"notes\": [...]}\n");
}

using ContentCheck::Problem;

// What was found, in the order it was looked for.
struct Findings
{
    QVector<Problem> fatal;   // cannot be mended here: the file's integrity, rows the program cannot read
    QVector<Problem> schema;  // an older version, or objects that are not the program's own
    QVector<Problem> texts;   // malformed bytes, NUL characters
    QVector<Problem> index;   // the word index out of step
    QStringList notes;        // what could not be looked at
    // Notes do not count as problems, here or in size(): a run that found nothing but has a note
    // still ends with exit status 0.
    bool empty() const { return fatal.isEmpty() && schema.isEmpty() && texts.isEmpty() && index.isEmpty(); }
    int size() const { return int(fatal.size() + schema.size() + texts.size() + index.size()); }
};

QString flawText(const ContentCheck::FlawedText &t)
{
    // The flaws are bits and can be set together; with both, the text reads "COLUMN holds bytes
    // that are not UTF-8 and the character NUL".
    QStringList what;
    if (t.flaws & StoredText::Malformed)
        what << Tool::tr("bytes that are not UTF-8");
    if (t.flaws & StoredText::Nul)
        what << Tool::tr("the character NUL");
    return Tool::tr("%1 holds %2").arg(t.column, what.join(Tool::tr(" and ")));
}

Findings look(Database &db)
{
    Findings f;
    // SQLite answers with the single row "ok" when the file is sound, and otherwise with a row for
    // each problem, which becomes a finding of its own.
    QSqlQuery integrity = db.exec(QStringLiteral("PRAGMA integrity_check"));
    while (integrity.next())
        if (integrity.value(0).toString() != QLatin1String("ok"))
            f.fatal.append({QStringLiteral("file"), integrity.value(0).toString()});
    integrity.finish();
    const int version = ContentCheck::version(db, QStringLiteral("main"));
    // The checks below go by the layouts this program knows, so for a newer version the look ends
    // here, with only the integrity problems and this one found.
    if (version > Database::SchemaVersion) {
        f.fatal.append(
            {QStringLiteral("schema"),
             Tool::tr("version %1 is newer than this program's (%2)").arg(version).arg(Database::SchemaVersion)});
        return f;
    }
    // The rows are read only if neither the file nor the shapes of the tables gave a problem,
    // since reading them relies on both.
    f.fatal += ContentCheck::tableShapes(db, QStringLiteral("main"), version);
    if (f.fatal.isEmpty())
        f.fatal += ContentCheck::rows(db, QStringLiteral("main"), true, 1000);
    // An older version is one finding by itself; its objects are compared with the program's own
    // only when the version is the current one. Either way f.schema is then not empty if something
    // is off, which also holds back the index check further down.
    if (version < Database::SchemaVersion)
        f.schema.append(
            {QStringLiteral("schema"),
             Tool::tr("version %1, older than this program's (%2)").arg(version).arg(Database::SchemaVersion)});
    else
        f.schema += ContentCheck::schemaObjects(db);
    ContentCheck::forEachFlawedText(db, [&f](const ContentCheck::FlawedText &t) {
        f.texts.append({QStringLiteral("%1 %2").arg(t.table).arg(t.key), flawText(t)});
    });
    // The index is compared with the texts only where both are the program's own.
    if (f.schema.isEmpty()) {
        // Becomes a note and not a problem, so a read-only knowledge base does not fail the check
        // for this alone.
        if (db.isReadOnly()) {
            f.notes << Tool::tr("the word index was not looked at: the knowledge base is read-only");
        } else {
            const QString wrong = WordIndexCheck::problem(db);
            if (!wrong.isEmpty())
                f.index.append({QStringLiteral("word index"), wrong});
        }
    }
    return f;
}

void print(AdminIo &io, const Findings &f, bool json, const QString &file, bool repaired)
{
    if (json) {
        QJsonArray problems;
        // Worst first, and the same order as in the plain output below.
        for (const QVector<Problem> *list : {&f.fatal, &f.schema, &f.texts, &f.index})
            for (const Problem &p : *list)
                problems.append(QJsonObject{{QStringLiteral("key"), p.key}, {QStringLiteral("problem"), p.text}});
        printJson(io,
                  QJsonObject{{QStringLiteral("file"), QDir::toNativeSeparators(file)},
                              {QStringLiteral("repaired"), repaired},
                              {QStringLiteral("problems"), problems},
                              {QStringLiteral("notes"), QJsonArray::fromStringList(f.notes)}});
    } else {
        for (const QVector<Problem> *list : {&f.fatal, &f.schema, &f.texts, &f.index})
            for (const Problem &p : *list)
                io.out << p.line() << "\n";
        // Results go to out and notes to err; flushing here keeps the problem lines ahead of the
        // notes when both end up on one terminal.
        io.out.flush();
    }
    for (const QString &note : f.notes)
        io.err << "qakb-admin: " << note << "\n";
}

// Mends what can be mended, each step in a transaction of its own. Foreign triggers go before
// any text is written, so that nothing of a file's own runs.
void repair(Database &db, const Findings &found, AdminIo &io)
{
    // Fatal findings are not handled here; whatever remains of them shows up when the caller looks
    // again.
    if (!found.schema.isEmpty()) {
        try {
            Intake::renew(db);
            io.err << "qakb-admin: "
                   << Tool::tr("made the schema anew around the rows: the program's own tables, indexes, views and "
                               "triggers, and nothing else")
                   << "\n";
        } catch (const StoreError &e) {
            // This kind means that the rows do not fit a new schema. It is reported and ends the
            // repair, while other errors go up to the command.
            if (e.kind() != StoreError::Kind::NotKnowledgeBase)
                throw;
            io.err << "qakb-admin: "
                   << Tool::tr("the schema cannot be made anew while rows are as above (%1)").arg(e.text()) << "\n";
            // The old schema is still in place, and with it perhaps foreign triggers that an
            // UPDATE would set off, so texts and index are left alone.
            return;
        }
    }
    if (!found.texts.isEmpty()) {
        Transaction t(db);
        QVector<ContentCheck::FlawedText> flawed;
        // Searched again because the findings hold only display text, not the bytes and key
        // columns needed for writing, and the schema may have been renewed since. The texts are
        // collected first and written afterwards, so that no UPDATE changes a table while it is
        // being walked.
        ContentCheck::forEachFlawedText(db, [&flawed](const ContentCheck::FlawedText &text) { flawed.append(text); });
        // Table and column names cannot be bound in SQL, so they are put into the statement in
        // quotes; the mended text and the key are bound.
        for (const ContentCheck::FlawedText &text : flawed)
            db.exec(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%3\" = ?")
                        .arg(text.table, text.column, text.keyColumn),
                    {StoredText::mended(text.bytes), text.key});
        t.commit();
        io.err << "qakb-admin: "
               << Tool::tr("mended %1 text(s): bytes that are not UTF-8 became U+FFFD, NUL characters were left out")
                      .arg(flawed.size())
               << "\n";
    }
    // Empty index findings do not prove a sound index: look() skips that check when the schema has
    // problems, and texts mended above may have changed what the index should hold. So it is
    // checked afresh here, unless it is already known to be wrong.
    if (!found.index.isEmpty() || !WordIndexCheck::problem(db).isEmpty()) {
        Transaction t(db);
        WordIndexCheck::rebuild(db);
        t.commit();
        io.err << "qakb-admin: " << Tool::tr("rebuilt the word index from the texts") << "\n";
    }
}
}

int runCheckCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    CommandLine line(io, checkUsage());
    line.option({QStringLiteral("repair")}).option({QStringLiteral("json")});
    if (const auto ended = line.parse(args))
        return *ended;
    if (!line.words().isEmpty())
        return line.mistake(Tool::tr("unexpected argument %1").arg(line.words().first()));
    const bool mend = line.isSet(QStringLiteral("repair"));
    const bool json = line.isSet(QStringLiteral("json"));
    try {
        Database db;
        // As it is: an older knowledge base is reported, and brought up to date only by --repair.
        db.setUpgradeOnOpen(false);
        // Opening is where an upgrade would happen, so the setting above has to come before this
        // call.
        openKnowledgeBase(db, dir, io);
        if (db.isServer())
            return checkServer(db, mend, io);
        Findings found = look(db);
        // Returns ahead of the backup, so --repair on a sound knowledge base writes no copy and
        // reports "repaired" as false.
        if (found.empty()) {
            print(io, found, json, db.filePath(), false);
            io.err << "qakb-admin: " << Tool::tr("no problems found in %1").arg(QDir::toNativeSeparators(db.filePath()))
                   << "\n";
            return 0;
        }
        if (mend) {
            // Checked before the backup, so that a read-only knowledge base is refused before
            // anything is attempted.
            if (db.isReadOnly())
                throw StoreError(Tool::tr("the knowledge base %1 is read-only; nothing was mended")
                                     .arg(QDir::toNativeSeparators(db.filePath())),
                                 StoreError::Kind::ReadOnly);
            // Has to succeed before repair() starts: if it throws, control goes to the handler
            // below and nothing has been mended.
            const QString kept = Backup::beforeCommand(db, QStringLiteral("repair"), QString(), copyProgress(io));
            io.err << "qakb-admin: "
                   << Tool::tr("the knowledge base as it was is kept in %1").arg(QDir::toNativeSeparators(kept))
                   << "\n";
            repair(db, found, io);
            found = look(db);
        }
        // "repaired" tells that a repair was run, not that it mended everything: with two problems
        // left it is true, and the exit status is still 1.
        print(io, found, json, db.filePath(), mend);
        if (found.empty()) {
            io.err << "qakb-admin: " << Tool::tr("no problems left") << "\n";
            return 0;
        }
        io.err << "qakb-admin: "
               << (mend ? Tool::tr("%1 problem(s) left")
                        : Tool::tr("%1 problem(s); qakb-admin check --repair mends what can be mended"))
                      .arg(found.size())
               << "\n";
        return 1;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
