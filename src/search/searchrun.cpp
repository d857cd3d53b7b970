/*
 * Runs a word search in the background and feeds its keys to the hit query. Batches arrive through
 * more, the end through done and an error through fail. m_listed tells them whether the list still
 * holds what was there before (-1) or how many of the new keys it has. m_running is the search
 * under way and m_shown the one the list answers; they become equal once the first keys are
 * listed.
 */
#include "search/searchrun.h"
#include "data/backgroundsearch.h"
#include "data/wordsearch.h"
#include "store/database.h"
#include "store/query.h"
#include "store/storeerror.h"

SearchRun::SearchRun(Query &hits, Database &db, QObject *parent)
    : QObject(parent), m_hits(hits), m_db(db), m_search(new BackgroundSearch(this))
{
    connect(m_search, &BackgroundSearch::hitsFound, this, [this](int, const QVector<qint64> &keys) { more(keys); });
    connect(m_search, &BackgroundSearch::finished, this, [this](int, const QVector<qint64> &keys) { done(keys); });
    connect(m_search, &BackgroundSearch::failed, this,
            [this](int, const QString &text, bool unavailable) { fail(text, unavailable); });
}

void SearchRun::start(const SqlText &sql, const SearchExpression &expression)
{
    m_sql = sql;
    m_running = expression;
    m_listed = -1;
    m_search->start(m_db.readerSource(), sql);
}

bool SearchRun::isRunning() const
{
    return m_search->isRunning();
}

void SearchRun::cancel()
{
    m_search->cancel();
    m_running.reset();
    m_shown.reset();
    m_listed = -1;
    m_hits.close();
}

void SearchRun::more(const QVector<qint64> &keys)
{
    if (m_listed < 0) {
        WordSearch::showKeys(m_hits, m_sql, keys);
        // Set only now, so that until the first keys arrive shownExpression still describes the
        // older hits in the list.
        m_shown = m_running;
        m_listed = int(keys.size());
        emit firstHits();
        return;
    }
    m_hits.appendKeys(keys);
    m_listed += int(keys.size());
}

void SearchRun::done(const QVector<qint64> &keys)
{
    if (m_listed < 0) {
        WordSearch::showKeys(m_hits, m_sql, keys);
        m_shown = m_running;
        emit firstHits();
    } else if (keys.size() > m_listed) {
        // The final keys include those already listed: with 50 listed out of 120, the last 70 are
        // appended.
        m_hits.appendKeys(keys.mid(m_listed));
    }
    m_listed = -1;
    emit finished(int(keys.size()));
}

void SearchRun::fail(const QString &engineText, bool unavailable)
{
    if (unavailable) {
        // No second connection (a file that allows only one reader): search here instead.
        QVector<qint64> keys;
        try {
            QSqlQuery q = m_db.exec(m_sql.text(), m_sql.values);
            while (q.next())
                keys.append(q.value(0).toLongLong());
        } catch (const StoreError &e) {
            // Passing false takes the ordinary error path below, so the fallback is not tried a
            // second time.
            fail(e.text(), false);
            return;
        }
        done(keys);
        return;
    }
    const QString refusal = WordSearch::refusalMessage(engineText);
    m_listed = -1;
    if (!refusal.isEmpty()) {
        // Nothing was searched: the hits listed before stay.
        emit failed(refusal, true);
        return;
    }
    m_shown.reset();
    m_hits.close();
    emit failed(engineText, false);
}
