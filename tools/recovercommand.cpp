/*
 * Lists the deletes kept in the server table qakb_deleted, or puts the rows of one of them back
 * into subject and main. The argument decides which: no number lists, a number goes to
 * bringBack(), and both share the database opened here. The number is the xact value that list()
 * prints first on each line. bringBack() does its checks, inserts and the clearing of the kept
 * rows in one transaction, and each refusal is an AppError thrown before commit(), which
 * runRecoverCommand() turns into the exit status.
 */
#include "tools/recovercommand.h"
#include "tools/commandline.h"
#include "core/errors.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {
QString recoverUsage()
{
    return Tool::tr("usage: qakb-admin recover [N] [--dir DIR]\n"
                    "without N, lists the deletes kept on the server; with N, brings back delete N\n");
}

// Prints one tab-separated line for each xact, oldest first by lowest id. array_agg(...)[1] takes
// the title with the lowest id; it is null when the delete held no branch, and COALESCE then falls
// back to the first question's q2.
void list(Database &db, AdminIo &io)
{
    // One delete (a branch with all below it) is one transaction; its first branch, else its
    // first question, names it.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT xact, min(deleted_at), min(deleted_by), count(*) FILTER (WHERE kind = 'subject'), "
                       "count(*) FILTER (WHERE kind = 'main'), "
                       "COALESCE((array_agg(row->>'title' ORDER BY id) FILTER (WHERE kind = 'subject'))[1], "
                       "(array_agg(row->>'q2' ORDER BY id) FILTER (WHERE kind = 'main'))[1]) "
                       "FROM qakb_deleted GROUP BY xact ORDER BY min(id)"));
    int n = 0;
    while (q.next()) {
        ++n;
        io.out << q.value(0).toLongLong() << '\t' << q.value(1).toDateTime().toString(Qt::ISODate) << '\t'
               << q.value(2).toString() << '\t'
               << Tool::tr("%1 branch(es), %2 question(s)").arg(q.value(3).toLongLong()).arg(q.value(4).toLongLong())
               << '\t' << q.value(5).toString() << "\n";
    }
    // This goes to the error stream, so a script reading standard output gets no lines.
    if (n == 0)
        io.err << "qakb-admin: " << Tool::tr("no deletes are kept") << "\n";
}

