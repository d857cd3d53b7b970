#pragma once
#include "tools/admincommands.h"

//   qakb-admin backup [-o FILE] [--dir DIR]   a copy in Database/Backups, or at FILE
//   qakb-admin restore FILE [--dir DIR]       puts a copy back, keeping one of the current state
// dir is the folder of the knowledge base (the tool has taken --dir already); args come
// without the command word. Returns 0 done, 1 failed, 2 bad arguments.
int runBackupCommand(const QStringList &args, const QString &dir, AdminIo &io);
int runRestoreCommand(const QStringList &args, const QString &dir, AdminIo &io);
