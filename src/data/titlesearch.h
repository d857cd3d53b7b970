#pragma once
#include <QString>
#include <optional>

class Query;
class Table;

// The subject title search: the branches whose Title contains a text, as rows of SubID in a
// query that keeps its rows and position until the next search. The main window and the branch
// picker share one such query (DM's QryTreeSearch), so either one walks the other's hits.
//
// Tolerant, as the word search: the folded text is looked for in the folded titles, so a title
// is found however its letters were typed or stored. The text reaches the statement only as the
// bound pattern "%" + text + "%": "%" and "_" typed by the user stay wildcards.
namespace TitleSearch {

// The statement of a search on SQLite: the SubID of every title for which qakb_fold(Title) LIKE
// the bound pattern holds, in key order.
QString statementText();

// Replaces the hits with those of text and goes to the first one. Returns its SubID, or
// nothing when no title contains the text.
std::optional<qint64> search(Query &hits, const QString &text);

// Moves to the next (or previous) hit and returns its SubID. Nothing when there is no further
// hit in that direction, or before any search (the query is closed); the position stays.
std::optional<qint64> nextHit(Query &hits);
std::optional<qint64> priorHit(Query &hits);

// Makes the branch the current record of a Subject cursor; false (and no move) when it is gone.
bool selectBranch(Table &subjects, qint64 subId);

}
