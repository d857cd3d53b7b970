#pragma once
#include "store/workfolder.h"

#include <QByteArray>
#include <QString>
#include <memory>

// A file the tool writes (an export): made under a temporary name in a work folder beside its
// target and moved into place, over what was there, only when every byte is written and on
// the disk. A failed or interrupted run leaves the target as it was. Failures throw StoreError;
// a disk or quota without room, or a file that may grow no further, as DiskFull.
class OutputFile
{
public:
    // forOwnerOnly: mode 0600 from the moment the file is made (it holds accounts).
    OutputFile(const QString &target, bool forOwnerOnly);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(const QByteArray &bytes);
    void commit();

private:
    void flush();
    QString m_target;
    std::unique_ptr<WorkFolder> m_work;
    QString m_temp;
    int m_fd = -1;
    QByteArray m_buffer;
};
