#pragma once
#include <QString>
#include <functional>

class Database;

// Copies of the knowledge base kept in Database/Backups before anything that destroys or
// replaces data, so that nothing deleted is beyond recall. A copy is made with VACUUM INTO on
// a connection of its own: one consistent moment, readers and the caller's cursors go on.
// Copies hold every account: the folder (0700) and each copy (0600) are their owner's alone,
// and a copy is made under a temporary name and named only when whole.
// Every failure throws StoreError with a Persian text; the command that asked must then stop.
namespace Backup {

// [Backup] in qakb.ini beside the Database folder.
struct Settings
{
    int keep = 20;            // Keep: the newest copies kept (at least 1)
    int maxDiskPercent = 50;  // MaxDiskShare: percent of the free disk the copies may take (1-100)

    static Settings load(const QString &iniPath);
    static Settings forDatabase(const Database &db);
};

// done and total in bytes; called from the calling thread while a copy takes longer than a
// second (the program's progress dialog, the tool's progress lines). Every function that makes
// a copy takes the one its caller shows.
using Progress = std::function<void(qint64 done, qint64 total)>;

QString folder(const Database &db);
// True when the knowledge base cannot be written; such a knowledge base makes no copies.
bool isReadOnly(const Database &db);

// A copy named by date, time and command ("delete-branch", "import", ...), then the oldest
// copies beyond the settings removed. Returns the copy's path, or an empty text for a
// read-only knowledge base. The copy at spare is never removed to make room.
QString beforeCommand(Database &db, const QString &command, const QString &spare = QString(),
                      const Progress &progress = {});
// The first write of a day: a copy unless one of today exists already.
void daily(Database &db, const Progress &progress = {});
// Makes Database::begin call daily() before the first write transaction of each day.
void installDailyHook(Database &db, const Progress &progress = {});

// A copy at a path of the caller's choice, readable by its owner only; the file must not exist
// yet. Made under a temporary name beside it and given its name when whole.
void writeCopy(Database &db, const QString &path, const Progress &progress = {});

}
