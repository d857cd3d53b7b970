#pragma once
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class Database;

// Values of rows other than the current one, for views over a cursor: a page of keys around
// the row asked for is read in one statement, one column at a time, as a grid scrolls.
class PageCache
{
public:
    void clear() { m_values.clear(); }
    // The values of one row are read again when next asked for.
    void forget(qint64 key)
    {
        for (QHash<qint64, QVariant> &column : m_values)
            column.remove(key);
    }
    QVariant value(Database &db, const QString &table, const QString &keyColumn, const QString &column,
                   const QVector<qint64> &keys, int row);

private:
    QHash<QString, QHash<qint64, QVariant>> m_values;  // column -> key -> value
};
