#include "tools/serverusers.h"
#include "core/errors.h"
#include "store/database.h"
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {
// A role name the tool makes: letters, digits and "_", "." or "-", as a person's sign-in is
// written; quoted as an identifier all the same.
bool isRoleName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,62}$"));
    return plain.match(name).hasMatch();
}

// The login roles that are members of qakb_editor, by name.
QStringList editors(Database &db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT m.rolname FROM pg_auth_members a JOIN pg_roles m ON m.oid = a.member "
                                         "JOIN pg_roles g ON g.oid = a.roleid WHERE g.rolname = ? AND m.rolcanlogin "
                                         "ORDER BY m.rolname"),
                          {QLatin1String(ServerDialect::kEditorRole)});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool roleExists(Database &db, const QString &name)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"), {name});
    return q.next();
}
}

int runServerUserCommand(Database &db, const QString &sub, const QStringList &rest, bool passwordStdin, bool force,
                         AdminIo &io, const std::function<QString()> &readPassword)
{
    if (sub == QLatin1String("list")) {
        for (const QString &name : editors(db))
            io.out << name << "\n";
        return 0;
    }
    const QString name = rest.value(0);
    if (!isRoleName(name)) {
        io.err << "qakb-admin: \"" << name
               << "\" is not a name for a server sign-in (letters, digits, \"_\", \".\" and \"-\", "
                  "at most 63, not beginning with a digit)\n";
        return 1;
    }
    const QString role = ServerConnection::quotedIdentifier(db.handle(), name);
    const bool editor = editors(db).contains(name);
    if (sub == QLatin1String("add")) {
        if (roleExists(db, name)) {
            io.err << "qakb-admin: the user " << name << " exists already (a role of the server)\n";
            return 1;
        }
    } else if (!editor) {
        // Only the program's editors: never another role of the server, a superuser say.
        io.err << "qakb-admin: no user " << name << " (no login role in " << ServerDialect::kEditorRole << ")\n";
        return 1;
    }
    if (sub == QLatin1String("remove")) {
        if (passwordStdin)
            return usageError(io, QStringLiteral("user remove reads no password"), "");
        if (!force && editors(db).size() == 1) {
            io.err << "qakb-admin: " << name << " is the last editor: without it no one can sign in to edit"
                   << " (--force removes it all the same)\n";
            return 1;
        }
        db.exec(QStringLiteral("DROP ROLE %1").arg(role));
        io.out << "removed " << name << "\n";
        return 0;
    }
    Q_UNUSED(force);
    const QString password = readPassword();
    if (password.isEmpty()) {
        io.err << "qakb-admin: the password is empty\n";
        return 1;
    }
    const QString hash = ServerConnection::hashedPasswordLiteral(db.handle(), name, password);
    if (sub == QLatin1String("add")) {
        db.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 IN ROLE %3")
                    .arg(role, hash, QLatin1String(ServerDialect::kEditorRole)));
        io.out << "added " << name << " (a login role of the server in " << ServerDialect::kEditorRole << ")\n";
    } else {
        db.exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(role, hash));
        io.out << "changed the password of " << name << "\n";
    }
    return 0;
}
