#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include "store/dataset.h"

// A table model over a dataset's rows. Values are read on demand, so a view of a large
// dataset reads only the rows it draws.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
    };
    DataSetModel(DataSet *set, QVector<Column> columns, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_set; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int liveRowCount() const;
    int currentRow() const;
    void reset();
    void currentChanged();
    void markCurrentRow();

    QPointer<DataSet> m_set;
    QVector<Column> m_columns;
    // What the views were last told: rows change only through a reset, and the row marked as
    // current only with a header change.
    int m_rowCount = 0;
    int m_markedRow = -1;
};
