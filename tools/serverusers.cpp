#include "tools/serverusers.h"
#include "core/errors.h"
#include "store/database.h"
#include "store/serverdialect.h"
#include "store/storeerror.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {
PGconn *connectionOf(Database &db)
{
    const QVariant v = db.handle().driver()->handle();
    // Qt's driver hands out libpq's connection under libpq's own struct name.
    const bool libpq = v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0);
    PGconn *conn = libpq ? *static_cast<PGconn *const *>(v.data()) : nullptr;
    if (!conn)
        throw StoreError(QStringLiteral("no connection to the server"), StoreError::Kind::CannotOpen);
    return conn;
}

// A role name the tool makes: letters, digits and "_", "." or "-", as a person's sign-in is
// written; quoted as an identifier all the same.
bool isRoleName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]{0,62}$"));
    return plain.match(name).hasMatch();
}

QString identifier(PGconn *conn, const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    char *quoted = PQescapeIdentifier(conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        throw StoreError(QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed());
    const QString result = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return result;
}

// The password as the server keeps it (SCRAM-SHA-256 unless the server is set otherwise),
// made here, so that the password itself never reaches a statement or a log.
QString hashedLiteral(PGconn *conn, const QString &user, const QString &password)
{
    const QByteArray u = user.toUtf8();
    const QByteArray p = password.toUtf8();
    char *hash = PQencryptPasswordConn(conn, p.constData(), u.constData(), nullptr);
    if (!hash)
        throw StoreError(QStringLiteral("the password could not be hashed: %1")
                             .arg(QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed()));
    char *literal = PQescapeLiteral(conn, hash, strlen(hash));
    PQfreemem(hash);
    if (!literal)
        throw StoreError(QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed());
    const QString result = QString::fromUtf8(literal);
    PQfreemem(literal);
    return result;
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
    PGconn *conn = connectionOf(db);
    const QString role = identifier(conn, name);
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
    const QString hash = hashedLiteral(conn, name, password);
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
