#pragma once
#include "tools/admincommands.h"

// qakb-admin document KEY -o FILE [--dir DIR]: the question document of the question whose key
// is KEY, written as RTF exactly as the question view's save command writes it.
// dir is the folder of the knowledge base (the tool has taken --dir already); args come
// without the word "document". Returns 0 done, 1 failed, 2 bad arguments.
int runDocumentCommand(const QStringList &args, const QString &dir, AdminIo &io);
