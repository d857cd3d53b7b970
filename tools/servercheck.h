#pragma once
#include "tools/admincommands.h"

class Database;

// qakb-admin check on a server knowledge base: what the program relies on and the server does
// not enforce (every question's branch and every branch's parent exist, no branch below itself,
// one picture record, list titles of at most 500 characters), the search texts in step with
// Main, and the roles' rights. Only reads. repair: the search texts out of step are written
// anew (the rest is the editors' to mend, and is printed again). Returns 0 when nothing is
// (left) wrong, 1 otherwise.
int checkServer(Database &db, bool repair, AdminIo &io);
