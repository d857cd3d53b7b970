#include "store/serverconnection.h"
#include "store/serverdialect.h"
#include "store/serverlogin.h"
#include "store/storeerror.h"

#include <QSqlError>

QSqlDatabase ServerConnection::open(const QString &server, const QString &password, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(QStringLiteral("Qt's PostgreSQL driver (QPSQL) is missing; install libqt6sql6-psql"),
                         StoreError::Kind::CannotOpen);
    }
    db.setConnectOptions(ServerDialect::connectOptions(server));
    if (!password.isEmpty())
        db.setPassword(password);
    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // libpq's and the server's words are in their users' language: libpq itself is asked
        // whether a password was wanted or refused, and the reason is said in the program's
        // words too.
        if (serverWantsPassword(ServerDialect::connectOptions(server), password))
            throw StoreError(
                QStringLiteral("The server asks for a password that was not given, or refused the one given: %1")
                    .arg(text),
                StoreError::Kind::PasswordNeeded);
        throw StoreError(QStringLiteral("Cannot connect to the server: %1").arg(text), StoreError::Kind::CannotOpen);
    }
    return db;
}
