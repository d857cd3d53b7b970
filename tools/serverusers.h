#pragma once
#include "tools/admincommands.h"

class Database;

// The user commands on a server knowledge base: its editors are the server's login roles in
// qakb_editor, and their passwords the server's own (sent to it already hashed).
//   qakb-admin user list | add NAME | passwd NAME | remove NAME [--force]
// db is open on the server; rest holds the sub-command's arguments. Returns 0, 1 or 2.
struct ServerUserOptions
{
    bool passwordStdin = false;
    bool force = false;
    bool json = false;  // user list: {"users": [{"name": NAME}, ...]}
};
int runServerUserCommand(Database &db, const QString &sub, const QStringList &rest, const ServerUserOptions &options,
                         AdminIo &io, const std::function<QString()> &readPassword);
