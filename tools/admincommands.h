#pragma once
// createKnowledgeBase, which "init" runs, is shared with the program's first start.
#include "data/newknowledgebase.h"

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
    // Progress goes over one line with carriage returns only on a terminal; elsewhere (a log,
    // a pipe) as plain lines.
    bool errIsTerminal = false;
    // The file descriptor behind out when it is the process's standard output, else -1.
    int outFileDescriptor = -1;
    // True once a write to standard output found the reading end of its pipe closed.
    std::function<bool()> outClosed = {};
};

class QJsonObject;
// Prints one JSON document on standard output (what --json asks for).
void printJson(AdminIo &io, const QJsonObject &document);

// Prints "qakb-admin: problem" and the usage text (UTF-8) on standard error; returns 2.
int usageError(AdminIo &io, const QString &problem, const QString &usageText);

class AppError;
// Prints why a command failed on standard error and returns 1. A read-only knowledge base, a
// full disk and another program's write lock are said in the program's one Persian sentence for
// each, with the engine's words after it.
int reportFailure(AdminIo &io, const AppError &error);

// Takes "--dir DIR" or "--dir=DIR" at args[i], moving i past the folder. Returns false when
// args[i] is another argument; problem is set when the folder is missing.
bool takeDirOption(const QStringList &args, int &i, QString &dir, QString *problem);
// Takes every "--dir" option out of args, up to a "--" that ends the options; the last one names
// the folder. False, with problem set, when one has no folder. The tool does this once, before
// a command sees its arguments: a command is handed the folder and never meets "--dir".
bool takeDirOptions(QStringList &args, QString &dir, QString *problem);

class Database;
// Opens the knowledge base that the folder dir holds (in its Database/ folder, or on the server
// its qakb.ini names, asking for the server's password as below); throws StoreError when there
// is none or it cannot be read.
void openKnowledgeBase(Database &db, const QString &dir, AdminIo &io);
// Runs connect with no password; when the server wants one that libpq's password file does not
// give, reads it from standard input (without echo at a terminal) and runs connect again with it.
void withServerPassword(AdminIo &io, const std::function<void(const QString &password)> &connect);

// How far a long command has come, on standard error.
class ProgressLine
{
public:
    ProgressLine(AdminIo &io, const QString &label) : m_io(io), m_label(label) {}
    ~ProgressLine() { abandon(); }
    void show(int percent);
    // A stage without a percentage ("building the word index").
    void step(const QString &what);
    // Ends the progress with a last line.
    void finish(const QString &text);
    // Ends an unfinished progress line so that an error message starts on a line of its own.
    void abandon();

private:
    AdminIo &m_io;
    QString m_label;
    int m_shown = -1;
    bool m_open = false;
};

// Progress lines on standard error for a copy of the knowledge base that takes longer than a
// second (Backup's copies), whichever command set it off.
std::function<void(qint64 done, qint64 total)> copyProgress(AdminIo &io);

struct KnowledgeBaseSearch;
// Returns the exit status: 0 done, 1 failed, 2 bad arguments. Without --dir the knowledge base is
// the one search finds; "init" makes a new one where search says a new one belongs.
int runAdminCommand(const QStringList &args, const KnowledgeBaseSearch &search, AdminIo &io);
// The same with programDir alone as the place to look (what tests and benchmarks run).
int runAdminCommand(const QStringList &args, const QString &programDir, AdminIo &io);
