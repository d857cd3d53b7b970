#pragma once
#include <QtGlobal>

class Database;

// Removes what hangs below a branch that is about to be deleted: every branch below it, and
// the questions of the branch and of all those branches, which could not be reached from the
// tree any more. The branch's own record is left for the cursor that deletes it. Runs inside
// one transaction (the caller's, when there is one), so a failure leaves everything as it was.
void deleteBranchContents(Database &db, qint64 subId);
