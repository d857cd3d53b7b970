#include "data/backgroundsearch.h"
#include "store/database.h"
#include "support/storefixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// A statement that runs for minutes unless it is stopped, and one that ends at once.
SqlText slowStatement(bool server)
{
    SqlText sql;
    sql.lines << (server ? QStringLiteral("SELECT 1::bigint FROM pg_sleep(120)")
                         : QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 4000000000) SELECT x FROM c WHERE x < 0"));
    return sql;
}

SqlText rows(int count)
{
    SqlText sql;
    sql.lines << QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ?) "
                                "SELECT x FROM c");
    sql.values << count;
    return sql;
}

// Each store, and the server's statements read through a cursor planned for their first rows
// (the scans): the same reports, stops and failures either way.
void addStoreAndCursorRows()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("cursor");
    QTest::newRow("sqlite") << false << false;
    QTest::newRow("server") << true << false;
    QTest::newRow("server, cursor") << true << true;
}

SqlText throughCursor(SqlText sql, bool cursor)
{
    sql.firstRowsFirst = cursor;
    return sql;
}

// What one search reported, in order.
struct Reports
{
    explicit Reports(BackgroundSearch &search)
    {
        QObject::connect(&search, &BackgroundSearch::hitsFound, &search, [this](int n, const QVector<qint64> &keys) {
            log << QStringLiteral("hits %1").arg(n), batches << keys;
        });
        QObject::connect(&search, &BackgroundSearch::finished, &search, [this](int n, const QVector<qint64> &keys) {
            log << QStringLiteral("finished %1").arg(n);
            all = keys;
        });
        QObject::connect(&search, &BackgroundSearch::failed, &search, [this](int n, const QString &text, bool) {
            log << QStringLiteral("failed %1: %2").arg(n).arg(text);
        });
    }
    QStringList log;
    QVector<QVector<qint64>> batches;
    QVector<qint64> all;
};
}

// The search window's searches off its thread, on both stores: stopped at once by a cancel, by
// a newer search and by the end of the object, and their hits reported as they are found.
class TestBackgroundSearch : public QObject
{
    Q_OBJECT

private:
    // Slow statements running on the fixture's server (the driver's prepared statements show
    // no text there, but what they wait for).
    static int serverStatementsRunning(StoreFixture &fx)
    {
        return fx
            .scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' "
                                   "AND wait_event = 'PgSleep' AND datname = current_database()"))
            .toInt();
    }
    static bool finishes(BackgroundSearch &search, int ms = 20000)
    {
        return QTest::qWaitFor([&search] { return !search.isRunning(); }, ms);
    }

