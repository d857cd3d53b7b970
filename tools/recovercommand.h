#pragma once
#include "tools/admincommands.h"

//   qakb-admin recover            lists the deletes the server keeps (one line each: its number,
//                                 when, who, what)
//   qakb-admin recover N          brings back every branch and question of delete N
// On a server knowledge base only, by its owner (the deleted rows are the owner's alone); a
// SQLite knowledge base keeps its deletes in its backups. Returns 0 done, 1 failed, 2 bad
// arguments.
int runRecoverCommand(const QStringList &args, const QString &dir, AdminIo &io);
