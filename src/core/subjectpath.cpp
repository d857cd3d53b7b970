/*
 * Builds a branch's path by following parent links upwards through the caller's lookup, putting
 * each title before those already found.
 */
#include "core/subjectpath.h"
#include <QSet>
#include <QStringList>

QString subjectPath(qint64 subId, const std::function<std::optional<BranchLink>(qint64)> &lookup)
{
    QStringList titles;
    QSet<qint64> seen;
    qint64 id = subId;
    bool first = true;
    // A starting id of 0 is still looked up once; as a parent it ends the walk.
    while (first || id != 0) {
        first = false;
        if (seen.contains(id))
            break;
        seen.insert(id);
        const std::optional<BranchLink> link = lookup(id);
        if (!link)
            break;
        titles.prepend(link->title);
        id = link->parent;
    }
    return titles.join(QLatin1Char('/'));
}
