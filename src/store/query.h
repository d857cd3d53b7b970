#pragma once
#include "store/dataset.h"
#include "store/pagecache.h"

#include <QHash>
#include <QVector>

class Database;

// A statement set at run time. Values are bound, never pasted into the text: SQL.add lines,
// bind them with addBindValue in the order of their "?" marks, then open (rows) or execSql.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(Database *db, QObject *parent = nullptr);
    Database *database() const { return m_db; }

    void clearSql();
    void addLine(const QString &line);
    void setSql(const QString &sql);
    QString sql() const { return m_lines.join(QStringLiteral("\r\n")); }
    void addBindValue(const QVariant &value) { m_binds << value; }
    void setBindValues(const QVariantList &values) { m_binds = values; }
    QVariantList bindValues() const { return m_binds; }

    // Runs a SELECT and keeps its rows; goes to the first row and runs the after-move event.
    void open();
    // Keyed mode: opens on keys that the statement found elsewhere (on another connection),
    // as open would have after running it here.
    void openKeys(const QVector<qint64> &keys);
    // Keyed mode, open: more keys after the last row (hits still arriving); the current record
    // stays.
    void appendKeys(const QVector<qint64> &keys);
    // Runs a statement that returns no rows (UPDATE, DELETE); returns the rows affected.
    int execSql();
    void close();
    bool isActive() const override { return m_active; }

    // Keyed mode: the statement returns record keys of one table in its first column; the
    // query keeps only those keys and offers every column of the table, reading a record's
    // values when it becomes current (or a page of rows when a view asks), so a statement with
    // many hits holds no long texts. An empty table name turns the mode off.
    void setKeyedTable(const QString &table, const QString &keyColumn);
    QString keyedTable() const { return m_keyTable; }
    // Record key of a row, or of the current row; 0 when none (keyed mode only).
    qint64 keyAt(int row) const { return m_keys.value(row); }
    qint64 key() const { return m_active && m_row >= 0 && m_row < m_keys.size() ? m_keys[m_row] : 0; }
    // Keyed mode, after another program changed the table: keeps the rows whose records are
    // still there, in their order, reads them afresh and stays on the current record while it
    // is there (else on the row where it was). The statement is not run again.
    void refreshKeys();

    int recordCount() const override { return m_keyTable.isEmpty() ? m_rows.size() : m_keys.size(); }
    QVariant valueAt(int row, const QString &field) override;
    QVariant currentValue(int column) const override;

protected:
    void loadCurrent() override;

private:
    void openKeyed();
    Database *m_db;
    QStringList m_lines;
    QVariantList m_binds;
    bool m_active = false;
    QVector<QVector<QVariant>> m_rows;
    QString m_keyTable;
    QString m_keyColumn;
    QVector<qint64> m_keys;
    QVector<QVariant> m_current;
    PageCache m_pageCache;
};
