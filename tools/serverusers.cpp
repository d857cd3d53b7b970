/*
 * Lists, adds, removes and re-passwords the PostgreSQL login roles that belong to the editor role.
 * Nothing is kept here: who is an editor is read from the server's role catalogue on each run.
 * Listing returns early; the other sub-commands pass a name check, then an existence or membership
 * check, and only then change a role. The order matters, since the name ends up in the text of
 * role statements.
 */
#include "tools/serverusers.h"
#include "tools/commandline.h"
#include "core/errors.h"
#include "store/database.h"
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {
// A role name the tool makes: letters, digits and "_", "." or "-", as a person's sign-in is
// written; quoted as an identifier all the same.
bool isRoleName(const QString &name)
{
    // One leading letter or underscore plus up to 62 more characters gives the limit of 63.
    // "anna.b-2" passes; "7anna" and an empty name do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,62}$"));
    return plain.match(name).hasMatch();
}

// The login roles that are members of qakb_editor, by name.
QStringList editors(Database &db)
{
    // Finds direct members only: a login role that belongs through another group is not listed,
    // and so cannot be changed or removed here.
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.rolname FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member "
                                         "JOIN pg_roles g ON g.oid = a.roleid WHERE g.rolname = ? AND m.rolcanlogin "
                                         "ORDER BY m.rolname"),
                          {QLatin1String(ServerDialect::kEditorRole)});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Looks at every role, including groups without login and roles outside the editors, since all
// share one namespace on the server.
bool roleExists(Database &db, const QString &name)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {name});
    return q.next();
}
}

int runServerUserCommand(Database &db, const QString &sub, const QStringList &rest, const ServerUserOptions &options,
                         AdminIo &io, const std::function<QString()> &readPassword)
{
    const bool passwordStdin = options.passwordStdin;
    const bool force = options.force;
    if (sub == QLatin1String("list")) {
        // A server's editors are its login roles: they have names but no keys of the knowledge base.
        QJsonArray users;
        for (const QString &name : editors(db)) {
            if (options.json)
                users.append(QJsonObject{{QStringLiteral("name"), name}});
            else
                io.out << name << "\n";
        }
        if (options.json)
            printJson(io, QJsonObject{{QStringLiteral("users"), users}});
        return 0;
    }
    // With no argument, value(0) yields an empty string, which the name check then refuses.
    const QString name = rest.value(0);
    if (!isRoleName(name)) {
        io.err << "qakb-admin: "
               << Tool::tr("\"%1\" is not a name for a server sign-in (letters, digits, \"_\", \".\" and \"-\", "
                           "at most 63, not beginning with a digit)")
                      .arg(name)
               << "\n";
        return 1;
    }
    // CREATE, ALTER and DROP ROLE take no bound parameters, so the name goes into the text.
    // Unquoted, "Anna" would fold to lower case and "a-b" would not parse.
    const QString role = ServerConnection::quotedIdentifier(db.handle(), name);
    const bool editor = editors(db).contains(name);
    if (sub == QLatin1String("add")) {
        if (roleExists(db, name)) {
            io.err << "qakb-admin: " << Tool::tr("the user %1 exists already (a role of the server)").arg(name) << "\n";
            return 1;
        }
    } else if (!editor) {
        // Only the program's editors: never another role of the server, a superuser say.
        io.err << "qakb-admin: "
               << Tool::tr("no user %1 (no login role in %2)").arg(name, QLatin1String(ServerDialect::kEditorRole))
               << "\n";
        return 1;
    }
    if (sub == QLatin1String("remove")) {
        if (passwordStdin)
            return usageError(io, Tool::tr("user remove reads no password"), QString());
        // The name is known to be an editor by now, so a count of 1 can only mean this one.
        if (!force && editors(db).size() == 1) {
            io.err << "qakb-admin: "
                   << Tool::tr("%1 is the last editor: without it no one can sign in to edit (--force removes it "
                               "all the same)")
                          .arg(name)
                   << "\n";
            return 1;
        }
        db.exec(QStringLiteral("DROP ROLE %1").arg(role));
        io.out << Tool::tr("removed %1").arg(name) << "\n";
        return 0;
    }
    // Asked for only after the checks above, so a refused name never costs the user a password.
    const QString password = readPassword();
    if (password.isEmpty()) {
        io.err << "qakb-admin: " << Tool::tr("the password is empty") << "\n";
        return 1;
    }
    const QString hash = ServerConnection::hashedPasswordLiteral(db.handle(), name, password);
    if (sub == QLatin1String("add")) {
        // The hash is inserted without quotes and must arrive as a complete literal. IN ROLE
        // grants membership in the same statement, so editors() finds the new role.
        db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
                    .arg(role, hash, QLatin1String(ServerDialect::kEditorRole)));
        io.out << Tool::tr("added %1 (a login role of the server in %2)")
                      .arg(name, QLatin1String(ServerDialect::kEditorRole))
               << "\n";
    } else {
        db.exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(role, hash));
        io.out << Tool::tr("changed the password of %1").arg(name) << "\n";
    }
    return 0;
}
