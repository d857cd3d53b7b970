/*
 * Runs one command of the command-line tool and answers with its exit status. runAdminCommand
 * takes the --dir options out of the arguments, lets the search settle the folder, then finds the
 * command word and passes the other arguments to the function from its table or to the user, init
 * and where branches. Results go to io.out; problems and progress go to io.err. The user commands
 * check their words and options before they open the database, and hand the work to
 * runServerUserCommand when the knowledge base is on a server. An AppError thrown while user or
 * init works ends in reportFailure and status 1.
 */
#include "tools/admincommands.h"
#include "tools/commandline.h"
#include "tools/recovercommand.h"
#include "tools/serverusers.h"
#include "core/appfolders.h"
#include "core/deploymentsettings.h"
#include "core/version.h"
#include "store/database.h"
#include "core/errors.h"
#include "core/passworddigest.h"
#include "tools/exchange.h"
#include "tools/searchcommand.h"
#include "store/storeerror.h"
#include "tools/documentcommand.h"
#include "tools/backupcommand.h"
#include "tools/checkcommand.h"
#include "tools/servercommands.h"
#include "store/backup.h"
#include "store/workfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

// The text passes through Tool::tr at each call, so it follows the translation installed at that
// moment. It is kept by hand beside the command table in runAdminCommand: a new command needs an
// entry in both.
QString toolUsage()
{
    return Tool::tr(
        "usage: qakb-admin COMMAND [--dir DIR]\n"
        "  init [--sample]                 create a new knowledge base (with sample content)\n"
        "  user add NAME [--password-stdin]\n"
        "  user passwd NAME [--password-stdin]\n"
        "  user remove NAME [--force]      --force: even the last account\n"
        "  user list [--json]\n"
        "  search EXPR [--in question|answer|both] [--branch SUBID] [--count] [--json]\n"
        "  export [-o FILE] [--with-accounts]   the knowledge base as JSON Lines\n"
        "  import FILE [--with-accounts]   into a knowledge base without branches and questions\n"
        "  document KEY -o FILE            the question document of question KEY as RTF (-o -: to standard output)\n"
        "  backup [-o FILE]                a copy of the knowledge base (default: in Database/Backups)\n"
        "  restore FILE                    put a copy back, keeping one of the current knowledge base\n"
        "  check [--repair] [--json]       look the knowledge base over; --repair mends what can be mended\n"
        "  migrate --to SERVER             copy the knowledge base into an empty PostgreSQL database\n"
        "  recover [N]                     on a server: list the deletes kept, or bring back delete N\n"
        "  publish --from SERVER|DIR --to DIR [--with-accounts]   the readers' knowledge base (Database/, Files/)\n"
        "  where                           the folder of the knowledge base the tool opens\n"
        "  --version, -V [--json]          the version, and the knowledge base the tool opens\n"
        "  --help, -h                      this text; COMMAND --help: the command's own\n"
        "DIR is the folder that holds Database/ and Files/. Without --dir: beside the program when\n"
        "Database/ is there, else $QAKB_DIR, else your own ~/.local/share/qakb, else one installed\n"
        "for every user (/usr/share/qakb, read-only). init without --dir makes ~/.local/share/qakb\n"
        "(beside the program when it is not installed). --json: one JSON document on standard output.\n"
        "Exit status: 0 done, 1 failed, 2 bad arguments.\n");
}

// With an empty problem the usage text stands alone, and the status is still 2: a call that names
// no command counts as bad arguments.
int usage(AdminIo &io, const QString &problem = QString())
{
    if (!problem.isEmpty())
        io.err << "qakb-admin: " << problem << "\n";
    io.err << toolUsage();
    io.err.flush();
    return 2;
}

// The daily hook is set after the open has succeeded, so a knowledge base that cannot be opened
// gets none. The hook's progress callback keeps a reference to io, which therefore has to outlive
// it.
Database &openDatabase(Database &db, const AppFolders &folders, AdminIo &io)
{
    openKnowledgeBase(db, folders.base(), io);
    Backup::installDailyHook(db, copyProgress(io));
    return db;
}