void bringBack(Database &db, qint64 xact, AdminIo &io)
{
    Transaction t(db);
    QSqlQuery count = db.exec(QStringLiteral("SELECT count(*) FILTER (WHERE kind = 'subject'), "
                                             "count(*) FILTER (WHERE kind = 'main') FROM qakb_deleted WHERE xact = ?"),
                              {xact});
    // An aggregate without GROUP BY gives one row even when nothing matches, so an unknown number
    // shows as 0 + 0 below.
    count.next();
    const qint64 branches = count.value(0).toLongLong();
    const qint64 questions = count.value(1).toLongLong();
    if (branches + questions == 0)
        throw AppError(Tool::tr("no delete %1 is kept (qakb-admin recover lists them)").arg(xact));
    // Finds one kept key that is in use again in the live table. It has to run before the inserts,
    // since afterwards the restored rows would match themselves. The table, column and kind are
    // put into the SQL text and must stay constants from the calls below; xact is bound.
    const auto refuseTaken = [&](const char *kind, const char *table, const char *key, const char *what) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT d.key FROM qakb_deleted d JOIN %1 x ON x.%2 = d.key "
                                             "WHERE d.xact = ? AND d.kind = '%3' LIMIT 1")
                                  .arg(QLatin1String(table), QLatin1String(key), QLatin1String(kind)),
                              {xact});
        if (q.next())
            throw AppError(Tool::tr(what).arg(q.value(0).toLongLong()));
    };
    // QT_TRANSLATE_NOOP marks the text for translation here, because tr() in the lambda sees only
    // a variable.
    refuseTaken("subject", "subject", "subid",
                QT_TRANSLATE_NOOP("Tool", "the branch %1 exists again; nothing was brought back"));
    refuseTaken("main", "main", "id",
                QT_TRANSLATE_NOOP("Tool", "the question %1 exists again; nothing was brought back"));
    // jsonb_populate_record fills the columns by name from the kept JSON: a column absent from it
    // becomes null, a JSON key without a column is ignored. Expanding the record gives the table's
    // own column order, so the INSERT needs no column list.
    db.exec(QStringLiteral("INSERT INTO subject SELECT (jsonb_populate_record(NULL::subject, row)).* "
                           "FROM qakb_deleted WHERE xact = ? AND kind = 'subject' ORDER BY id"),
            {xact});
    db.exec(QStringLiteral("INSERT INTO main SELECT (jsonb_populate_record(NULL::main, row)).* "
                           "FROM qakb_deleted WHERE xact = ? AND kind = 'main' ORDER BY id"),
            {xact});
    // Nothing comes back below a branch that is gone since.
    QSqlQuery orphan = db.exec(
        QStringLiteral("SELECT 'subject', s.subid, s.parent FROM subject s "
                       "WHERE COALESCE(s.parent, 0) <> 0 AND s.subid IN (SELECT key FROM qakb_deleted WHERE xact = ? "
                       "AND kind = 'subject') AND NOT EXISTS (SELECT 1 FROM subject p WHERE p.subid = s.parent) "
                       "UNION ALL SELECT 'main', m.id, m.p FROM main m "
                       "WHERE m.id IN (SELECT key FROM qakb_deleted WHERE xact = ? AND kind = 'main') "
                       "AND NOT EXISTS (SELECT 1 FROM subject p WHERE p.subid = m.p) LIMIT 1"),
        {xact, xact});
    // Asked after the inserts, so a parent restored by the same delete counts. If branches 3 and 5
    // (below 3) went together, 5 finds its parent again; if only 5 was in this delete and 3 has
    // gone since, the message names 5 and 3. A branch with parent 0 or null stands at the top and
    // passes, while a question must have an existing branch.
    if (orphan.next())
        throw AppError((orphan.value(0).toString() == QLatin1String("subject")
                            ? Tool::tr("branch %1: its parent %2 no longer exists; nothing was brought back")
                            : Tool::tr("question %1: its branch %2 no longer exists; nothing was brought back"))
                           .arg(orphan.value(1).toLongLong())
                           .arg(orphan.value(2).toLongLong()));
    // In the same transaction as the inserts, so the rows are either still kept or back in place.
    // Asking for the same number again then ends in the "no delete" message.
    db.exec(QStringLiteral("DELETE FROM qakb_deleted WHERE xact = ?"), {xact});
    t.commit();
    io.out << Tool::tr("brought back %1 branch(es) and %2 question(s)").arg(branches).arg(questions) << "\n";
}
}

int runRecoverCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    CommandLine line(io, recoverUsage());
    // A value from parse() is the exit status to end with; an empty one means carry on.
    if (const auto ended = line.parse(args))
        return *ended;
    // 0 stands for "no number given", which is why the loop refuses numbers below 1. With "4 5", 4
    // is taken and 5 is refused because xact is already set.
    qint64 xact = 0;
    for (const QString &a : line.words()) {
        bool ok = false;
        const qint64 n = a.toLongLong(&ok);
        if (!ok || n < 1 || xact != 0)
            return line.mistake(Tool::tr("unexpected argument %1").arg(a));
        xact = n;
    }
    try {
        Database db;
        openKnowledgeBase(db, dir, io);
        // Checked before the query below, which uses PostgreSQL functions that SQLite lacks.
        if (!db.isServer())
            throw AppError(Tool::tr("recover brings back deletes on a server; a SQLite knowledge base keeps "
                                    "them in its backups (Database/Backups, qakb-admin restore FILE)"));
        QSqlQuery may = db.exec(QStringLiteral("SELECT to_regclass('qakb_deleted') IS NOT NULL AND "
                                               "has_table_privilege('qakb_deleted', 'SELECT, DELETE')"));
        if (!may.next() || !may.value(0).toBool())
            throw AppError(Tool::tr("the deletes are kept for the owner of the knowledge base on the server "
                                    "alone: run recover as that role"));
        if (xact == 0)
            list(db, io);
        else
            bringBack(db, xact, io);
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
