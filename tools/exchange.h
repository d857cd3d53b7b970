#pragma once
#include "tools/admincommands.h"

// The knowledge base as JSON Lines, one record a line, UTF-8: a header line, the tbPic record,
// the branches, the questions and, on request, the accounts, each in key order with every
// column ("table" names the table; BLOB columns are base64, empty values null).
//   qakb-admin export [-o FILE] [--with-accounts] [--dir DIR]
//   qakb-admin import FILE [--dir DIR]
// Import needs a knowledge base without branches and questions; it keeps every key, runs in
// one transaction and names the line of the first bad record, importing nothing then.
// dir is the folder of the knowledge base (the tool has taken --dir already); args come
// without the command word. Returns 0 done, 1 failed, 2 bad arguments.
int runExportCommand(const QStringList &args, const QString &dir, AdminIo &io);
int runImportCommand(const QStringList &args, const QString &dir, AdminIo &io);
