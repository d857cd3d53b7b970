#pragma once
#include "core/searchexpression.h"
#include "store/database.h"

#include <QObject>
#include <QThread>
#include <QVector>
#include <atomic>

// Runs word search statements off the calling thread, on a read-only connection of its own to
// the knowledge base (the file, or the server), so that a long search never freezes a window.
// One search at a time: starting another, cancelling or destroying this object stops the
// running one at once (its statement is interrupted, on a server through a cancel request) and
// nothing more of it is reported.
//
// The hits are reported as they are found, in the statement's order: the first few at once
// (hitsFound), then a batch every so often, and all of them when the statement ends (finished).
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

    // The first batch is sent when it holds this many hits or this long after the first hit.
    static constexpr int FirstBatch = 40;
    static constexpr int FirstBatchMs = 50;

signals:
    // More hits of a running search, after those already reported.
    void hitsFound(int search, const QVector<qint64> &more);
    // Every hit of the search (those reported before included); the search has ended.
    void finished(int search, const QVector<qint64> &keys);
    // engineText: the engine's message. unavailable: the connection could not be opened at all
    // (the caller may run the search on its own connection instead).
    void failed(int search, const QString &engineText, bool unavailable);

private:
    class Worker;
    void post(int search, const QVector<qint64> &keys, bool done, const QString &error, bool unavailable);
    QThread m_thread;
    Worker *m_worker;
    std::atomic<int> m_latest{0};
    int m_next = 0;
    bool m_running = false;
};
