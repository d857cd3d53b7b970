#pragma once
#include <QString>

class Database;

// The SQLite word index (the trigram tables QText and AText over the folded texts) looked at
// and rebuilt through FTS5's own commands, for qakb-admin check.
namespace WordIndexCheck {

// Empty when both tables hold exactly what the texts give; otherwise what is wrong. Runs in a
// write transaction that is rolled back (FTS5 checks through an insert).
QString problem(Database &db);

// Fills both tables anew from the texts, inside the caller's transaction, each merged into one
// segment.
void rebuild(Database &db);
void rebuildTable(Database &db, const QString &table);

}