// Typed twice at a terminal; piped, the same two lines (or one with --password-stdin).
QString readNewPassword(AdminIo &io, bool fromStdin)
{
    // No prompt, and echo left on, since the line is meant to come from a pipe. It is taken once
    // and not compared with a second one.
    if (fromStdin)
        return io.readLine(QString(), true);
    const QString first = io.readLine(Tool::tr("Password: "), false);
    // A null string means there was no line, an empty one that the line was blank. When the first
    // line is missing the second is not asked for, and the null is passed on so that the one test
    // below covers both cases.
    const QString second = first.isNull() ? QString() : io.readLine(Tool::tr("Repeat password: "), false);
    if (second.isNull())
        throw AppError(Tool::tr("the password must be given twice, on two lines (or once with --password-stdin)"));
    if (first != second)
        throw AppError(Tool::tr("the two passwords differ"));
    return first;
}

// A null name counts all the accounts, while an empty name that is not null is looked up like any
// other. COUNT(*) gives one row even for an empty table, so next() is called without a test.
qint64 countUsers(Database &db, const QString &name)
{
    QSqlQuery q = name.isNull() ? db.exec(QStringLiteral("SELECT COUNT(*) FROM Users"))
                                : db.exec(QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserName = ?"), {name});
    q.next();
    const qint64 n = q.value(0).toLongLong();
    // A statement left open would keep the next BEGIN IMMEDIATE from waiting for the lock.
    q.finish();
    return n;
}

// Adds the account, or sets the password of the accounts of that name. The name is checked
// before the password is asked for, and again in the write transaction.
int setUserPassword(Database &db, const QString &name, bool add, bool passwordStdin, AdminIo &io)
{
    // Prints the reason and returns true when the count rules the action out: add with one account
    // of that name, or a password change with none. It runs a second time because another process
    // can add or remove the account while the password is being typed.
    const auto refused = [&](qint64 named) {
        if (add && named > 0)
            io.err << "qakb-admin: " << Tool::tr("the user %1 exists already").arg(name) << "\n";
        else if (!add && named == 0)
            io.err << "qakb-admin: " << Tool::tr("no user %1").arg(name) << "\n";
        else
            return false;
        return true;
    };
    if (refused(countUsers(db, name)))
        return 1;
    const QString password = readNewPassword(io, passwordStdin);
    // isEmpty holds for a null string too, so a missing line under --password-stdin ends here as
    // well.
    if (password.isEmpty()) {
        io.err << "qakb-admin: " << Tool::tr("the password is empty") << "\n";
        return 1;
    }
    // The old digest column is left empty: beside the salted hash it would give the password
    // away far faster.
    const QString hash = PasswordHash::make(password);
    // Begun after the password has been typed and hashed, so that no other writer waits on either.
    // The refusal just below returns before anything has been written.
    Transaction t(db);
    if (refused(countUsers(db, name)))
        return 1;
    if (add)
        db.exec(QStringLiteral("INSERT INTO Users (UserName, Password, PassHash) VALUES (?, '', ?)"), {name, hash});
    else
        db.exec(QStringLiteral("UPDATE Users SET PassHash = ?, Password = '' WHERE UserName = ?"), {hash, name});
    t.commit();
    // Said after the commit, so that a commit that throws leaves no message of success behind.
    io.out << (add ? Tool::tr("added %1") : Tool::tr("changed the password of %1")).arg(name) << "\n";
    return 0;
}

// Counting and deleting happen in one transaction, so the rule about the last account is judged on
// the same rows the DELETE then works on. Without it, two runs removing two different names could
// each still see the other's account.
int removeUser(Database &db, const QString &name, bool force, AdminIo &io)
{
    Transaction t(db);
    const qint64 named = countUsers(db, name);
    if (named == 0) {
        io.err << "qakb-admin: " << Tool::tr("no user %1").arg(name) << "\n";
        return 1;
    }
    // The total is compared with the rows of this name, not with 1, because the DELETE takes all
    // of them. With 2 accounts both named alike the removal is refused; with 3 accounts, 2 of them
    // named alike, it goes ahead.
    if (!force && countUsers(db, QString()) == named) {
        io.err << "qakb-admin: "
               << Tool::tr("%1 is the last account: without it no one can sign in to edit (--force removes it all "
                           "the same)")
                      .arg(name)
               << "\n";
        return 1;
    }
    db.exec(QStringLiteral("DELETE FROM Users WHERE UserName = ?"), {name});
    t.commit();
    io.out << Tool::tr("removed %1").arg(name) << "\n";
    return 0;
}

}

