#pragma once
#include "tools/admincommands.h"

#include <QStringList>
#include <QTextStream>

// One admin tool command run in this process on a knowledge base folder, with what it wrote.
struct AdminRun
{
    int status = 0;
    QString out;
    QString err;
};

inline AdminRun runAdmin(const QStringList &args, const QString &dir)
{
    AdminRun r;
    QTextStream out(&r.out), err(&r.err);
    AdminIo io{out, err, [](const QString &, bool) { return QString(); }};
    r.status = runAdminCommand(args + QStringList{QStringLiteral("--dir"), dir}, QString(), io);
    out.flush();
    err.flush();
    return r;
}
