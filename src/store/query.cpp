/*
 * Runs a bound statement and offers its result to the cursor in one of two modes, chosen by
 * whether m_keyTable is empty. Plain mode copies every row into m_rows. Keyed mode holds only
 * m_keys: openKeyed takes the column names from the table, loadCurrent reads the record at m_row,
 * and valueAt gets other rows through the page cache. The text and bound values outlive close, so
 * the same statement can be opened again.
 */
#include "store/query.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <QSet>
#include <QSqlRecord>

Query::Query(Database *db, QObject *parent) : DataSet(parent), m_db(db) {}

void Query::setKeyedTable(const QString &table, const QString &keyColumn)
{
    // Closed before the mode changes, because recordCount and valueAt pick rows or keys by
    // m_keyTable and would look for an open result in the wrong list.
    close();
    m_keyTable = table;
    m_keyColumn = keyColumn;
}

void Query::clearSql()
{
    close();
    m_lines.clear();
    m_binds.clear();
}

void Query::addLine(const QString &line)
{
    m_lines << line;
}

void Query::setSql(const QString &sql)
{
    clearSql();
    m_lines << sql;
}

void Query::open()
{
    // An open query is not run again: after addLine or new bound values, close it first.
    if (m_active)
        return;
    QSqlQuery q = m_db->exec(sql(), m_binds);
    m_columns.clear();
    m_rows.clear();
    m_keys.clear();
    m_pageCache.clear();
    if (!m_keyTable.isEmpty()) {
        while (q.next())
            m_keys.append(q.value(0).toLongLong());
        openKeyed();
        return;
    }
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        m_columns << rec.fieldName(i);
    while (q.next()) {
        QVector<QVariant> row(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row[i] = q.value(i);
        m_rows.append(row);
    }
    m_active = true;
    m_state = Browse;
    emit rowsChanged();
    first();
}

void Query::openKeys(const QVector<qint64> &keys)
{
    // Checked before close, so a refused call leaves the query as it was.
    if (m_keyTable.isEmpty())
        throw StoreError(QStringLiteral("openKeys needs a keyed query"));
    close();
    m_columns.clear();
    m_rows.clear();
    m_pageCache.clear();
    m_keys = keys;
    openKeyed();
}

void Query::appendKeys(const QVector<qint64> &keys)
{
    if (!m_active || m_keyTable.isEmpty() || keys.isEmpty())
        return;
    const bool wasEmpty = m_keys.isEmpty();
    m_keys += keys;
    if (wasEmpty) {
        // The first rows of a list that was empty: the cursor comes to the first of them.
        emit rowsChanged();
        first();
        return;
    }
    emit rowsAppended();
}

void Query::openKeyed()
{
    {
        // LIMIT 0 fetches no record but still describes the columns, so they are known even
        // without keys.
        QSqlQuery shape = m_db->exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(m_db->ident(m_keyTable)));
        const QSqlRecord rec = shape.record();
        for (int i = 0; i < rec.count(); ++i)
            m_columns << rec.fieldName(i);
    }
    m_active = true;
    m_state = Browse;
    emit rowsChanged();
    first();
}

void Query::refreshKeys()
{
    if (!m_active || m_keyTable.isEmpty())
        return;
    // Taken before m_keys is replaced, as key() looks it up by m_row.
    const qint64 current = key();
    QSet<qint64> present;
    // In parts, so that a long list of hits stays within the engines' limit on bound values.
    constexpr int kPart = 500;
    // 1200 keys are asked for in parts of 500, 500 and 200.
    for (qsizetype i = 0; i < m_keys.size(); i += kPart) {
        const QVector<qint64> part = m_keys.mid(i, kPart);
        QVariantList values;
        for (const qint64 k : part)
            values << k;
        QStringList marks(part.size(), QStringLiteral("?"));
        QSqlQuery q = m_db->exec(
            QStringLiteral("SELECT %2 FROM %1 WHERE %2 IN (%3)")
                .arg(m_db->ident(m_keyTable), m_db->ident(m_keyColumn), marks.join(QLatin1Char(','))),
            values);
        while (q.next())
            present.insert(q.value(0).toLongLong());
    }
    QVector<qint64> kept;
    kept.reserve(present.size());
    // The old list is walked because IN promises no order; this keeps the order of the hits.
    for (const qint64 k : std::as_const(m_keys))
        if (present.contains(k))
            kept.append(k);
    int row = kept.indexOf(current);
    // With the cursor on row 9 of 10 and only 8 rows kept, it goes to row 7; with none kept, to
    // row 0.
    if (row < 0)
        row = qBound(0, m_row, qMax(0, int(kept.size()) - 1));
    m_keys = kept;
    m_pageCache.clear();
    m_row = row;
    m_bof = m_eof = m_keys.isEmpty();
    // Read before the signal, so that whoever answers it finds the new record and not the old one.
    loadCurrent();
    emit rowsChanged();
    doAfterScroll();
}

int Query::execSql()
{
    close();
    // In a transaction of its own: a read left open is finished first, another program's write
    // is waited for, and a read-only knowledge base refuses it up front.
    Transaction t(*m_db);
    const int rows = m_db->exec(sql(), m_binds).numRowsAffected();
    t.commit();
    return rows;
}

void Query::close()
{
    if (!m_active)
        return;
    // The state is reset before rowsChanged goes out, so a listener already sees a closed query.
    // Columns stay until the next open.
    m_active = false;
    m_state = Inactive;
    m_rows.clear();
    m_keys.clear();
    m_current.clear();
    m_pageCache.clear();
    m_row = 0;
    emit rowsChanged();
}

void Query::loadCurrent()
{
    if (m_keyTable.isEmpty())
        return;
    // Filled with empty values first: a record deleted meanwhile then reads as empty fields, not
    // as the previous record.
    m_current = QVector<QVariant>(m_columns.size());
    if (m_row < 0 || m_row >= m_keys.size())
        return;
    QSqlQuery q = m_db->exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_db->ident(m_keyTable), m_db->ident(m_keyColumn)),
        {m_keys[m_row]});
    if (q.next())
        for (int i = 0; i < m_columns.size(); ++i)
            m_current[i] = q.value(i);
}

QVariant Query::valueAt(int row, const QString &field)
{
    const int col = fieldIndex(field);
    if (!m_active || col < 0 || row < 0 || row >= recordCount())
        return QVariant();
    if (m_keyTable.isEmpty())
        return m_rows[row][col];
    // The current row is answered from the record already loaded, without a statement.
    if (row == m_row)
        return m_current.value(col);
    return m_pageCache.value(*m_db, m_keyTable, m_keyColumn, m_columns[col], m_keys, row);
}

QVariant Query::currentValue(int column) const
{
    if (!m_active || m_row < 0 || m_row >= recordCount())
        return QVariant();
    if (!m_keyTable.isEmpty())
        return m_current.value(column);
    return m_rows[m_row].value(column);
}