namespace {
// The program's sentence for each of these, said in the locale's language.
QString plainSentence(StoreError::Kind kind)
{
    // Holds the kinds that reportFailure counts as plain. A kind added there without a case here
    // falls back to the sentence StoreError has for it.
    switch (kind) {
    case StoreError::Kind::DiskFull:
        return Tool::tr("The disk is full and the change was not saved. Free some space on the disk and try again.");
    case StoreError::Kind::ReadOnly:
        return Tool::tr("The knowledge base is read-only and cannot be changed. To edit it, open it in a folder "
                        "that can be written.");
    case StoreError::Kind::Busy:
        return Tool::tr("Another program is writing to the knowledge base and the change was not saved. Try again "
                        "in a moment.");
    case StoreError::Kind::ServerUnreachable:
        return Tool::tr("The knowledge base server cannot be reached and nothing was done. Check that the server "
                        "and the network are up, and try again in a moment.");
    default: return StoreError::sentence(kind);
    }
}
}

// Gives a StoreError of four kinds a sentence of its own, with the error's text in brackets after
// it; any other error is printed as its text alone. Returns 1 in every case, so callers can return
// the result directly.
int reportFailure(AdminIo &io, const AppError &error)
{
    // The reader has closed the pipe: nothing to tell, the exit status says it.
    if (io.outClosed && io.outClosed())
        return 1;
    // The cast works on a pointer, so an AppError of another type gives null instead of throwing.
    // plain is false then, and store is not looked into further down.
    const auto *store = dynamic_cast<const StoreError *>(&error);
    const bool plain = store
        && (store->kind() == StoreError::Kind::ReadOnly || store->kind() == StoreError::Kind::DiskFull
            || store->kind() == StoreError::Kind::Busy || store->kind() == StoreError::Kind::ServerUnreachable);
    if (plain)
        io.err << "qakb-admin: " << plainSentence(store->kind()) << " (" << error.text() << ")\n";
    else
        io.err << "qakb-admin: " << error.text() << "\n";
    io.err.flush();
    return 1;
}

// Unlike usage() above, this takes the usage text from the caller, so a command can show its own,
// and it prints the problem without testing whether there is one.
int usageError(AdminIo &io, const QString &problem, const QString &usageText)
{
    io.err << "qakb-admin: " << problem << "\n" << usageText;
    io.err.flush();
    return 2;
}

// True means the argument was a --dir option, even when its folder is missing; the caller has to
// look at problem to tell the two apart. For "--dir kb" at index 0, i ends at 1, on the folder;
// for "--dir=kb" it stays at 0.
bool takeDirOption(const QStringList &args, int &i, QString &dir, QString *problem)
{
    if (args[i] == QLatin1String("--dir")) {
        if (i + 1 >= args.size()) {
            *problem = Tool::tr("--dir needs a folder");
            return true;
        }
        // The next word is taken as it stands, even one that begins with a dash: "--dir --json"
        // names a folder called --json.
        dir = args[++i];
        return true;
    }
    if (args[i].startsWith(QLatin1String("--dir="))) {
        // The prefix "--dir=" is six characters long. With nothing after it the folder becomes
        // empty and no problem is set.
        dir = args[i].mid(6);
        return true;
    }
    return false;
}

bool takeDirOptions(QStringList &args, QString &dir, QString *problem)
{
    for (int i = 0; i < args.size() && args[i] != QLatin1String("--");) {
        const int from = i;
        if (!takeDirOption(args, i, dir, problem)) {
            ++i;
            continue;
        }
        if (!problem->isEmpty())
            return false;
        // Removes the option and, when it was a word of its own, the folder. In {backup, --dir,
        // kb, -o, x} from is 1 and i is 2, so two entries go; i then returns to 1, where -o now
        // stands, and no argument is skipped.
        args.erase(args.begin() + from, args.begin() + i + 1);
        i = from;
    }
    return true;
}

