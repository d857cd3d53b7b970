/*
 * Looks up the branch and its descendants once, then deletes their rows from Main and Subject in
 * chunked statements under one Transaction.
 */
#include "data/branchdelete.h"
#include "data/branchscope.h"
#include "store/database.h"

#include <QStringList>

namespace {
// Well under SQLite's limit on bound values in one statement.
constexpr int kChunk = 500;

void deleteWhereIn(Database &db, const QString &table, const QString &column, const QVector<qint64> &ids)
{
    // 1200 ids go out as three statements of 500, 500 and 200; an empty list runs none, so IN ()
    // is never built.
    for (int from = 0; from < ids.size(); from += kChunk) {
        const int n = qMin(kChunk, int(ids.size()) - from);
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            values << ids[from + i];
        }
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)").arg(table, column, marks.join(QLatin1Char(','))),
                values);
    }
}
}

void deleteBranchContents(Database &db, qint64 subId)
{
    Transaction t(db);
    QVector<qint64> branches = branchWithDescendants(db, subId);
    if (branches.isEmpty())
        branches << subId;  // a record the walk does not know still takes its questions along
    deleteWhereIn(db, QStringLiteral("Main"), QStringLiteral("P"), branches);
    // subId stays in the list until its questions are gone, then leaves it so that its Subject row
    // survives.
    branches.removeAll(subId);
    deleteWhereIn(db, QStringLiteral("Subject"), QStringLiteral("SubID"), branches);
    t.commit();
}
