#include "query.h"
#include "database.h"
#include "storeerror.h"

#include <QSqlRecord>

Query::Query(Database *db, QObject *parent) : DataSet(parent), m_db(db) {}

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
    if (m_active)
        return;
    QSqlQuery q = m_db->exec(sql(), m_binds);
    const QSqlRecord rec = q.record();
    m_columns.clear();
    for (int i = 0; i < rec.count(); ++i)
        m_columns << rec.fieldName(i);
    m_rows.clear();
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

int Query::execSql()
{
    close();
    QSqlQuery q = m_db->exec(sql(), m_binds);
    return q.numRowsAffected();
}

void Query::close()
{
    if (!m_active)
        return;
    m_active = false;
    m_state = Inactive;
    m_rows.clear();
    m_row = 0;
    emit rowsChanged();
}

QVariant Query::valueAt(int row, const QString &field)
{
    const int col = fieldIndex(field);
    if (!m_active || col < 0 || row < 0 || row >= m_rows.size())
        return QVariant();
    return m_rows[row][col];
}

QVariant Query::currentValue(int column) const
{
    if (!m_active || m_row < 0 || m_row >= m_rows.size())
        return QVariant();
    return m_rows[m_row].value(column);
}
