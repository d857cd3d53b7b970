#include "tools/servercheck.h"
#include "store/database.h"
#include "store/serverdialect.h"

#include <QSqlQuery>

namespace {
// Each a statement whose rows are problems: the key, then what is wrong.
const char *const kChecks[] = {
    "SELECT 'Main ' || m.id, 'its branch ' || COALESCE(m.p::text, 'NULL') || ' does not exist' FROM main m "
    "WHERE NOT EXISTS (SELECT 1 FROM subject s WHERE s.subid = m.p) ORDER BY m.id",
    "SELECT 'Subject ' || s.subid, 'its parent ' || s.parent || ' does not exist' FROM subject s "
    "WHERE COALESCE(s.parent, 0) <> 0 AND NOT EXISTS (SELECT 1 FROM subject p WHERE p.subid = s.parent) "
    "ORDER BY s.subid",
    // Branches that cannot be reached from the top level, though every parent exists: a cycle.
    "WITH RECURSIVE reached (subid) AS (SELECT subid FROM subject WHERE COALESCE(parent, 0) = 0 "
    "UNION SELECT s.subid FROM subject s JOIN reached r ON s.parent = r.subid) "
    "SELECT 'Subject ' || s.subid, 'lies below itself' FROM subject s WHERE s.subid NOT IN (SELECT subid FROM reached) "
    "AND EXISTS (SELECT 1 FROM subject p WHERE p.subid = s.parent) ORDER BY s.subid",
    "SELECT 'tbPic', count(*) || ' picture records; a knowledge base has exactly one' FROM tbpic "
    "HAVING count(*) <> 1",
    "SELECT 'Main ' || id, 'the list title Q2 is longer than 500 characters' FROM main WHERE length(q2) > 500 "
    "ORDER BY id",
    "SELECT 'MainSearch ' || COALESCE(m.id, s.id), 'the search texts are out of step with Main' FROM main m "
    "FULL JOIN mainsearch s ON s.id = m.id WHERE m.id IS NULL OR s.id IS NULL OR s.p IS DISTINCT FROM m.p "
    "OR s.qlower IS DISTINCT FROM qakb_lower(m.q) OR s.alower IS DISTINCT FROM qakb_lower(m.a) ORDER BY 1",
};

QStringList look(Database &db)
{
    QStringList found;
    for (const char *sql : kChecks) {
        QSqlQuery q = db.exec(QLatin1String(sql));
        while (q.next())
            found << q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString();
    }
    QSqlQuery rights = db.exec(QStringLiteral("SELECT %1").arg(ServerDialect::rightsMissing()));
    if (rights.next() && rights.value(0).toBool())
        found << QStringLiteral("rights: the roles %1 and %2 or the deletes kept are not as the program makes them "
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
        found = look(db);
    }
    if (found.isEmpty()) {
        io.err << "qakb-admin: no problems found on the server\n";
        return 0;
    }
    if (repair && found.filter(QStringLiteral("MainSearch ")).size() > 0) {
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM mainsearch s WHERE NOT EXISTS (SELECT 1 FROM main m WHERE m.id = s.id "
                               "AND s.p IS NOT DISTINCT FROM m.p AND s.qlower IS NOT DISTINCT FROM qakb_lower(m.q) "
                               "AND s.alower IS NOT DISTINCT FROM qakb_lower(m.a))"));
        db.exec(ServerDialect::searchTextsFillMissing());
        t.commit();
        io.err << "qakb-admin: wrote the search texts anew where they were out of step\n";
        const ReadSnapshot snapshot(db);
        found = look(db);
    }
    print(io, found);
    if (found.isEmpty()) {
        io.err << "qakb-admin: no problems left\n";
        return 0;
    }
    io.err << "qakb-admin: " << found.size() << " problem(s)" << (repair ? " left" : "") << " on the server\n";
    return 1;
}
