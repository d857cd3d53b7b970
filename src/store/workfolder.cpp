#include "store/workfolder.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QLatin1String kWorkPrefix(".qakb-work-");
// A folder is made under this name, locked, and only then renamed to its working name, so
// that no other run ever sees a working folder before its lock is held.
const QLatin1String kNewPrefix(".qakb-new-");

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

StoreError fileError(const QString &what, const QString &path, int error)
{
    return StoreError(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), systemText(error)),
                      isDiskFullErrno(error) ? StoreError::Kind::DiskFull : StoreError::Kind::Other);
}

// A lock that lasts while this process holds the descriptor: a killed run's lock is gone.
int lockFolder(const QString &path, bool wait)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool syncPath(const QString &path, int flags)
{
    const int fd = ::open(encoded(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}
}

bool isDiskFullErrno(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

WorkFolder::WorkFolder(const QString &dir)
{
    removeStale(dir);
    QByteArray name = encoded(QDir(dir).filePath(kNewPrefix + QStringLiteral("XXXXXX")));
    if (!::mkdtemp(name.data()))
        throw fileError(QStringLiteral("Cannot make a work folder in"), dir, errno);
    const QString made = QFile::decodeName(name);
    m_lock = lockFolder(made, true);
    const QString working = QDir(dir).filePath(kWorkPrefix + made.right(6));
    if (m_lock < 0 || ::rename(name.constData(), encoded(working).constData()) != 0) {
        const int error = errno;
        if (m_lock >= 0)
            ::close(m_lock);
        QDir(made).removeRecursively();
        throw fileError(QStringLiteral("Cannot make a work folder in"), dir, error);
    }
    m_path = working;
}

WorkFolder::~WorkFolder()
{
    QDir(m_path).removeRecursively();
    ::close(m_lock);
}

QString WorkFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

void WorkFolder::removeStale(const QString &dir)
{
    const QFileInfoList found = QDir(dir).entryInfoList({kWorkPrefix + QLatin1Char('*'), kNewPrefix + QLatin1Char('*')},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : found) {
        // A folder still under its first name lives for a moment only, unless its run died then.
        if (f.fileName().startsWith(kNewPrefix) && f.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
            continue;
        const int fd = lockFolder(f.filePath(), false);
        if (fd < 0)
            continue;  // held by a run that is still working (or not ours to judge)
        QDir(f.filePath()).removeRecursively();
        ::close(fd);
    }
}

bool moveIntoPlace(const QString &file, const QString &target, bool replace)
{
    if (!syncPath(file, O_RDONLY))
        throw fileError(QStringLiteral("Cannot write"), file, errno);
    const QByteArray from = encoded(file), to = encoded(target);
    if (replace) {
        if (::rename(from.constData(), to.constData()) != 0)
            throw fileError(QStringLiteral("Cannot write"), target, errno);
    } else if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        // A file system without the flag: a hard link is made only where no file is.
        if (errno != EINVAL && errno != ENOSYS)
            throw fileError(QStringLiteral("Cannot write"), target, errno);
        if (::link(from.constData(), to.constData()) != 0) {
            if (errno == EEXIST)
                return false;
            throw fileError(QStringLiteral("Cannot write"), target, errno);
        }
        ::unlink(from.constData());
    }
    // The new name itself must survive a power cut.
    syncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

void makePrivate(const QString &path)
{
    const bool folder = QFileInfo(path).isDir();
    if (::chmod(encoded(path).constData(), folder ? S_IRWXU : (S_IRUSR | S_IWUSR)) != 0)
        throw fileError(QStringLiteral("Cannot make private"), path, errno);
}
