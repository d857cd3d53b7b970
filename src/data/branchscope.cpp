#include "data/branchscope.h"
#include "store/database.h"

#include <QHash>
#include <QSet>
#include <QStringList>

QVector<qint64> branchWithDescendants(Database &db, qint64 subId)
{
    // The same order as the tree cursors, an empty Parent or ItemOrder reading as 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SubID, COALESCE(Parent, 0) FROM Subject "
                                         "ORDER BY COALESCE(Parent, 0), COALESCE(ItemOrder, 0), SubID"));
    QHash<qint64, QVector<qint64>> children;
    bool found = false;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        children[q.value(1).toLongLong()].append(id);
        found = found || id == subId;
    }
    QVector<qint64> list;
    if (!found)
        return list;
    QSet<qint64> seen;
    QVector<qint64> stack{subId};
    while (!stack.isEmpty()) {
        const qint64 id = stack.takeLast();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        list.append(id);
        const QVector<qint64> below = children.value(id);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            if (!seen.contains(*it))
                stack.append(*it);
    }
    return list;
}

QString branchListText(const QVector<qint64> &branches)
{
    QStringList parts;
    parts.reserve(branches.size());
    for (qint64 id : branches)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}
