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
    QPointer<DataSet> m_set;
    QVector<Column> m_columns;
};
