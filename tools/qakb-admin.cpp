#include "tools/admincommands.h"
#include "tools/commandline.h"
#include "core/appfolders.h"
#include "core/messagelanguage.h"
#include "core/quietmessages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIODevice>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
// Standard output written with write(2), so that a pipe whose reader has gone is told apart
// from a disk that is full.
class StandardOutput : public QIODevice
{
public:
    StandardOutput() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    bool readerGone() const { return m_readerGone; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(STDOUT_FILENO, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_readerGone = m_readerGone || (n < 0 && errno == EPIPE);
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    bool m_readerGone = false;
};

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
    // A closed pipe is a failed write (EPIPE) that ends the tool with status 1, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    installQuietMessageFilter();
    // Drawing the starting pictures needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installMessageTranslations(&app);
    QStringList args = app.arguments();
    args.removeFirst();
    StandardOutput standardOutput;
    QTextStream out(&standardOutput);
    QTextStream err(stderr);
    AdminIo io{out, err, readLineFromStdin, isatty(STDERR_FILENO) != 0, STDOUT_FILENO, [&standardOutput] {
                   return standardOutput.readerGone();
               }};
    // Without --dir: beside the program, QAKB_DIR, the user's data folder, the system's.
    int status = runAdminCommand(args, KnowledgeBaseSearch::forProgram(QCoreApplication::applicationDirPath()), io);
    // A full disk or a closed pipe behind standard output is a failure, not a short result; a
    // closed pipe needs no message (its reader has all it wanted).
    out.flush();
    if (standardOutput.readerGone()) {
        status = qMax(status, 1);
    } else if (out.status() != QTextStream::Ok) {
        err << "qakb-admin: " << Tool::tr("cannot write to standard output") << "\n";
        status = qMax(status, 1);
    }
    err.flush();
    return status;
}
