#include "tools/admincommands.h"
#include "core/appfolders.h"
#include "core/quietmessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
QString readLineFromStdin(const QString &prompt, bool echo)
{
    const bool terminal = isatty(STDIN_FILENO);
    if (terminal && !prompt.isEmpty()) {
        fputs(prompt.toLocal8Bit().constData(), stderr);
        fflush(stderr);
    }
    termios saved{};
    const bool hide = terminal && !echo && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // One stream for the whole run: it reads ahead, so a second stream would find the second
    // line of a pipe already taken. A null text means the input has ended.
    static QTextStream in(stdin);
    const QString line = in.readLine();
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        fputs("\n", stderr);
    }
    return line;
}
}

int main(int argc, char *argv[])
{
    installQuietMessageFilter();
    // Drawing the starting pictures needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QTextStream out(stdout);
    QTextStream err(stderr);
    AdminIo io{out, err, readLineFromStdin, isatty(STDERR_FILENO) != 0, STDOUT_FILENO};
    // Without --dir: beside the program, QAKB_DIR, the user's data folder, the system's.
    int status = runAdminCommand(args, KnowledgeBaseSearch::forProgram(QCoreApplication::applicationDirPath()), io);
    // A full disk or a closed pipe behind standard output is a failure, not a short result.
    out.flush();
    if (out.status() != QTextStream::Ok || fflush(stdout) != 0 || ferror(stdout)) {
        err << "qakb-admin: cannot write to standard output\n";
        status = 1;
    }
    err.flush();
    return status;
}
