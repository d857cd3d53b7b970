#pragma once
#include <QStringList>
#include <QTextStream>
#include <functional>

// The command-line tool's commands, kept apart from main() so that tests can run them.
struct AdminIo
{
    QTextStream &out;
    QTextStream &err;
    // Reads one line of standard input; when echo is false and a terminal is attached, the
    // typed characters are not shown.
    std::function<QString(const QString &prompt, bool echo)> readLine;
};

// Returns the exit status: 0 done, 1 failed, 2 bad arguments.
int runAdminCommand(const QStringList &args, const QString &programDir, AdminIo &io);

// Creates Database/, Files/ and the settings file in dir. Throws AppError on failure.
void createKnowledgeBase(const QString &dir, bool withSample);
