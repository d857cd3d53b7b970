#pragma once
#include "tools/admincommands.h"

// qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--count] [--dir DIR]
// dir is the folder of the knowledge base (the tool has taken --dir already); args come
// without the word "search". Returns 0 done, 1 failed, 2 bad arguments.
int runSearchCommand(const QStringList &args, const QString &dir, AdminIo &io);
