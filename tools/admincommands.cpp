#include "tools/admincommands.h"
#include "core/appfolders.h"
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
#include <QSaveFile>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {

const char *const kUsage =
    "usage: qakb-admin COMMAND [--dir DIR]\n"
    "  init [--sample]                 create a new knowledge base (with sample content)\n"
    "  user add NAME [--password-stdin]\n"
    "  user passwd NAME [--password-stdin]\n"
    "  user remove NAME [--force]      --force: even the last account\n"
    "  user list\n"
    "  search EXPR [--in question|answer|both] [--branch SUBID] [--count]\n"
    "  export [-o FILE] [--with-accounts]   the knowledge base as JSON Lines\n"
    "  import FILE [--with-accounts]   into a knowledge base without branches and questions\n"
    "  document KEY -o FILE            the question document of question KEY as RTF\n"
    "  backup [-o FILE]                a copy of the knowledge base (default: in Database/Backups)\n"
    "  restore FILE                    put a copy back, keeping one of the current knowledge base\n"
    "  check [--repair]                look the knowledge base over; --repair mends what can be mended\n"
    "  migrate --to SERVER             copy the knowledge base into an empty PostgreSQL database\n"
    "  publish --from SERVER|DIR --to DIR [--with-accounts]   the readers' knowledge base (Database/, Files/)\n"
    "  where                           the folder of the knowledge base the tool opens\n"
    "  --version, -V                   the version, and the knowledge base the tool opens\n"
    "DIR is the folder that holds Database/ and Files/. Without --dir: beside the program when\n"
    "Database/ is there, else $QAKB_DIR, else your own ~/.local/share/qakb, else one installed\n"
    "for every user (/usr/share/qakb, read-only). init without --dir makes ~/.local/share/qakb\n"
    "(beside the program when it is not installed).\n";

int usage(AdminIo &io, const QString &problem = QString())
{
    if (!problem.isEmpty())
        io.err << "qakb-admin: " << problem << "\n";
    io.err << kUsage;
    io.err.flush();
    return 2;
}

Database &openDatabase(Database &db, const AppFolders &folders, AdminIo &io)
{
    openKnowledgeBase(db, folders.base(), io);
    Backup::installDailyHook(db, copyProgress(io));
    return db;
}

// Typed twice at a terminal; piped, the same two lines (or one with --password-stdin).
QString readNewPassword(AdminIo &io, bool fromStdin)
{
    if (fromStdin)
        return io.readLine(QString(), true);
    const QString first = io.readLine(QStringLiteral("Password: "), false);
    const QString second = first.isNull() ? QString() : io.readLine(QStringLiteral("Repeat password: "), false);
    if (second.isNull())
        throw AppError(
            QStringLiteral("the password must be given twice, on two lines (or once with --password-stdin)"));
    if (first != second)
        throw AppError(QStringLiteral("the two passwords differ"));
    return first;
}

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
    const auto refused = [&](qint64 named) {
        if (add && named > 0)
            io.err << "qakb-admin: the user " << name << " exists already\n";
        else if (!add && named == 0)
            io.err << "qakb-admin: no user " << name << "\n";
        else
            return false;
        return true;
    };
    if (refused(countUsers(db, name)))
        return 1;
    const QString password = readNewPassword(io, passwordStdin);
    if (password.isEmpty()) {
        io.err << "qakb-admin: the password is empty\n";
        return 1;
    }
    // The old digest column is left empty: beside the salted hash it would give the password
    // away far faster.
    const QString hash = PasswordHash::make(password);
    Transaction t(db);
    if (refused(countUsers(db, name)))
        return 1;
    if (add)
        db.exec(QStringLiteral("INSERT INTO Users (UserName, Password, PassHash) VALUES (?, '', ?)"), {name, hash});
    else
        db.exec(QStringLiteral("UPDATE Users SET PassHash = ?, Password = '' WHERE UserName = ?"), {hash, name});
    t.commit();
    io.out << (add ? "added " : "changed the password of ") << name << "\n";
    return 0;
}

int removeUser(Database &db, const QString &name, bool force, AdminIo &io)
{
    Transaction t(db);
    const qint64 named = countUsers(db, name);
    if (named == 0) {
        io.err << "qakb-admin: no user " << name << "\n";
        return 1;
    }
    if (!force && countUsers(db, QString()) == named) {
        io.err << "qakb-admin: " << name << " is the last account: without it no one can sign in to edit"
               << " (--force removes it all the same)\n";
        return 1;
    }
    db.exec(QStringLiteral("DELETE FROM Users WHERE UserName = ?"), {name});
    t.commit();
    io.out << "removed " << name << "\n";
    return 0;
}

}

