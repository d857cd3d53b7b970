#pragma once
#include <QString>
#include <QVector>

class Database;

// The branch and every branch below it, depth first: each branch before its own sub-branches,
// siblings in the trees' order (Parent, ItemOrder, SubID). Reads Subject (on SQLite, only when a
// write came since the last read) and walks it in
// memory; a branch met a second time (a broken, cyclic link) is not walked again. Empty when
// the branch does not exist.
QVector<qint64> branchWithDescendants(Database &db, qint64 subId);

// Decimal identifiers joined by "," with no spaces, the form of the search window's Par.
QString branchListText(const QVector<qint64> &branches);
