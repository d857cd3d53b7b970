#include "data/backgroundsearch.h"
#include "store/database.h"
#include "store/serverconnection.h"
#include "store/statementcancel.h"
#include "store/storeerror.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A later batch is sent at most this often: the window stays free to paint and take clicks.
constexpr int kBatchMs = 150;
// The rows a server's cursor hands over at a time after the first screenful.
constexpr int kLaterFetch = 500;
// PostgreSQL's code for a statement ended by a cancel request.
const char *const kServerCancelled = "57014";
}

class BackgroundSearch::Worker : public QObject
{
public:
    Worker(BackgroundSearch *owner, std::atomic<int> &latest) : m_owner(owner), m_latest(latest)
    {
        static std::atomic<int> counter{0};
        m_connection = QStringLiteral("qakb-search-%1").arg(counter.fetch_add(1));
    }

    ~Worker() override { closeConnection(); }

    void run(int search, const Database::ReaderSource &source, const SqlText &sql)
    {
        if (m_latest.load() != search)
            return;
        if (!openConnection(source)) {
            m_owner->post(search, {}, true, m_openError.isNull() ? QStringLiteral("?") : m_openError, true);
            return;
        }
        // A cancel request meant for the search before may reach the server only as this one
        // runs: a search that is still wanted is run again once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            if (runOnce(search, sql, &error) || m_latest.load() != search)
                return;
            if (attempt == 0 && error == QLatin1String(kServerCancelled))
                continue;
            m_owner->post(search, {}, true, m_lastError, false);
            // The connection may be what failed (a server that ended it): the next search opens
            // a new one.
            closeConnection();
            return;
        }
    }

    void interrupt() { m_cancel.cancel(); }

private:
    // True when the search ended, reported or dropped; false with *code set when it failed.
    bool runOnce(int search, const SqlText &sql, QString *code)
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QElapsedTimer clock;
        clock.start();
        QVector<qint64> keys;
        int reported = 0;
        qint64 nextReport = 0;
        // Takes one hit, and reports what is due; false once the search is no longer wanted.
        const auto take = [&](qint64 key) {
            if (m_latest.load() != search)
                return false;
            keys.append(key);
            // Counted from the first hit: a server hands over an indexed search's rows all at
            // once, late.
            if (keys.size() == 1)
                nextReport = clock.elapsed() + FirstBatchMs;
            // The first screenful as soon as it is there, then batches now and then.
            if ((reported == 0 && keys.size() >= FirstBatch) || clock.elapsed() >= nextReport) {
                m_owner->post(search, keys.mid(reported), false, QString(), false);
                reported = keys.size();
                nextReport = clock.elapsed() + kBatchMs;
            }
            return true;
        };
        if (sql.firstRowsFirst && db.driverName() == QLatin1String("QPSQL")) {
            QString text;
            bool ok = false;
            try {
                ok = ServerConnection::keysThroughCursor(
                    db, sql.text(), sql.values, FirstBatch, kLaterFetch,
                    [&](const QVector<qint64> &batch) {
                        for (const qint64 key : batch)
                            if (!take(key))
                                return false;
                        return true;
                    },
                    code, &text);
            } catch (const StoreError &e) {
                text = e.text();
            }
            if (m_latest.load() != search)
                return true;
            if (!ok) {
                m_lastError = text;
                return false;
            }
        } else {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool ok = q.prepare(sql.text());
            for (const QVariant &v : sql.values)
                q.addBindValue(v);
            ok = ok && q.exec();
            while (ok && q.next())
                if (!take(q.value(0).toLongLong()))
                    return true;
            if (m_latest.load() != search)
                return true;
            if (!ok || q.lastError().isValid()) {
                *code = q.lastError().nativeErrorCode();
                m_lastError = q.lastError().text().isNull() ? QStringLiteral("?") : q.lastError().text();
                return false;
            }
        }
        m_owner->post(search, keys, true, QString(), false);
        return true;
    }

    bool openConnection(const Database::ReaderSource &source)
    {
        if (m_opened && source.uri == m_file)
            return true;
        closeConnection();
        try {
            QSqlDatabase db = Database::openReader(source, m_connection);
            m_file = source.uri;
            m_opened = true;
            m_cancel.attach(db);
        } catch (const StoreError &e) {
            m_openError = e.text();
            return false;
        }
        return true;
    }

    void closeConnection()
    {
        if (!m_opened)
            return;
        m_opened = false;
        m_cancel.release();
        {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }

    BackgroundSearch *m_owner;
    std::atomic<int> &m_latest;
    QString m_connection;
    QString m_file;
    QString m_openError;
    QString m_lastError;
    bool m_opened = false;
    StatementCancel m_cancel;
};

BackgroundSearch::BackgroundSearch(QObject *parent) : QObject(parent)
{
    m_worker = new Worker(this, m_latest);
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("qakb word search"));
    m_thread.start();
}

BackgroundSearch::~BackgroundSearch()
{
    // The running statement is stopped, so the thread ends at once.
    m_latest.store(-1);
    m_worker->interrupt();
    m_thread.quit();
    m_thread.wait();
}

int BackgroundSearch::start(const Database::ReaderSource &source, const SqlText &sql)
{
    cancel();
    const int search = ++m_next;
    m_latest.store(search);
    m_running = true;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, search, source, sql] { worker->run(search, source, sql); }, Qt::QueuedConnection);
    return search;
}

void BackgroundSearch::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    m_latest.store(-1);
    m_worker->interrupt();
}

void BackgroundSearch::post(int search, const QVector<qint64> &keys, bool done, const QString &error, bool unavailable)
{
    // From the worker's thread to this object's; a search cancelled meanwhile is not reported.
    QMetaObject::invokeMethod(
        this,
        [this, search, keys, done, error, unavailable] {
            if (!m_running || search != m_latest.load())
                return;
            if (!done) {
                emit hitsFound(search, keys);
                return;
            }
            m_running = false;
            if (error.isNull())
                emit finished(search, keys);
            else
                emit failed(search, error, unavailable);
        },
        Qt::QueuedConnection);
}
