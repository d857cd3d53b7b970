#include "store/wordindexcheck.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <QCoreApplication>

namespace {
const char *const kIndexTables[] = {"QText", "AText"};
}

QString WordIndexCheck::problem(Database &db)
{
    QStringList wrong;
    Transaction t(db, Transaction::OnFailure::KeepCursors);
    for (const char *table : kIndexTables) {
        try {
            // rank 1: the index is compared with the texts themselves, not only with itself.
            db.exec(QStringLiteral("INSERT INTO %1(%1, rank) VALUES ('integrity-check', 1)").arg(QLatin1String(table)));
        } catch (const StoreError &e) {
            if (e.kind() != StoreError::Kind::NotKnowledgeBase)
                throw;
            wrong << QCoreApplication::translate("WordIndexCheck", "%1 is out of step with the texts (%2)")
                         .arg(QLatin1String(table), e.text());
        }
    }
    return wrong.join(QStringLiteral("; "));
}

void WordIndexCheck::rebuild(Database &db)
{
    for (const char *table : kIndexTables)
        rebuildTable(db, QLatin1String(table));
}

void WordIndexCheck::rebuildTable(Database &db, const QString &table)
{
    db.exec(QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(table));
    // 'rebuild' leaves the index in many segments, which FTS5 merges later on the writes that
    // follow: at a million questions the first saves after an import rewrote most of the index,
    // holding the write lock for seconds. Merged here, once, while nobody waits on it.
    db.exec(QStringLiteral("INSERT INTO %1(%1) VALUES ('optimize')").arg(table));
}
