#include "data/backgroundsearch.h"
#include "store/database.h"
#include "store/searchfolding.h"
#include "store/storeerror.h"

#include <QSqlError>
#include <QSqlQuery>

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
            m_owner->post(search, {}, m_openError.isNull() ? QStringLiteral("?") : m_openError, true);
            return;
        }
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.setForwardOnly(true);
        bool ok = q.prepare(sql.text());
        for (const QVariant &v : sql.values)
            q.addBindValue(v);
        ok = ok && q.exec();
        QVector<qint64> keys;
        while (ok && q.next()) {
            if (m_latest.load() != search)
                return;
            keys.append(q.value(0).toLongLong());
        }
        if (m_latest.load() != search)
            return;
        if (!ok || q.lastError().isValid())
            m_owner->post(search, {}, q.lastError().text().isNull() ? QStringLiteral("?") : q.lastError().text(),
                          false);
        else
            m_owner->post(search, keys, QString(), false);
    }

    void interrupt() { interruptConnection(m_handle.load()); }

private:
    bool openConnection(const Database::ReaderSource &source)
    {
        if (m_opened && source.uri == m_file)
            return true;
        closeConnection();
        try {
            QSqlDatabase db = Database::openReader(source, m_connection);
            m_file = source.uri;
            m_opened = true;
            m_handle.store(connectionHandle(db));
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
        m_handle.store(nullptr);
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
    bool m_opened = false;
    std::atomic<void *> m_handle{nullptr};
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
    cancel();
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

void BackgroundSearch::post(int search, const QVector<qint64> &keys, const QString &error, bool unavailable)
{
    // From the worker's thread to this object's; a search cancelled meanwhile is not reported.
    QMetaObject::invokeMethod(
        this,
        [this, search, keys, error, unavailable] {
            if (!m_running || search != m_latest.load())
                return;
            m_running = false;
            if (error.isNull())
                emit finished(search, keys);
            else
                emit failed(search, error, unavailable);
        },
        Qt::QueuedConnection);
}
