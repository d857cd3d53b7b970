/*
 * Reads and rewrites the order of siblings in Subject, and counts what a branch holds. A missing
 * Parent or ItemOrder reads as 0, so rows without a parent count as top level. The move reads and
 * renumbers inside one Transaction; the other two functions only read and open none.
 */
#include "data/branchorder.h"
#include "data/branchscope.h"
#include "store/database.h"

#include <QSqlQuery>
#include <QSet>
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
    // A negative step means up, anything else down. In 7, 4, 9, moving 9 up gives from 2, to 1 and
    // the order 7, 9, 4.
    const int to = from + (step < 0 ? -1 : 1);
    if (from < 0 || to < 0 || to >= siblings.size())
        return false;
    siblings.swapItemsAt(from, to);
    // All siblings are numbered, not just the two swapped: where ItemOrder values are equal or
    // missing, exchanging two of them could change nothing.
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
    // Without children MAX is null and reads as 0, so the first child gets 1.
    return q.next() ? q.value(0).toInt() + 1 : 1;
}

BranchContents countBranchContents(Database &db, qint64 subId)
{
    QVector<qint64> branches = branchWithDescendants(db, subId);
    if (branches.isEmpty())
        branches << subId;
    BranchContents contents;
    // The list includes subId itself, hence the minus one.
    contents.branchesBelow = int(branches.size()) - 1;
    // One pass over the questions' branch column, however many branches there are.
    const QSet<qint64> wanted(branches.cbegin(), branches.cend());
    QSqlQuery q = db.exec(QStringLiteral("SELECT P, COUNT(*) FROM Main GROUP BY P"));
    while (q.next())
        if (wanted.contains(q.value(0).toLongLong()))
            contents.questions += q.value(1).toInt();
    return contents;
}