int reportFailure(AdminIo &io, const AppError &error)
{
    const auto *store = dynamic_cast<const StoreError *>(&error);
    const bool plain = store
        && (store->kind() == StoreError::Kind::ReadOnly || store->kind() == StoreError::Kind::DiskFull
            || store->kind() == StoreError::Kind::Busy || store->kind() == StoreError::Kind::ServerUnreachable);
    if (plain)
        io.err << "qakb-admin: " << StoreError::sentence(store->kind()) << " (" << error.text() << ")\n";
    else
        io.err << "qakb-admin: " << error.text() << "\n";
    io.err.flush();
    return 1;
}

int usageError(AdminIo &io, const QString &problem, const char *usageText)
{
    io.err << "qakb-admin: " << problem << "\n" << QString::fromUtf8(usageText);
    io.err.flush();
    return 2;
}

bool takeDirOption(const QStringList &args, int &i, QString &dir, QString *problem)
{
    if (args[i] == QLatin1String("--dir")) {
        if (i + 1 >= args.size()) {
            *problem = QStringLiteral("--dir needs a folder");
            return true;
        }
        dir = args[++i];
        return true;
    }
    if (args[i].startsWith(QLatin1String("--dir="))) {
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
        args.erase(args.begin() + from, args.begin() + i + 1);
        i = from;
    }
    return true;
}