// connect can run twice, so it must be able to start over after a failed attempt. An error from
// the second run is not caught here: a wrong password ends the command instead of leading to
// another question.
void withServerPassword(AdminIo &io, const std::function<void(const QString &password)> &connect)
{
    try {
        connect(QString());
    } catch (const StoreError &e) {
        // Both bare throws pass on the error that was caught, with its type and kind: one for
        // errors a password would not cure, the other when no password was given.
        if (e.kind() != StoreError::Kind::PasswordNeeded)
            throw;
        // Asked once, without echo at a terminal; kept in memory only.
        const QString password = io.readLine(Tool::tr("Password for the server: "), false);
        if (password.isEmpty())
            throw;
        connect(password);
    }
}

void openKnowledgeBase(Database &db, const QString &dir, AdminIo &io)
{
    // Its files belong to the package that installed them, whoever runs the tool.
    if (AppFolders(dir).isInstalledForEveryone())
        db.setUnchanging(true);
    // The folder and the unchanging flag are set once, before open(). The lambda holds only what
    // has to be repeated with a password, which is empty on the first attempt.
    db.setDirectory(AppFolders(dir).databaseDir());
    withServerPassword(io, [&db](const QString &password) {
        db.setServerPassword(password);
        db.open();
    });
}

// Off a terminal a line is written when the tens digit changes: of 7, 12, 15 and 23 the lines are
// 7, 12 and 23. The test for m_shown >= 0 lets the first call through, because -1 / 10 is 0 in C++
// and would otherwise count as the same tenth as 0 to 9.
void ProgressLine::show(int percent)
{
    percent = qBound(0, percent, 100);
    // On a terminal each percent; elsewhere a line at each tenth, not hundreds of lines.
    if (percent == m_shown || (!m_io.errIsTerminal && m_shown >= 0 && percent / 10 == m_shown / 10 && percent != 100))
        return;
    m_shown = percent;
    if (m_io.errIsTerminal) {
        // No newline here: the next output returns to the start of the line and writes over it.
        // m_open remembers that the line is still unfinished, so that finish() or abandon() can
        // close it.
        m_io.err << "\r" << m_label << ": " << percent << "%";
        m_open = true;
    } else {
        m_io.err << m_label << ": " << percent << "%\n";
    }
    m_io.err.flush();
}

// On a terminal the escape sequence clears the rest of the line, so a short stage name leaves no
// tail of a longer one. m_shown is not touched: a percentage shown before the step is not written
// again after it.
void ProgressLine::step(const QString &what)
{
    if (m_io.errIsTerminal) {
        m_io.err << "\r" << m_label << ": " << what << "\x1b[K";
        m_open = true;
    } else {
        m_io.err << m_label << ": " << what << "\n";
    }
    m_io.err.flush();
}

// On a terminal the text replaces the unfinished line; elsewhere it follows the lines already
// written. m_open is cleared so that the destructor's abandon() does not add an empty line.
void ProgressLine::finish(const QString &text)
{
    if (m_open)
        m_io.err << "\r\x1b[K";
    m_open = false;
    m_io.err << text << "\n";
    m_io.err.flush();
}

// May be called more than once, since the second call finds m_open false and only flushes. As the
// destructor calls it, an exception that unwinds a ProgressLine closes the line before the handler
// prints its error.
void ProgressLine::abandon()
{
    if (m_open)
        m_io.err << "\n";
    m_open = false;
    m_io.err.flush();
}

// The callback is handed on as a std::function, which may be copied; the shared pointer makes the
// copies work on one ProgressLine. The line is created at the first report, so a copy that reports
// nothing prints nothing. io is held by reference and must outlive the callback.
Backup::Progress copyProgress(AdminIo &io)
{
    auto line = std::make_shared<std::optional<ProgressLine>>();
    return [line, &io](qint64 done, qint64 total) {
        if (!*line)
            line->emplace(io, Tool::tr("copying the knowledge base"));
        (*line)->show(total > 0 ? int(done * 100 / total) : 100);
        // Resetting runs ProgressLine's destructor, which ends the line, and the next copy starts
        // with a fresh one. A total of 0 is shown as 100 and ends here at once, which also avoids
        // dividing by zero.
        if (done >= total)
            line->reset();
    };
}

