#pragma once
#include "dataset.h"

#include <QVector>

class Database;

// A statement set at run time. Values are bound, never pasted into the text: SQL.add lines,
// bind them with addBindValue in the order of their "?" marks, then open (rows) or execSql.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(Database *db, QObject *parent = nullptr);

    void clearSql();
    void addLine(const QString &line);
    void setSql(const QString &sql);
    QString sql() const { return m_lines.join(QStringLiteral("\r\n")); }
    void addBindValue(const QVariant &value) { m_binds << value; }
    void setBindValues(const QVariantList &values) { m_binds = values; }
    QVariantList bindValues() const { return m_binds; }

    // Runs a SELECT and keeps its rows; goes to the first row and runs the after-move event.
    void open();
    // Runs a statement that returns no rows (UPDATE, DELETE); returns the rows affected.
    int execSql();
    void close();
    bool isActive() const override { return m_active; }

    int recordCount() const override { return m_rows.size(); }
    QVariant valueAt(int row, const QString &field) override;
    QVariant currentValue(int column) const override;

protected:
    void loadCurrent() override {}

private:
    Database *m_db;
    QStringList m_lines;
    QVariantList m_binds;
    bool m_active = false;
    QVector<QVector<QVariant>> m_rows;
};