private slots:
    void cancelStopsTheStatement_data() { addStoreAndCursorRows(); }
    void cancelStopsTheStatement()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        BackgroundSearch search;
        Reports reports(search);
        search.start(fx.db().readerSource(), throughCursor(slowStatement(fx.isServer()), cursor));
        if (fx.isServer())
            QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 1, 20000);
        else
            QTest::qWait(200);  // under way on its own thread
        search.cancel();
        QVERIFY(!search.isRunning());
        if (fx.isServer())
            QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 0, 5000);
        // The next search starts at once, and is all that reports: whatever the stopped one
        // still sent would have come before its end.
        QElapsedTimer clock;
        clock.start();
        const int next = search.start(fx.db().readerSource(), throughCursor(rows(3), cursor));
        QVERIFY(finishes(search));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(reports.log, QStringList{QStringLiteral("finished %1").arg(next)});
        QCOMPARE(reports.all, (QVector<qint64>{1, 2, 3}));
    }

    void newerSearchReplacesTheRunningOne_data() { addStoreAndCursorRows(); }
    void newerSearchReplacesTheRunningOne()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        BackgroundSearch search;
        Reports reports(search);
        search.start(fx.db().readerSource(), throughCursor(slowStatement(fx.isServer()), cursor));
        if (fx.isServer())
            QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 1, 20000);
        QElapsedTimer clock;
        clock.start();
        const int second = search.start(fx.db().readerSource(), throughCursor(rows(2), cursor));
        QVERIFY(search.isRunning());
        QVERIFY(finishes(search));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(reports.log.last(), QStringLiteral("finished %1").arg(second));
        QVERIFY(reports.log.filter(QStringLiteral("failed")).isEmpty());
        QCOMPARE(reports.all, (QVector<qint64>{1, 2}));
        if (fx.isServer())
            QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 0, 5000);
    }

    // Closing the program never waits for a search.
    void destructionStopsTheStatement_data() { addStoreAndCursorRows(); }
    void destructionStopsTheStatement()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        auto search = std::make_unique<BackgroundSearch>();
        search->start(fx.db().readerSource(), throughCursor(slowStatement(fx.isServer()), cursor));
        if (fx.isServer())
            QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 1, 20000);
        else
            QTest::qWait(200);
        QElapsedTimer clock;
        clock.start();
        search.reset();
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        if (fx.isServer())
            QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 0, 5000);
    }

    // The first screenful comes before the rest, and the batches add up to the whole.
    void hitsArriveInBatches_data() { addStoreAndCursorRows(); }
    void hitsArriveInBatches()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        BackgroundSearch search;
        Reports reports(search);
        const int n = search.start(fx.db().readerSource(), throughCursor(rows(200000), cursor));
        QVERIFY(finishes(search));
        QCOMPARE(reports.log.first(), QStringLiteral("hits %1").arg(n));
        QCOMPARE(reports.log.last(), QStringLiteral("finished %1").arg(n));
        QCOMPARE(reports.batches.first().size(), BackgroundSearch::FirstBatch);
        QVector<qint64> joined;
        for (const QVector<qint64> &b : std::as_const(reports.batches))
            joined += b;
        QCOMPARE(reports.all.size(), 200000);
        QCOMPARE(joined, reports.all.mid(0, joined.size()));
    }

    // The server ends the search's connection while it runs (a restart, an administrator): the
    // search fails with the server's words, and the next one runs on a new connection.
    void endedConnectionIsReportedAndReplaced_data() { addStoreAndCursorRows(); }
    void endedConnectionIsReportedAndReplaced()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        if (!fx.isServer())
            QSKIP("a server's connection");
        BackgroundSearch search;
        Reports reports(search);
        const int first = search.start(fx.db().readerSource(), throughCursor(slowStatement(true), cursor));
        QTRY_COMPARE_WITH_TIMEOUT(serverStatementsRunning(fx), 1, 20000);
        fx.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE state = 'active' "
                                 "AND wait_event = 'PgSleep' AND datname = current_database()"));
        QVERIFY(finishes(search));
        QCOMPARE(reports.log.size(), 1);
        QVERIFY2(reports.log.first().startsWith(QStringLiteral("failed %1: ").arg(first)), qPrintable(reports.log.first()));
        const int next = search.start(fx.db().readerSource(), throughCursor(rows(3), cursor));
        QVERIFY(finishes(search));
        QCOMPARE(reports.log.last(), QStringLiteral("finished %1").arg(next));
        QCOMPARE(reports.all, (QVector<qint64>{1, 2, 3}));
    }

    // A "?" inside quotes is text, not a value's place.
    void quotedMarksStayText_data() { addStoreAndCursorRows(); }
    void quotedMarksStayText()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        BackgroundSearch search;
        Reports reports(search);
        SqlText sql;
        sql.lines << QStringLiteral("SELECT x FROM (SELECT 1 AS x UNION ALL SELECT 2 UNION ALL SELECT 3) v")
                  << QStringLiteral("WHERE 'it''s ?' <> ? AND \"x\" <= ? ORDER BY x");
        sql.values << QStringLiteral("?") << 2;
        search.start(fx.db().readerSource(), throughCursor(sql, cursor));
        QVERIFY(finishes(search));
        QCOMPARE(reports.all, (QVector<qint64>{1, 2}));
    }

    // A statement the engine refuses is reported as failed, with its words.
    void failureIsReported_data() { addStoreAndCursorRows(); }
    void failureIsReported()
    {
        QAKB_STORE_FIXTURE(fx);
        QFETCH(bool, cursor);
        BackgroundSearch search;
        Reports reports(search);
        SqlText bad;
        bad.lines << QStringLiteral("SELECT ID FROM NoSuchTable");
        const int n = search.start(fx.db().readerSource(), throughCursor(bad, cursor));
        QVERIFY(finishes(search));
        QCOMPARE(reports.log.size(), 1);
        QVERIFY2(reports.log.first().startsWith(QStringLiteral("failed %1: ").arg(n)), qPrintable(reports.log.first()));
        QVERIFY(reports.log.first().contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive));
    }
};

QTEST_MAIN(TestBackgroundSearch)
#include "tst_backgroundsearch.moc"
