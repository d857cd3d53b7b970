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
        db.exec(QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(QLatin1String(table)));
}