namespace {
QString placeText(const AppFolders &folders)
{
    // There is no default case, so a compiler can warn when a new Place has no text. The empty
    // string below answers a value outside the enumeration.
    switch (folders.place()) {
    case AppFolders::Place::Given: return Tool::tr("the folder given");
    case AppFolders::Place::BesideProgram: return Tool::tr("beside the program");
    case AppFolders::Place::Environment: return Tool::tr("named by QAKB_DIR");
    case AppFolders::Place::UserData: return Tool::tr("your own data folder");
    case AppFolders::Place::System: return Tool::tr("installed for every user, read-only");
    }
    return QString();
}

// Names for scripts, the same in every language.
QString placeName(AppFolders::Place place)
{
    switch (place) {
    case AppFolders::Place::Given: return QStringLiteral("given");
    case AppFolders::Place::BesideProgram: return QStringLiteral("beside-program");
    case AppFolders::Place::Environment: return QStringLiteral("environment");
    case AppFolders::Place::UserData: return QStringLiteral("user-data");
    case AppFolders::Place::System: return QStringLiteral("system");
    }
    return QString();
}

// Succeeds whether or not a knowledge base is there; in JSON "found" tells the difference.
// qVersion() and sqlite3_libversion() are asked at run time, so they name the libraries in use and
// not the headers the tool was built with.
int printVersion(const AppFolders &folders, bool json, AdminIo &io)
{
    const QString base = QDir::toNativeSeparators(folders.base());
    if (json) {
        const QJsonObject knowledgeBase{{QStringLiteral("folder"), base},
                                        {QStringLiteral("found"), folders.holdsKnowledgeBase()},
                                        {QStringLiteral("place"), placeName(folders.place())}};
        printJson(io,
                  QJsonObject{{QStringLiteral("program"), QStringLiteral("qakb-admin")},
                              {QStringLiteral("version"), Version::text()},
                              {QStringLiteral("qt"), QString::fromLatin1(qVersion())},
                              {QStringLiteral("sqlite"), QString::fromLatin1(sqlite3_libversion())},
                              {QStringLiteral("knowledgeBase"), knowledgeBase}});
        return 0;
    }
    io.out << "qakb-admin " << Version::text() << " (Qt " << qVersion() << ", SQLite " << sqlite3_libversion() << ")\n";
    if (folders.holdsKnowledgeBase())
        io.out << Tool::tr("knowledge base: %1 (%2)").arg(base, placeText(folders)) << "\n";
    else
        io.out << Tool::tr("knowledge base: none found; \"qakb-admin init\" makes one in %1").arg(base) << "\n";
    return 0;
}

// Standard output carries nothing but the path, so that a script can take it whole. A missing
// knowledge base is told on standard error, with status 1.
int printWhere(const AppFolders &folders, AdminIo &io)
{
    if (!folders.holdsKnowledgeBase()) {
        io.err << "qakb-admin: "
               << Tool::tr("there is no knowledge base in %1 (\"qakb-admin init\" makes one there)")
                      .arg(QDir::toNativeSeparators(folders.base()))
               << "\n";
        return 1;
    }
    io.out << QDir::toNativeSeparators(folders.base()) << "\n";
    return 0;
}

QString userUsage()
{
    return Tool::tr(
        "usage: qakb-admin user add NAME [--password-stdin] [--dir DIR]\n"
        "       qakb-admin user passwd NAME [--password-stdin] [--dir DIR]\n"
        "       qakb-admin user remove NAME [--force] [--dir DIR]\n"
        "       qakb-admin user list [--json] [--dir DIR]\n"
        "  add and passwd read the password twice at a terminal (without echo) or from two\n"
        "  lines of standard input, once with --password-stdin, never from an argument.\n"
        "  remove keeps the last account unless --force is given. list: key, a tab, name;\n"
        "  --json: {\"users\": [{\"id\": KEY, \"name\": NAME}, ...]}. On a server the users are its\n"
        "  login roles in qakb_editor: list gives their names, --json {\"users\": [{\"name\": NAME}, ...]}.\n");
}

int runUserCommand(const QStringList &args, const AppFolders &folders, AdminIo &io)
{
    CommandLine line(io, userUsage());
    line.option({QStringLiteral("password-stdin")}).option({QStringLiteral("force")}).option({QStringLiteral("json")});
    // A value here is an exit status: the parser has dealt with the arguments itself, and the
    // command stops.
    if (const auto ended = line.parse(args))
        return *ended;
    QStringList words = line.words();
    if (words.isEmpty())
        return line.mistake(Tool::tr("user needs add, passwd, remove or list"));
    const QString sub = words.takeFirst();
    const bool passwordStdin = line.isSet(QStringLiteral("password-stdin"));
    const bool force = line.isSet(QStringLiteral("force"));
    const bool json = line.isSet(QStringLiteral("json"));
    const bool list = sub == QLatin1String("list");
    if (!list && sub != QLatin1String("add") && sub != QLatin1String("passwd") && sub != QLatin1String("remove"))
        return line.mistake(Tool::tr("unknown command user %1").arg(sub));
    if (force && sub != QLatin1String("remove"))
        return line.mistake(Tool::tr("--force goes only with user remove"));
    if (json && !list)
        return line.mistake(Tool::tr("--json goes only with user list"));
    if (passwordStdin && (list || sub == QLatin1String("remove")))
        return line.mistake(Tool::tr("user %1 reads no password").arg(sub));
    // The subcommand has been taken out of words already, so what remains are names. "user add"
    // leaves none and "user add a b" leaves two; both are refused, as is "user list a".
    if (list ? !words.isEmpty() : words.size() != 1)
        return line.mistake(list ? Tool::tr("user list takes no name") : Tool::tr("user %1 takes one name").arg(sub));
    try {
        // Declared inside the try block, so that an exception destroys the database object before
        // reportFailure prints.
        Database db;
        if (list) {
            openDatabase(db, folders, io);
            // The last argument is the way to ask for a password; list needs none, so it is empty.
            if (db.isServer())
                return runServerUserCommand(db, sub, words, {passwordStdin, force, json}, io, {});
            QSqlQuery q = db.exec(QStringLiteral("SELECT UserID, UserName FROM Users ORDER BY UserID"));
            QJsonArray users;
            // Plain output is written row by row, while JSON rows are gathered first because the
            // document is printed in one piece. Without accounts that document holds an empty
            // array.
            while (q.next()) {
                if (json)
                    users.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                                             {QStringLiteral("name"), q.value(1).toString()}});
                else
                    io.out << q.value(0).toLongLong() << '\t' << q.value(1).toString() << "\n";
            }
            if (json)
                printJson(io, QJsonObject{{QStringLiteral("users"), users}});
            return 0;
        }
        const QString name = words.first();
        // A quoted empty argument passes the count of words above, so it has to be caught by
        // itself, before the database is opened.
        if (name.isEmpty())
            return line.mistake(Tool::tr("the user name is empty"));
        openDatabase(db, folders, io);
        // readNewPassword is passed as a function, so the question is put only if the server's
        // command calls it.
        if (db.isServer())
            return runServerUserCommand(db, sub, words, {passwordStdin, force, json}, io,
                                        [&] { return readNewPassword(io, passwordStdin); });
        if (sub == QLatin1String("remove"))
            return removeUser(db, name, force, io);
        // Refused before any password is asked for.
        if (db.isReadOnly())
            throw StoreError(
                Tool::tr("the knowledge base %1 is read-only (the file or its folder cannot be written); nothing was "
                         "changed")
                    .arg(QDir::toNativeSeparators(db.filePath())),
                StoreError::Kind::ReadOnly);
        return setUserPassword(db, name, sub == QLatin1String("add"), passwordStdin, io);
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}

