#pragma once
#include "core/searchexpression.h"

#include <QString>
#include <QVector>
#include <optional>

// The searches' statements for the PostgreSQL store. They find exactly the hits of the SQLite
// statements: LIKE with "%" and "_" as the only wildcards and A-Z as the only letters that
// match either case (qakb_lower, qakb_like), the tolerant mode over qakb_fold. The trigram
// indexes over qakb_lower(qakb_fold(column)) serve both modes: tolerant, the condition itself
// is indexed; exact, each term's runs between wildcards, folded, narrow the rows first.
namespace ServerSearch {

// The keys of Main's hits in key order, as WordSearch::statement gives them on SQLite.
// indexed false: the plain scan, the same condition over every row, no index used.
SqlText wordStatement(const SearchExpression &expression, SearchColumns columns,
                      const std::optional<QVector<qint64>> &scope, bool indexed = true);

// The title search: SubID of the branches whose folded Title holds the bound pattern.
QString titleStatement();

// The pattern that narrows an exact term on the folded index: its runs between wildcards,
// folded, in order, with anything between them.
QString narrowingPattern(const QString &term);

}
