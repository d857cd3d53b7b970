#pragma once
#include <QtGlobal>

class Database;

// The place of a branch among its siblings, kept in ItemOrder.

// Moves the branch one place up (step -1) or down (step +1) among the branches of the same
// parent, in the trees' order (ItemOrder, SubID), and numbers the siblings 1, 2, ... in one
// transaction. False, writing nothing, when the branch is already first or last or unknown.
bool moveBranchAmongSiblings(Database &db, qint64 subId, int step);

// The ItemOrder that puts a new branch after the last child of the parent (0: the top level).
int orderAfterLastSibling(Database &db, qint64 parent);

// What deleting a branch takes along: the branches below it and the questions of all of them.
struct BranchContents
{
    int branchesBelow = 0;
    int questions = 0;
};
BranchContents countBranchContents(Database &db, qint64 subId);
