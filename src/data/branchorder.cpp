#include "branchorder.h"
#include "branchscope.h"
#include "database.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

bool moveBranchAmongSiblings(Database &db, qint64 subId, int step)
{
    Transaction t(db);
    QSqlQuery parent = db.exec(QStringLiteral("SELECT COALESCE(Parent, 0) FROM Subject WHERE SubID = ?"), {subId});
    if (!parent.next())
        return false;
    QSqlQuery q = db.exec(QStringLiteral("SELECT SubID FROM Subject WHERE COALESCE(Parent, 0) = ? "
                                         "ORDER BY COALESCE(ItemOrder, 0), SubID"),
                          {parent.value(0)});
    QVector<qint64> siblings;
    while (q.next())
        siblings << q.value(0).toLongLong();
    const int from = siblings.indexOf(subId);
    const int to = from + (step < 0 ? -1 : 1);
    if (from < 0 || to < 0 || to >= siblings.size())
        return false;
    siblings.swapItemsAt(from, to);
    for (int i = 0; i < siblings.size(); ++i)
        db.exec(QStringLiteral("UPDATE Subject SET ItemOrder = ? WHERE SubID = ?"), {i + 1, siblings[i]});
    t.commit();
    return true;
}

int orderAfterLastSibling(Database &db, qint64 parent)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(MAX(COALESCE(ItemOrder, 0)), 0) FROM Subject "
                                         "WHERE COALESCE(Parent, 0) = ?"),
                          {parent});
    return q.next() ? q.value(0).toInt() + 1 : 1;
}

BranchContents countBranchContents(Database &db, qint64 subId)
{
    QVector<qint64> branches = branchWithDescendants(db, subId);
    if (branches.isEmpty())
        branches << subId;
    BranchContents contents;
    contents.branchesBelow = int(branches.size()) - 1;
    // In chunks, well under SQLite's limit on bound values in one statement.
    constexpr int kChunk = 500;
    for (int from = 0; from < branches.size(); from += kChunk) {
        const int n = qMin(kChunk, int(branches.size()) - from);
        QStringList marks;
        QVariantList values;
        for (int i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            values << branches[from + i];
        }
        QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM Main WHERE P IN (%1)").arg(marks.join(QLatin1Char(','))), values);
        if (q.next())
            contents.questions += q.value(0).toInt();
    }
    return contents;
}