void withServerPassword(AdminIo &io, const std::function<void(const QString &password)> &connect)
{
    try {
        connect(QString());
    } catch (const StoreError &e) {
        if (e.kind() != StoreError::Kind::PasswordNeeded)
            throw;
        // Asked once, without echo at a terminal; kept in memory only.
        const QString password = io.readLine(QStringLiteral("Password for the server: "), false);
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
    db.setDirectory(AppFolders(dir).databaseDir());
    withServerPassword(io, [&db](const QString &password) {
        db.setServerPassword(password);
        db.open();
    });
}

void ProgressLine::show(int percent)
{
    percent = qBound(0, percent, 100);
    // On a terminal each percent; elsewhere a line at each tenth, not hundreds of lines.
    if (percent == m_shown || (!m_io.errIsTerminal && m_shown >= 0 && percent / 10 == m_shown / 10 && percent != 100))
        return;
    m_shown = percent;
    if (m_io.errIsTerminal) {
        m_io.err << "\r" << m_label << ": " << percent << "%";
        m_open = true;
    } else {
        m_io.err << m_label << ": " << percent << "%\n";
    }
    m_io.err.flush();
}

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

void ProgressLine::finish(const QString &text)
{
    if (m_open)
        m_io.err << "\r\x1b[K";
    m_open = false;
    m_io.err << text << "\n";
    m_io.err.flush();
}

void ProgressLine::abandon()
{
    if (m_open)
        m_io.err << "\n";
    m_open = false;
    m_io.err.flush();
}

Backup::Progress copyProgress(AdminIo &io)
{
    auto line = std::make_shared<std::optional<ProgressLine>>();
    return [line, &io](qint64 done, qint64 total) {
        if (!*line)
            line->emplace(io, QStringLiteral("copying the knowledge base"));
        (*line)->show(total > 0 ? int(done * 100 / total) : 100);
        if (done >= total)
            line->reset();
    };
}

namespace {
int printVersion(const AppFolders &folders, AdminIo &io)
{
    io.out << "qakb-admin " << Version::text() << " (Qt " << qVersion() << ", SQLite " << sqlite3_libversion() << ")\n";
    if (folders.holdsKnowledgeBase())
        io.out << "knowledge base: " << QDir::toNativeSeparators(folders.base()) << " (" << folders.placeText()
               << ")\n";
    else
        io.out << "knowledge base: none found; \"qakb-admin init\" makes one in "
               << QDir::toNativeSeparators(folders.base()) << "\n";
    return 0;
}

int printWhere(const AppFolders &folders, AdminIo &io)
{
    if (!folders.holdsKnowledgeBase()) {
        io.err << "qakb-admin: there is no knowledge base in " << QDir::toNativeSeparators(folders.base())
               << " (\"qakb-admin init\" makes one there)\n";
        return 1;
    }
    io.out << QDir::toNativeSeparators(folders.base()) << "\n";
    return 0;
}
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
    KnowledgeBaseSearch search = searchIn;
    QString problem;
    if (!takeDirOptions(args, search.given, &problem))
        return usage(io, problem);
    const AppFolders folders = search.find();
    const QString dir = folders.base();
    // Commands with options of their own parse the whole list themselves.
    using Command = int (*)(const QStringList &, const QString &, AdminIo &);
    const QHash<QString, Command> ownParsers{
        {QStringLiteral("search"), runSearchCommand},   {QStringLiteral("document"), runDocumentCommand},
        {QStringLiteral("export"), runExportCommand},   {QStringLiteral("import"), runImportCommand},
        {QStringLiteral("backup"), runBackupCommand},   {QStringLiteral("restore"), runRestoreCommand},
        {QStringLiteral("migrate"), runMigrateCommand}, {QStringLiteral("publish"), runPublishCommand},
        {QStringLiteral("check"), runCheckCommand},
    };
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--")))
            continue;
        if (const Command run = ownParsers.value(args[i])) {
            QStringList rest = args;
            rest.removeAt(i);
            return run(rest, dir, io);
        }
        break;
    }
    bool passwordStdin = false;
    bool sample = false;
    bool force = false;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--password-stdin")) {
            passwordStdin = true;
        } else if (a == QLatin1String("--sample")) {
            sample = true;
        } else if (a == QLatin1String("--force")) {
            force = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            io.out << kUsage;
            return 0;
        } else if (a == QLatin1String("-V") || a == QLatin1String("--version")) {
            return printVersion(folders, io);
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(io, QStringLiteral("unknown option %1").arg(a));
        } else {
            rest << a;
        }
    }
    if (rest.isEmpty())
        return usage(io);
    try {
        const QString command = rest.takeFirst();
        if (command == QLatin1String("init")) {
            if (!rest.isEmpty() || passwordStdin || force)
                return usage(io, QStringLiteral("init takes only --sample"));
            const AppFolders made = search.newKnowledgeBase();
            createKnowledgeBase(made.base(), sample);
            io.out << "created " << QDir::toNativeSeparators(made.databaseFile())
                   << (sample ? " with sample content" : "") << "\n";
            return 0;
        }
        if (command == QLatin1String("where")) {
            if (!rest.isEmpty() || passwordStdin || force || sample)
                return usage(io, QStringLiteral("where takes no arguments"));
            return printWhere(folders, io);
        }
        if (command == QLatin1String("user")) {
            if (sample || rest.isEmpty())
                return usage(io);
            const QString sub = rest.takeFirst();
            Database db;
            if (force && sub != QLatin1String("remove"))
                return usage(io, QStringLiteral("--force goes only with user remove"));
            if (sub == QLatin1String("list")) {
                if (!rest.isEmpty())
                    return usage(io);
                openDatabase(db, folders, io);
                QSqlQuery q = db.exec(QStringLiteral("SELECT UserID, UserName FROM Users ORDER BY UserID"));
                while (q.next())
                    io.out << q.value(0).toLongLong() << '\t' << q.value(1).toString() << "\n";
                return 0;
            }
            if ((sub != QLatin1String("add") && sub != QLatin1String("passwd") && sub != QLatin1String("remove"))
                || rest.size() != 1)
                return usage(io);
            const QString name = rest.first();
            if (name.isEmpty())
                return usage(io, QStringLiteral("the user name is empty"));
            if (sub == QLatin1String("remove")) {
                if (passwordStdin)
                    return usage(io, QStringLiteral("user remove reads no password"));
                openDatabase(db, folders, io);
                return removeUser(db, name, force, io);
            }
            openDatabase(db, folders, io);
            // Refused before any password is asked for.
            if (db.isReadOnly())
                throw StoreError(
                    QStringLiteral(
                        "the knowledge base %1 is read-only (the file or its folder cannot be written); nothing was changed")
                        .arg(QDir::toNativeSeparators(db.filePath())),
                    StoreError::Kind::ReadOnly);
            return setUserPassword(db, name, sub == QLatin1String("add"), passwordStdin, io);
        }
        return usage(io, QStringLiteral("unknown command %1").arg(command));
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
