/*
 * Connects to a PostgreSQL server through Qt's QPSQL driver and calls libpq directly for what the
 * driver does not offer. The server setting is turned into connect options, checked for a
 * password, labelled with program and user, and given time limits before the driver sees it.
 * Quoting, password hashing and the cursor reader borrow libpq's connection from an already open
 * QSqlDatabase, so they share its session and transaction state. Failures are thrown as
 * StoreError, while a statement refused during a cursor read is reported through the return value
 * and its SQLSTATE.
 */
#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/serverlogin.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QVariant>
#include <QSqlError>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>
#include <QRegularExpression>
#include <QSqlQuery>

QSqlDatabase ServerConnection::open(const QString &server, const QString &password, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        // The handle is let go first: removeDatabase() complains of a connection still in use
        // while a copy of it lives.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Qt's PostgreSQL driver (QPSQL) is missing; install libqt6sql6-psql"),
                         StoreError::Kind::CannotOpen);
    }
    const QString options = withTimeLimits(connectOptions(server));
    db.setConnectOptions(options);
    // An empty password is left unset, so that libpq looks in its own places, such as ~/.pgpass.
    if (!password.isEmpty())
        db.setPassword(password);
    if (!db.open()) {
        // The words are copied out before the connection that holds them is dropped.
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // libpq's and the server's words are in their users' language: libpq itself is asked
        // whether a password was wanted or refused, and the reason is said in the program's
        // words too.
        if (!accepts(server))
            throw StoreError(QStringLiteral("The server cannot be reached: %1").arg(text),
                             StoreError::Kind::ServerUnreachable);
        // Asked only after the ping has succeeded, so that a server out of reach is not reported
        // as a password problem.
        if (serverWantsPassword(options, password))
            throw StoreError(
                QStringLiteral("The server asks for a password that was not given, or refused the one given: %1")
                    .arg(text),
                StoreError::Kind::PasswordNeeded);
        throw StoreError(QStringLiteral("Cannot connect to the server: %1").arg(text), StoreError::Kind::CannotOpen);
    }
    // A session setting of two minutes, in force for later statements on this connection;
    // bulkWorkSettings() lifts it for a single transaction with SET LOCAL.
    QSqlQuery(db).exec(QStringLiteral("SET statement_timeout = %1").arg(kStatementTimeoutMs));
    return db;
}

namespace {
// The pointer is borrowed: Qt's driver owns the connection, so callers must not finish it or keep
// it after db is closed.
PGconn *connectionOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    // Qt's driver hands out libpq's connection under libpq's own struct name.
    const bool libpq = v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0);
    // The variant's data is the address of the pointer, hence the double pointer; the type name is
    // checked first because the cast itself checks nothing.
    PGconn *conn = libpq ? *static_cast<PGconn *const *>(v.data()) : nullptr;
    if (!conn)
        throw StoreError(QStringLiteral("no connection to the server"), StoreError::Kind::CannotOpen);
    return conn;
}

// Inner double quotes are doubled and the whole is wrapped in them, so a"b becomes "a""b" and the
// case of letters is kept.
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
    // With no algorithm named, libpq asks the server for its password_encryption setting, so the
    // connection must be free to run a query.
    char *hash = PQencryptPasswordConn(conn, p.constData(), u.constData(), nullptr);
    if (!hash)
        throw StoreError(QStringLiteral("the password could not be hashed: %1")
                             .arg(QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed()));
    // The hash is quoted as a literal because it goes into the text of a statement; the quoted
    // copy is libpq's own memory, so the hash can be freed at once.
    char *literal = PQescapeLiteral(conn, hash, strlen(hash));
    PQfreemem(hash);
    if (!literal)
        throw StoreError(QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed());
    const QString result = QString::fromUtf8(literal);
    PQfreemem(literal);
    return result;
}

// A value as libpq's connection strings quote it.
QString conninfoValue(const QString &value)
{
    QString v = value;
    // Backslashes go first: O'Neil becomes 'O\'Neil'. In the other order the backslash put before
    // the quote would itself be doubled, and the quote would end the value early.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}
}

