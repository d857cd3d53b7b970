/*
 * Checks a server knowledge base by running a table of SELECT statements, in which every row
 * returned is a problem, and then a test of the roles' rights. look gathers the problems as lines
 * of text and changes nothing. checkServer calls it within a read snapshot, may rebuild the stale
 * search texts, and then looks again in a new snapshot. Problem lines go to io.out and the summary
 * to io.err.
 */
#include "tools/servercheck.h"
#include "tools/commandline.h"
#include "store/database.h"
#include "store/serverdialect.h"

#include <QSqlQuery>

namespace {
// Each a statement whose rows are problems: the key, then a value the message names; the
// message is said in the run's language.
struct ServerCheck
{
    const char *sql;
    // Only marked for translation here; look translates it when it runs, and a %1 in it takes the
    // statement's second column.
    const char *message;
};
// Every statement must return two columns, which look reads by position, and no row when all is
// well. A question 12 in a missing branch 7 becomes "Main 12: its branch 7 does not exist". HAVING
// without GROUP BY yields one row or none, so an empty tbpic is reported as 0 picture records.
const ServerCheck kChecks[] = {
    {"SELECT 'Main ' || m.id, COALESCE(m.p::text, 'NULL') FROM main m "
     "WHERE NOT EXISTS (SELECT 1 FROM subject s WHERE s.subid = m.p) ORDER BY m.id",
     QT_TRANSLATE_NOOP("Tool", "its branch %1 does not exist")},
    {"SELECT 'Subject ' || s.subid, s.parent::text FROM subject s "
     "WHERE COALESCE(s.parent, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM subject p WHERE p.subid = s.parent) "
     "ORDER BY s.subid",
     QT_TRANSLATE_NOOP("Tool", "its parent %1 does not exist")},
    // Branches that cannot be reached from the top level, though every parent exists: a cycle.
    {"WITH RECURSIVE reached (subid) AS (SELECT subid FROM subject WHERE COALESCE(parent, 0) = 0 "
     "UNION SELECT s.subid FROM subject s JOIN reached r ON s.parent = r.subid) "
     "SELECT 'Subject ' || s.subid, '' FROM subject s WHERE s.subid NOT IN (SELECT subid FROM reached) "
     "AND EXISTS (SELECT 1 FROM subject p WHERE p.subid = s.parent) ORDER BY s.subid",
     QT_TRANSLATE_NOOP("Tool", "lies below itself")},
    {"SELECT 'tbPic', count(*)::text FROM tbpic HAVING count(*) <> 1",
     QT_TRANSLATE_NOOP("Tool", "%1 picture records; a knowledge base has exactly one")},
    {"SELECT 'Main ' || id, '' FROM main WHERE length(q2) > 500 ORDER BY id",
     QT_TRANSLATE_NOOP("Tool", "the list title Q2 is longer than 500 characters")},
    {"SELECT 'MainSearch ' || COALESCE(m.id, s.id), '' FROM main m "
     "FULL JOIN mainsearch s ON s.id = m.id WHERE m.id IS NULL OR s.id IS NULL OR s.p IS DISTINCT FROM m.p "
     "OR s.qlower IS DISTINCT FROM qakb_lower(m.q) OR s.alower IS DISTINCT FROM qakb_lower(m.a) ORDER BY 1",
     QT_TRANSLATE_NOOP("Tool", "the search texts are out of step with Main")},
};

QStringList look(Database &db)
{
    QStringList found;
    for (const ServerCheck &check : kChecks) {
        QSqlQuery q = db.exec(QLatin1String(check.sql));
        const QString message = Tool::tr(check.message);
        while (q.next()) {
            // QString::arg warns when the text has no place marker, hence the test.
            const QString said = message.contains(QLatin1String("%1")) ? message.arg(q.value(1).toString()) : message;
            found << q.value(0).toString() + QStringLiteral(": ") + said;
        }
    }
    // rightsMissing gives an SQL expression, so the server itself works out the answer as a single
    // true or false.
    QSqlQuery rights = db.exec(QStringLiteral("SELECT %1").arg(ServerDialect::rightsMissing()));
    if (rights.next() && rights.value(0).toBool())
        found << Tool::tr("rights: the roles %1 and %2 or the deletes kept are not as the program makes them "
                          "(the owner's next opening makes them)")
                     .arg(QLatin1String(ServerDialect::kReaderRole), QLatin1String(ServerDialect::kEditorRole));
    return found;
}

void print(AdminIo &io, const QStringList &found)
{
    for (const QString &line : found)
        io.out << line << "\n";
    io.out.flush();
}
}

int checkServer(Database &db, bool repair, AdminIo &io)
{
    QStringList found;
    {
        // One moment of the knowledge base, however long the look takes.
        const ReadSnapshot snapshot(db);
        // The snapshot ends with this block, before a repair begins its own transaction.
        found = look(db);
    }
    if (found.isEmpty()) {
        io.err << "qakb-admin: " << Tool::tr("no problems found on the server") << "\n";
        return 0;
    }
    // Only the MainSearch lines can be mended here; when there are none, nothing is written even
    // with repair.
    if (repair && found.filter(QStringLiteral("MainSearch ")).size() > 0) {
        Transaction t(db);
        // Removes the rows whose question is gone or whose branch or texts differ. IS NOT DISTINCT
        // FROM takes two nulls as equal, so a null text alone does not make a row stale. The
        // delete comes before the fill, so that the fill finds the stale rows missing, and one
        // transaction keeps others from seeing the gap between the two.
        db.exec(QStringLiteral("DELETE FROM mainsearch s WHERE NOT EXISTS (SELECT 1 FROM main m WHERE m.id = s.id "
                               "AND s.p IS NOT DISTINCT FROM m.p AND s.qlower IS NOT DISTINCT FROM qakb_lower(m.q) "
                               "AND s.alower IS NOT DISTINCT FROM qakb_lower(m.a))"));
        db.exec(ServerDialect::searchTextsFillMissing());
        t.commit();
        io.err << "qakb-admin: " << Tool::tr("wrote the search texts anew where they were out of step") << "\n";
        const ReadSnapshot snapshot(db);
        // Every check runs again, so the lines and the number printed are those that remain after
        // the repair.
        found = look(db);
    }
    print(io, found);
    if (found.isEmpty()) {
        io.err << "qakb-admin: " << Tool::tr("no problems left") << "\n";
        return 0;
    }
    io.err << "qakb-admin: "
           << (repair ? Tool::tr("%1 problem(s) left on the server") : Tool::tr("%1 problem(s) on the server"))
                  .arg(found.size())
           << "\n";
    return 1;
}
