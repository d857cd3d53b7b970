#pragma once
#include "tools/admincommands.h"

//   qakb-admin check [--repair] [--dir DIR]
// Looks the SQLite knowledge base over: the file's integrity, the program's own schema objects
// and no others, every key and column as the program reads it, every question in a branch and
// no branch below itself, texts of well-formed UTF-8 without NUL, the word index in step with
// the texts. Prints every problem as one line with its key. --repair keeps a copy in
// Database/Backups first, then mends what can be mended (an older or tampered schema made anew
// around the rows, malformed bytes to U+FFFD, NUL characters left out, the word index rebuilt).
// Returns 0 when no problem is left, 1 otherwise, 2 for bad arguments.
int runCheckCommand(const QStringList &args, const QString &dir, AdminIo &io);
