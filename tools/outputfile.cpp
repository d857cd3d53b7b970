/*
 * Bytes pass from write() into a memory buffer, and flush() empties that to a descriptor open on a
 * temporary name in the work folder. commit() must come last: it flushes, syncs, closes and only
 * then moves the temporary file to the target. Without it the destructor closes the descriptor and
 * nothing is moved. Errors name the target, not the temporary path.
 */
#include "tools/outputfile.h"
#include "tools/commandline.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr qsizetype kBufferSize = 1 << 20;

StoreError writeError(const QString &path, int error)
{
    return StoreError(Tool::tr("cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))),
                      isDiskFullErrno(error) ? StoreError::Kind::DiskFull : StoreError::Kind::Other);
}
}

OutputFile::OutputFile(const QString &target, bool forOwnerOnly) : m_target(target)
{
    m_work = std::make_unique<WorkFolder>(QFileInfo(target).absolutePath());
    m_temp = m_work->filePath(QFileInfo(target).fileName());
    // O_EXCL makes an existing file of that name an error instead of writing into it; the umask
    // still narrows 0666.
    m_fd = ::open(QFile::encodeName(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  forOwnerOnly ? 0600 : 0666);
    if (m_fd < 0)
        throw writeError(target, errno);
    m_buffer.reserve(kBufferSize);
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OutputFile::write(const QByteArray &bytes)
{
    m_buffer += bytes;
    // The size is checked after the append, so the buffer can pass 1 MiB by the last piece.
    if (m_buffer.size() >= kBufferSize)
        flush();
}

void OutputFile::flush()
{
    const char *p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so ENOSPC stands in for it; a short write just advances p
        // and goes round again.
        if (n <= 0)
            throw writeError(m_target, n < 0 ? errno : ENOSPC);
        p += n;
        left -= n;
    }
    m_buffer.clear();
}

void OutputFile::commit()
{
    flush();
    // The sync comes before the move, else a crash could leave the target's name on incomplete
    // data.
    if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
        const int error = errno;
        m_fd = -1;
        throw writeError(m_target, error);
    }
    m_fd = -1;
    moveIntoPlace(m_temp, m_target, true);
}
