#pragma once
#include "core/searchexpression.h"
#include "store/database.h"

#include <QObject>
#include <QThread>
#include <QVector>
#include <atomic>

// Runs word search statements off the calling thread, on a read-only connection of its own to
// the knowledge base file, so that a long search never freezes a window. One search at a time:
// starting another or cancelling stops the running one at once (its connection is
// interrupted) and its result is never reported.
class BackgroundSearch : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundSearch(QObject *parent = nullptr);
    ~BackgroundSearch() override;

    // Returns the search's number, which the signals carry.
    int start(const Database::ReaderSource &source, const SqlText &sql);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void finished(int search, const QVector<qint64> &keys);
    // engineText: the engine's message. unavailable: the connection could not be opened at all
    // (the caller may run the search on its own connection instead).
    void failed(int search, const QString &engineText, bool unavailable);

private:
    class Worker;
    void post(int search, const QVector<qint64> &keys, const QString &error, bool unavailable);
    QThread m_thread;
    Worker *m_worker;
    std::atomic<int> m_latest{0};
    int m_next = 0;
    bool m_running = false;
};
