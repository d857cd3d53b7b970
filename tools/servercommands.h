#pragma once
#include "tools/admincommands.h"

#include <functional>

class Database;

// done of total records, from the calling thread.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

// Copies the knowledge base source (an open SQLite one) into an empty server database: the
// schema, every record with its key, the accounts with their stored hashes, then the search
// indexes, all in one transaction, so that a failed copy leaves the server as empty as it
// was and can be run again. Throws StoreError.
void migrateToServer(Database &source, const QString &server, const QString &password, const CopyProgress &progress);

// Writes what readers receive into dir: Database/qakb.sqlite, one consistent moment of source
// (a server or a SQLite knowledge base, which keeps working meanwhile), and a copy of the
// folder filesFrom as Files/. A knowledge base published there before is replaced whole.
// The rows come into the program's own schema, checked (a SQLite source's own triggers and
// views never come along); the accounts only withAccounts (a copy for editors, then 0600).
// Everything is made in a work folder beside the target and moved in when whole.
void publishKnowledgeBase(Database &source, const QString &dir, const QString &filesFrom, const CopyProgress &progress,
                          bool withAccounts = false);

//   qakb-admin migrate --to SERVER [--dir DIR]
//   qakb-admin publish --from SERVER|DIR --to DIR [--with-accounts] [--dir DIR]
// args come without the command word. Returns 0 done, 1 failed, 2 bad arguments.
int runMigrateCommand(const QStringList &args, const QString &programDir, AdminIo &io);
int runPublishCommand(const QStringList &args, const QString &programDir, AdminIo &io);
