#pragma once
#include "core/searchexpression.h"

#include <QObject>
#include <QVector>
#include <optional>

class BackgroundSearch;
class Query;
class Database;

// One word search of the search window at a time, run off the window's thread: its hits
// replace those of the hit list (the data module's QrySearch) as they arrive, the first
// screenful at once and the rest while the window stays free; cancelling leaves the list empty.
class SearchRun : public QObject
{
    Q_OBJECT
public:
    SearchRun(Query &hits, Database &db, QObject *parent = nullptr);

    // Cancels a search that runs and starts this one.
    void start(const SqlText &sql, const SearchExpression &expression);
    // Stops the search that runs; the list is emptied (it held part of it, or the search
    // before, whose hits no longer answer the text in the box).
    void cancel();
    bool isRunning() const;
    // The search whose hits are listed, if one is.
    const SearchExpression *shownExpression() const { return m_shown ? &*m_shown : nullptr; }

signals:
    // The list holds the first hits of the search started last.
    void firstHits();
    // The search ended with count hits, all of them listed.
    void finished(int count);
    // The search failed. refused: the engine would not take the text (message says why in
    // Persian, and the list is as it was); otherwise message is the engine's text and the list
    // is empty.
    void failed(const QString &message, bool refused);

private:
    void more(const QVector<qint64> &keys);
    void done(const QVector<qint64> &keys);
    void fail(const QString &engineText, bool unavailable);

    Query &m_hits;
    Database &m_db;
    BackgroundSearch *m_search;
    SqlText m_sql;
    std::optional<SearchExpression> m_running;
    std::optional<SearchExpression> m_shown;
    int m_listed = -1;  // hits of the running search in the list; -1 before the first
};
