#pragma once
#include <QString>

// Work written beside its target under a temporary name and moved into place only when whole,
// so that an interrupted command (a kill, a power cut) leaves nothing that looks finished. The
// folder (".qakb-work-XXXXXX", mode 0700) is locked while its run lives; a later run removes
// the folders that no living run holds.
class WorkFolder
{
public:
    // Makes and locks a work folder in dir (which must exist), after removing stale ones;
    // throws StoreError when it cannot.
    explicit WorkFolder(const QString &dir);
    // Removes the folder with whatever is still in it.
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // Removes the work folders in dir that no living run holds.
    static void removeStale(const QString &dir);

private:
    QString m_path;
    int m_lock = -1;
};

// Moves a finished file to target in one step, its bytes on the disk first. Without replace,
// an existing target is never overwritten: returns false when one exists. Throws StoreError
// (DiskFull where the disk ran out of room) when the move fails otherwise.
bool moveIntoPlace(const QString &file, const QString &target, bool replace);

// Makes a file or folder readable by its owner only (0600, 0700 for a folder); throws StoreError.
void makePrivate(const QString &path);

// The kind of failure an errno value of a file write is: DiskFull for a disk or quota that
// has run out of room, or a file that may grow no further.
bool isDiskFullErrno(int error);