QString initUsage()
{
    return Tool::tr("usage: qakb-admin init [--sample] [--dir DIR]\n"
                    "  makes a new knowledge base (Database/, Files/, qakb.ini) in DIR; --sample adds a\n"
                    "  small sample knowledge base. Without --dir: where a new one belongs (qakb-admin --help).\n");
}

QString whereUsage()
{
    return Tool::tr("usage: qakb-admin where [--dir DIR]\n"
                    "  prints the folder of the knowledge base the tool opens; exit 1 when there is none.\n");
}
}

// Indented JSON from Qt ends with a newline of its own, so none is added.
void printJson(AdminIo &io, const QJsonObject &document)
{
    io.out << QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    io.out.flush();
}

int runAdminCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    KnowledgeBaseSearch search;
    search.programDir = programDir;
    return runAdminCommand(args, search, io);
}

int runAdminCommand(const QStringList &argsIn, const KnowledgeBaseSearch &searchIn, AdminIo &io)
{
    QStringList args = argsIn;
    // A copy, because a --dir option writes its folder into search.given. That has to happen
    // before find() is asked for the folder.
    KnowledgeBaseSearch search = searchIn;
    QString problem;
    if (!takeDirOptions(args, search.given, &problem))
        return usage(io, problem);
    const AppFolders folders = search.find();
    const QString dir = folders.base();
    // The command is the first word that is not an option; what stands around it is its own.
    qsizetype at = 0;
    // For {--json, search, x} the loop stops at 1, so search is the command and {--json, x} is
    // passed on. An option whose value is a separate word must follow the command: in {-o, f,
    // export} the word f would be taken for it.
    while (at < args.size() && args[at] != QLatin1String("--") && args[at].startsWith(QLatin1Char('-')))
        ++at;
    if (at == args.size() || args[at] == QLatin1String("--")) {
        CommandLine line(io, toolUsage());
        line.option({QStringLiteral("V"), QStringLiteral("version")}).option({QStringLiteral("json")});
        if (const auto ended = line.parse(args))
            return *ended;
        if (!line.words().isEmpty())
            return usage(io, Tool::tr("unknown command %1").arg(line.words().first()));
        if (line.isSet(QStringLiteral("version")))
            return printVersion(folders, line.isSet(QStringLiteral("json")), io);
        if (line.isSet(QStringLiteral("json")))
            return usage(io, Tool::tr("--json goes with --version, search, user list and check"));
        return usage(io);
    }
    const QString command = args[at];
    QStringList rest = args;
    rest.removeAt(at);
    using Command = int (*)(const QStringList &, const QString &, AdminIo &);
    // The commands that need no more than the folder's path share one signature and are found by
    // name. user and where need the AppFolders itself and init needs the search, so they are
    // handled below.
    const QHash<QString, Command> commands{
        {QStringLiteral("search"), runSearchCommand},   {QStringLiteral("document"), runDocumentCommand},
        {QStringLiteral("export"), runExportCommand},   {QStringLiteral("import"), runImportCommand},
        {QStringLiteral("backup"), runBackupCommand},   {QStringLiteral("restore"), runRestoreCommand},
        {QStringLiteral("migrate"), runMigrateCommand}, {QStringLiteral("publish"), runPublishCommand},
        {QStringLiteral("check"), runCheckCommand},     {QStringLiteral("recover"), runRecoverCommand},
    };
    // value() returns a null pointer for a name that is not in the table, which lets the code go
    // on to the other commands.
    if (const Command run = commands.value(command))
        return run(rest, dir, io);
    if (command == QLatin1String("user"))
        return runUserCommand(rest, folders, io);
    if (command == QLatin1String("init")) {
        CommandLine line(io, initUsage());
        line.option({QStringLiteral("sample")});
        if (const auto ended = line.parse(rest))
            return *ended;
        if (!line.words().isEmpty())
            return line.mistake(Tool::tr("init takes only --sample"));
        try {
            const bool sample = line.isSet(QStringLiteral("sample"));
            // Asks where a new knowledge base belongs, which need not be the folder that find()
            // settled on above.
            const AppFolders made = search.newKnowledgeBase();
            // A folder whose qakb.ini names a server keeps its knowledge base there.
            if (!DeploymentSettings::load(made.deploymentSettings()).server.trimmed().isEmpty())
                throw AppError(Tool::tr("the qakb.ini of %1 names a server ([Database] Server): its knowledge "
                                        "base is made there with qakb-admin migrate --to SERVER; nothing was "
                                        "created")
                                   .arg(QDir::toNativeSeparators(made.base())));
            createKnowledgeBase(made.base(), sample);
            io.out << (sample ? Tool::tr("created %1 with sample content") : Tool::tr("created %1"))
                          .arg(QDir::toNativeSeparators(made.databaseFile()))
                   << "\n";
            return 0;
        } catch (const AppError &e) {
            return reportFailure(io, e);
        }
    }
    if (command == QLatin1String("where")) {
        CommandLine line(io, whereUsage());
        if (const auto ended = line.parse(rest))
            return *ended;
        if (!line.words().isEmpty())
            return line.mistake(Tool::tr("where takes no arguments"));
        return printWhere(folders, io);
    }
    return usage(io, Tool::tr("unknown command %1").arg(command));
}
