/*
 * Serves one cell from a cache kept per column and, on a miss, reads that column for the whole
 * block of rows around it in one statement.
 */
#include "store/pagecache.h"
#include "store/database.h"

#include <QStringList>

namespace {
constexpr int kPageSize = 128;  // rows read at a time
}

QVariant PageCache::value(Database &db, const QString &table, const QString &keyColumn, const QString &column,
                          const QVector<qint64> &keys, int row)
{
    const qint64 key = keys[row];
    QHash<qint64, QVariant> &cache = m_values[column];
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Emptied before the read, so the page fetched below stays.
    if (cache.size() > 4096)
        cache.clear();
    // Row 300 reads rows 256 to 383, or fewer where the keys end.
    const int start = (row / kPageSize) * kPageSize;
    const int end = qMin(int(keys.size()), start + kPageSize);
    QStringList marks;
    QVariantList values;
    for (int r = start; r < end; ++r) {
        marks << QStringLiteral("?");
        values << keys[r];
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                              .arg(keyColumn == QLatin1String("rowid") ? keyColumn : db.ident(keyColumn),
                                   db.ident(column), db.ident(table), marks.join(QLatin1Char(','))),
                          values);
    while (q.next())
        cache.insert(q.value(0).toLongLong(), q.value(1));
    // A key whose record is gone was not inserted above and gives an invalid QVariant.
    return cache.value(key);
}
