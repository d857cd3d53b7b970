#pragma once
#include "tools/admincommands.h"

// qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--count] [--dir DIR]
// args come without the word "search". Returns 0 done, 1 failed, 2 bad arguments.
int runSearchCommand(const QStringList &args, const QString &programDir, AdminIo &io);
