#pragma once
#include "searchexpression.h"

#include <QString>
#include <QVector>
#include <optional>

class Database;
class Query;
class TDM;

// The word search: a search text, a column choice and an optional branch scope become one
// statement over Main, and its hits become the rows of a query. Used by the search window
// (through DM's QrySearch) and by the command-line tool.
//
// Hits are the rows for which the LIKE condition of the text holds: SQLite's LIKE, so letters
// A-Z match a-z and every other character matches only itself.
class WordSearch
{
public:
    // The query holds the Main keys of the hits (in key order) and reads every column of Main
    // for the current hit: P, Q, A, Q2 and the key ID.
    // Returns the number of hits, or -1 for an empty text, which changes nothing.
    // scopeBranch: search that branch and every branch below it; par, if given, receives their
    // list ("12,14,13"). A scope branch that does not exist finds nothing (count 0, par empty).
    // The keyword entry (column 3) reads no column and finds nothing.
    static int run(TDM &dm, const QString &text, int column, std::optional<qint64> scopeBranch,
                   QString *par = nullptr);
    static int run(Query &query, Database &db, const QString &text, int column,
                   std::optional<qint64> scopeBranch, QString *par = nullptr);

    // The statement that selects the keys of the hits; scope is the list of branches (none:
    // all subjects).
    static SqlText statement(const SearchExpression &expression, SearchColumns columns,
                             const std::optional<QVector<qint64>> &scope);
};
