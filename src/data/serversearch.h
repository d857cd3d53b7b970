#pragma once
#include "core/searchexpression.h"

#include <QString>
#include <QVector>
#include <optional>

// The searches' statements for the PostgreSQL store. They find exactly the hits of the SQLite
// statements: LIKE with "%" and "_" as the only wildcards and A-Z as the only letters that
// match either case (qakb_lower, qakb_like), the tolerant mode over qakb_fold. They read
// MainSearch, where the server keeps Main's texts as they are compared (folded and lowered for
// the tolerant mode, lowered for the exact one), each with its trigram index.
namespace ServerSearch {

// The keys of Main's hits in key order, as WordSearch::statement gives them on SQLite.
// indexed false: the plain scan, the same condition over every row, no index used.
SqlText wordStatement(const SearchExpression &expression, SearchColumns columns,
                      const std::optional<QVector<qint64>> &scope, bool indexed = true);

// The title search: SubID of the branches whose folded Title holds the bound pattern.
QString titleStatement();

}
