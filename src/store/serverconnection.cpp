#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/serverlogin.h"
#include "store/storeerror.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {
QMutex passwordMutex;
QHash<QString, QString> &typedPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}
}

QSqlDatabase ServerConnection::open(const QString &server, const QString &password, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Qt's PostgreSQL driver (QPSQL) is missing; install libqt6sql6-psql"),
                         StoreError::Kind::CannotOpen);
    }
    const QString options = withTimeLimits(ServerDialect::connectOptions(server));
    db.setConnectOptions(options);
    if (!password.isEmpty())
        db.setPassword(password);
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // libpq's and the server's words are in their users' language: libpq itself is asked
        // whether a password was wanted or refused, and the reason is said in the program's
        // words too.
        if (!accepts(server))
            throw StoreError(QStringLiteral("The server cannot be reached: %1").arg(text),
                             StoreError::Kind::ServerUnreachable);
        if (serverWantsPassword(options, password))
            throw StoreError(
                QStringLiteral("The server asks for a password that was not given, or refused the one given: %1")
                    .arg(text),
                StoreError::Kind::PasswordNeeded);
        throw StoreError(QStringLiteral("Cannot connect to the server: %1").arg(text), StoreError::Kind::CannotOpen);
    }
    QSqlQuery(db).exec(QStringLiteral("SET statement_timeout = %1").arg(kStatementTimeoutMs));
    return db;
}

void ServerConnection::rememberPassword(const QString &server, const QString &password)
{
    QMutexLocker lock(&passwordMutex);
    typedPasswords().insert(server, password);
}

QString ServerConnection::rememberedPassword(const QString &server)
{
    QMutexLocker lock(&passwordMutex);
    return typedPasswords().value(server);
}

QString ServerConnection::withTimeLimits(const QString &options)
{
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
    return PQping(options.toUtf8().constData()) == PQPING_OK;
}
