#include "data/branchscope.h"
#include "store/database.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {
// Subject's parent links as last read on a SQLite connection, kept while neither this connection
// nor another one has written since: every scoped search needs them, and at tens of thousands of
// branches reading and ordering them costs more than the rest of a small search.
class BranchLinks : public QObject
{
public:
    explicit BranchLinks(QObject *db) : QObject(db) { setObjectName(name()); }
    static QString name() { return QStringLiteral("qakbBranchLinks"); }

    qint64 ownChanges = -1;
    qint64 dataVersion = -1;
    QHash<qint64, QVector<qint64>> children;  // by parent, in the trees' order
    QSet<qint64> ids;
};

void readLinks(Database &db, QHash<qint64, QVector<qint64>> &children, QSet<qint64> &ids)
{
    // The same order as the tree cursors, an empty Parent or ItemOrder reading as 0.
    QSqlQuery q = db.exec(QStringLiteral("SELECT SubID, COALESCE(Parent, 0) FROM Subject "
                                         "ORDER BY COALESCE(Parent, 0), COALESCE(ItemOrder, 0), SubID"));
    children.clear();
    ids.clear();
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        children[q.value(1).toLongLong()].append(id);
        ids.insert(id);
    }
}

// The links, read again only when some connection wrote since they were read. A server, or a
// transaction of this connection (which may hold writes of its own), reads them every time.
const BranchLinks &links(Database &db, BranchLinks &fresh)
{
    if (db.isServer() || db.transactionDepth() > 0) {
        readLinks(db, fresh.children, fresh.ids);
        return fresh;
    }
    auto *kept = db.findChild<BranchLinks *>(BranchLinks::name(), Qt::FindDirectChildrenOnly);
    if (!kept)
        kept = new BranchLinks(&db);
    QSqlQuery v = db.exec(QStringLiteral("SELECT total_changes(), (SELECT data_version FROM pragma_data_version)"));
    const bool known = v.next();
    const qint64 own = known ? v.value(0).toLongLong() : -1;
    const qint64 version = known ? v.value(1).toLongLong() : -1;
    v.finish();
    if (!known || own != kept->ownChanges || version != kept->dataVersion) {
        kept->ownChanges = -1;
        readLinks(db, kept->children, kept->ids);
        kept->ownChanges = own;
        kept->dataVersion = version;
    }
    return *kept;
}
}  // namespace

QVector<qint64> branchWithDescendants(Database &db, qint64 subId)
{
    BranchLinks fresh(nullptr);
    const BranchLinks &l = links(db, fresh);
    const QHash<qint64, QVector<qint64>> &children = l.children;
    const bool found = l.ids.contains(subId);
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
