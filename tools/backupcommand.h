#pragma once
#include "tools/admincommands.h"

//   qakb-admin backup [-o FILE] [--dir DIR]   a copy in Database/Backups, or at FILE
//   qakb-admin restore FILE [--dir DIR]       puts a copy back, keeping one of the current state
// args come without the command word. Returns 0 done, 1 failed, 2 bad arguments.
int runBackupCommand(const QStringList &args, const QString &programDir, AdminIo &io);
int runRestoreCommand(const QStringList &args, const QString &programDir, AdminIo &io);
