#include "store/serverlogin.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QVector>
#include <QtGlobal>
#include <libpq-fe.h>
#include <poll.h>

namespace {
// SQLSTATE invalid_password: the server refused the password it was given.
constexpr const char *kInvalidPassword = "28P01";

// How long the probe may take when the options set no connect_timeout of their own; the
// connection that failed has waited already, so an unreachable server is not waited for long.
constexpr int kDefaultTimeoutSeconds = 10;

int connectTimeoutSeconds(PGconn *conn)
{
    int seconds = 0;
    if (PQconninfoOption *options = PQconninfo(conn)) {
        for (PQconninfoOption *o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
                seconds = QByteArray(o->val).trimmed().toInt();
        PQconninfoFree(options);
    }
    return seconds > 0 ? seconds : kDefaultTimeoutSeconds;
}

// Drives the connection attempt to its end; false when it did not end in time.
bool completeConnection(PGconn *conn)
{
    const QDeadlineTimer deadline(qint64(connectTimeoutSeconds(conn)) * 1000);
    // Just after the start, libpq wants to be called as after a write.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        // The socket may change from one attempt to the next (several hosts).
        pollfd fd{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (fd.fd < 0)
            return true;  // libpq has given up already
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&fd, 1, int(qMin<qint64>(left, 1000)));
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        state = PQconnectPoll(conn);
    }
    return true;
}
}

bool serverWantsPassword(const QString &options, const QString &password)
{
    // As QPSQL hands them to libpq: ";" separates options, the password is a parameter of its
    // own (never written into a string that might be shown).
    const QByteArray conninfo = QString(options).replace(QLatin1Char(';'), QLatin1Char(' ')).toLocal8Bit();
    const QByteArray secret = password.toLocal8Bit();
    QVector<const char *> keywords{"dbname"};
    QVector<const char *> values{conninfo.constData()};
    if (!secret.isEmpty()) {
        keywords << "password";
        values << secret.constData();
    }
    keywords << nullptr;
    values << nullptr;
    PGconn *conn = PQconnectStartParams(keywords.constData(), values.constData(), 1);
    if (!conn)
        return false;
    bool wanted = false;
    if (PQstatus(conn) != CONNECTION_BAD) {
        // Only the code of the server's error, not its words, goes into the message.
        PQsetErrorVerbosity(conn, PQERRORS_SQLSTATE);
        if (completeConnection(conn) && PQstatus(conn) == CONNECTION_BAD) {
            // No password at hand though one is asked for; or one given and refused, which
            // the server says with invalid_password (after a password it accepted, the
            // connection may still fail for other reasons).
            wanted = PQconnectionNeedsPassword(conn)
                || (PQconnectionUsedPassword(conn) && QByteArray(PQerrorMessage(conn)).contains(kInvalidPassword));
        }
    }
    PQfinish(conn);
    return wanted;
}