QString ServerConnection::connectOptions(const QString &server)
{
    const QString options = ServerDialect::connectOptions(server);
    char *problem = nullptr;
    // Parsing fills in no defaults: val is set only for keywords the string itself names, so a
    // password in ~/.pgpass is not found here and does not count.
    PQconninfoOption *parsed = PQconninfoParse(options.toUtf8().constData(), &problem);
    if (!parsed) {
        const QString text = problem ? QString::fromLocal8Bit(problem).trimmed() : QString();
        PQfreemem(problem);
        throw StoreError(QStringLiteral("The server setting cannot be read: %1").arg(text),
                         StoreError::Kind::CannotOpen);
    }
    bool password = false;
    bool named = false;
    for (PQconninfoOption *o = parsed; o->keyword; ++o) {
        if (!o->val)
            continue;
        password = password || qstrcmp(o->keyword, "password") == 0;
        named = named || qstrcmp(o->keyword, "application_name") == 0;
    }
    // Both answers are already copied into flags, so the parsed array is released before either
    // way out.
    PQconninfoFree(parsed);
    if (password)
        throw StoreError(QStringLiteral("The server setting ([Database] Server) holds a password, which every reader "
                                        "of qakb.ini could see; nothing was connected. Keep the password in the "
                                        "user's own ~/.pgpass (or let the program ask for it) instead"),
                         StoreError::Kind::CannotOpen);
    if (named)
        return options;
    // Stays empty when the user id has no passwd entry; trimmed() below then removes the space
    // left after the program's name.
    QString user;
    if (const passwd *pw = ::getpwuid(::getuid()))
        user = QString::fromLocal8Bit(pw->pw_name);
    const QString program = QCoreApplication::applicationName().isEmpty() ? QStringLiteral("qakb")
                                                                          : QCoreApplication::applicationName();
    // The server keeps at most 63 bytes of an application_name; the cut here counts UTF-16 units.
    return options + QStringLiteral(" application_name=")
        + conninfoValue((program + QLatin1Char(' ') + user).trimmed().left(63));
}

QString ServerConnection::withUser(const QString &server, const QString &user)
{
    // Neither application_name nor time limits are added here; open() adds them when it is given
    // the result as its server.
    return ServerDialect::connectOptions(server) + QStringLiteral(" user=") + conninfoValue(user);
}

QString ServerConnection::quotedIdentifier(const QSqlDatabase &db, const QString &name)
{
    return identifier(connectionOf(db), name);
}

QString ServerConnection::hashedPasswordLiteral(const QSqlDatabase &db, const QString &role, const QString &password)
{
    return hashedLiteral(connectionOf(db), role, password);
}

QString ServerConnection::withTimeLimits(const QString &options)
{
    // The values are seconds or counts, except tcp_user_timeout, which is in milliseconds: probes
    // start after 30 idle seconds, 10 seconds apart, and 3 may go unanswered.
    static const struct
    {
        const char *key;
        const char *value;
    } limits[] = {{"connect_timeout", "5"},      {"keepalives", "1"},       {"keepalives_idle", "30"},
                  {"keepalives_interval", "10"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "30000"}};
    const bool uri = options.startsWith(QLatin1String("postgresql://"))
        || options.startsWith(QLatin1String("postgres://"));
    QString result = options;
    for (const auto &limit : limits) {
        const QString key = QLatin1String(limit.key);
        // The key must start the text or follow a blank, "?" or "&", and be followed by "=", so
        // keepalives_idle=60 does not pass for keepalives.
        const QRegularExpression named(QStringLiteral("(^|[\\s?&])%1\\s*=").arg(key));
        if (named.match(options).hasMatch())
            continue;
        if (uri)
            result += (result.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + key + QLatin1Char('=')
                + QLatin1String(limit.value);
        else
            result += QLatin1Char(' ') + key + QLatin1Char('=') + QLatin1String(limit.value);
    }
    return result;
}

bool ServerConnection::accepts(const QString &server)
{
    // QPSQL reads ";" as a separator in its options, libpq does not.
    QString options = withTimeLimits(ServerDialect::connectOptions(server));
    options.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The connect_timeout added above keeps the ping from hanging on a silent host. An options
    // string libpq cannot use also gives false.
    return PQping(options.toUtf8().constData()) == PQPING_OK;
}

// One pass, with quote holding the quote character now open, or null outside quotes: P = ? AND Q =
// '?' AND ID > ? becomes P = $1 AND Q = '?' AND ID > $2. Comments and operators spelled with "?"
// are not recognised, so the statement must hold none outside quotes.
QString ServerConnection::numberedParameters(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int number = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote closes and opens again: the same either way.
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++number);
            continue;
        }
        out += c;
    }
    return out;
}

