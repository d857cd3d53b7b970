#pragma once
#include "core/searchexpression.h"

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
// A-Z match a-z and every other character matches only itself. Tolerant (the default), the
// condition is over the folded texts (qakb_fold) with folded terms; exact, over the stored texts.
class WordSearch
{
public:
    // Indexed: the trigram word index narrows, Or group by Or group and column by column, the
    // rows the LIKE condition is checked on (a tolerant group of three-character caseless
    // terms it answers alone, without reading Main); when some group cannot use it (no term
    // with three characters between wildcards) the statement is the plain scan. Scan: the LIKE
    // condition over every row. Both find the same hits.
    enum class Plan { Indexed, Scan };

    // The query holds the Main keys of the hits (in key order) and reads every column of Main
    // for the current hit: P, Q, A, Q2 and the key ID.
    // Returns the number of hits, or -1 for a text of blanks alone (or none), which changes nothing.
    // scopeBranch: search that branch and every branch below it; par, if given, receives their
    // list ("12,14,13"). A scope branch that does not exist finds nothing (count 0, par empty).
    // The keyword entry (column 3) reads no column and finds nothing.
    static int run(TDM &dm, const QString &text, int column, std::optional<qint64> scopeBranch, QString *par = nullptr,
                   Plan plan = Plan::Indexed, Letters letters = Letters::Tolerant);
    static int run(Query &query, Database &db, const QString &text, int column, std::optional<qint64> scopeBranch,
                   QString *par = nullptr, Plan plan = Plan::Indexed, Letters letters = Letters::Tolerant);

    // The statement run would run (nothing for an empty text), for running it elsewhere: on
    // a connection of its own, off the window's thread. A knowledge base without the folded
    // index (opened read-only before its upgrade) gets the scan.
    static std::optional<SqlText> prepare(Database &db, const QString &text, int column,
                                          std::optional<qint64> scopeBranch, QString *par, Plan plan, Letters letters);
    // Fills the query with hits found elsewhere by sql, as run would have.
    static void showKeys(Query &query, const SqlText &sql, const QVector<qint64> &keys);
    static bool hasFoldedIndex(Database &db);

    // A clear Persian message when the engine refused the search text as too large or too
    // complex; empty for any other error.
    static QString refusalMessage(const QString &engineText);

    // The statement that selects the keys of the hits; scope is the list of branches (none:
    // all subjects).
    // scopeByLookup: the index's candidates are kept to the scope by looking up each one's
    // branch, instead of reading the scope's question keys (far cheaper for a few candidates in a
    // large scope, far dearer for many).
    static SqlText statement(const SearchExpression &expression, SearchColumns columns,
                             const std::optional<QVector<qint64>> &scope, Plan plan = Plan::Indexed,
                             bool scopeByLookup = false);

    // The number of candidates the index offers up to which prepare has a scoped search look up
    // each candidate's branch (counted up to one more, before the search).
    static int scopeLookupLimit();
    static void setScopeLookupLimit(int candidates);

    // What the indexed statement reads of Main: for each column it checks, the full-text table
    // whose rows for match are read and checked. Empty when the index answers every Or group
    // alone or cannot narrow some group (then the statement is the scan).
    struct CheckedPart
    {
        QString column;
        QString table;
        QString match;
    };
    static QVector<CheckedPart> checkedParts(const SearchExpression &expression, SearchColumns columns);

    // The full-text query over one trigram index table that finds at least every row the
    // expression's condition finds on that column; empty when some Or group has no term the
    // index can narrow. *exact tells whether it finds exactly those rows.
    static QString indexQuery(const SearchExpression &expression, bool *exact);
};
