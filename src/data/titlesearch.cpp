/*
 * Runs the title search and steps through its hits. The open query is the only state: search fills
 * it, nextHit and priorHit move its cursor, and each returns the SubId of the row reached.
 * selectBranch takes such a key to a separate Subject cursor.
 */
#include "data/titlesearch.h"
#include "data/serversearch.h"
#include "store/database.h"
#include "store/query.h"
#include "core/searchexpression.h"
#include "store/table.h"
#include "core/textfolding.h"

namespace TitleSearch {

namespace {
std::optional<qint64> currentHit(Query &hits)
{
    // An open query may hold no rows, and then there is no current record to read.
    if (!hits.isActive() || hits.isEmpty())
        return std::nullopt;
    return hits.fieldByName(QStringLiteral("SubId")).asInteger();
}
}

QString statementText()
{
    // qakb_fold(Title) LIKE ?, folding and checking each title in one pass.
    return QStringLiteral("Select SubID From Subject\r\nWhere qakb_fold_like(?, Title)");
}

std::optional<qint64> search(Query &hits, const QString &text)
{
    hits.close();
    hits.setKeyedTable(QString(), QString());
    hits.setSql(hits.database()->isServer() ? ServerSearch::titleStatement() : statementText());
    hits.setBindValues({containsPattern(foldForSearch(text))});
    hits.open();
    return currentHit(hits);
}

std::optional<qint64> nextHit(Query &hits)
{
    if (!hits.isActive())
        return std::nullopt;
    const int before = hits.recNo();
    hits.next();
    // An unchanged record number means no further row; without this test the last hit would be
    // returned again.
    if (hits.recNo() == before)
        return std::nullopt;
    return currentHit(hits);
}

std::optional<qint64> priorHit(Query &hits)
{
    if (!hits.isActive())
        return std::nullopt;
    const int before = hits.recNo();
    hits.prior();
    if (hits.recNo() == before)
        return std::nullopt;
    return currentHit(hits);
}

bool selectBranch(Table &subjects, qint64 subId)
{
    return subjects.locate(QStringLiteral("SubId"), subId);
}

}