bool ServerConnection::keysThroughCursor(const QSqlDatabase &db, const QString &select, const QVariantList &values,
                                         int firstBatch, int laterBatch,
                                         const std::function<bool(const QVector<qint64> &)> &batch, QString *code,
                                         QString *text)
{
    PGconn *conn = connectionOf(db);
    // Each result is read here and cleared; a failure gives its SQLSTATE and words.
    auto run = [&](const QByteArray &sql, int expected, const std::vector<QByteArray> *params = nullptr) -> PGresult * {
        PGresult *r = nullptr;
        if (params) {
            // These point into params, which must outlive the call; a null array is sent as SQL
            // NULL, an empty one as an empty text.
            std::vector<const char *> p;
            for (const QByteArray &v : *params)
                p.push_back(v.isNull() ? nullptr : v.constData());
            r = PQexecParams(conn, sql.constData(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        } else {
            r = PQexec(conn, sql.constData());
        }
        if (r && PQresultStatus(r) == expected)
            return r;
        // A failure without a SQLSTATE, such as a lost link, leaves *code empty, which
        // ServerDialect::errorKind() reads as ServerUnreachable.
        if (code)
            *code = QString::fromLatin1(r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr);
        if (text) {
            const char *words = r ? PQresultErrorMessage(r) : nullptr;
            *text = QString::fromUtf8(words && *words ? words : PQerrorMessage(conn)).trimmed();
            if (text->isEmpty())
                *text = QStringLiteral("?");
        }
        PQclear(r);
        return nullptr;
    };
    auto end = [&](const char *how) { PQclear(PQexec(conn, how)); };
    // Inside a transaction already under way BEGIN would only warn, and the ROLLBACK at the end
    // would discard the caller's work.
    PGresult *begun = run("BEGIN READ ONLY", PGRES_COMMAND_OK);
    if (!begun)
        return false;
    PQclear(begun);
    std::vector<QByteArray> params;
    for (const QVariant &v : values)
        params.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
    PGresult *declared =
        run("DECLARE qakb_keys NO SCROLL CURSOR FOR " + numberedParameters(select).toUtf8(), PGRES_COMMAND_OK, &params);
    if (!declared) {
        // A failed statement leaves the transaction aborted, and the server refuses further
        // statements until it is rolled back.
        end("ROLLBACK");
        return false;
    }
    PQclear(declared);
    // With sizes 50 and 500, 620 rows come as 50, 500 and 70, and the short batch ends the loop.
    // With exactly 550, one more FETCH finds nothing and batch is not called for it. Both sizes
    // must be at least 1, since FETCH 0 does not move the cursor on.
    for (int size = firstBatch;; size = laterBatch) {
        PGresult *rows = run("FETCH " + QByteArray::number(size) + " FROM qakb_keys", PGRES_TUPLES_OK);
        if (!rows) {
            end("ROLLBACK");
            return false;
        }
        const int n = PQntuples(rows);
        QVector<qint64> keys;
        keys.reserve(n);
        // Values arrive as text; a NULL key reads as 0.
        for (int i = 0; i < n; ++i)
            keys.append(QByteArray(PQgetvalue(rows, i, 0)).toLongLong());
        PQclear(rows);
        // batch runs before the size check, so a short last batch is still delivered. Stopping
        // early counts as success.
        if ((n > 0 && !batch(keys)) || n < size)
            break;
    }
    // Nothing was written, so rolling back loses nothing; it also drops the cursor, which frees
    // its fixed name for the next call.
    end("ROLLBACK");
    return true;
}
