#include "widgets/datasetmodel.h"
#include "platform/application.h"
#include "store/dataset.h"

DataSetModel::DataSetModel(DataSet *set, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_set(set), m_columns(std::move(columns))
{
    connect(set, &DataSet::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(set, &DataSet::currentChanged, this, [this] {
        if (!m_set || !m_set->isActive())
            return;
        const int row = m_set->recNo() - 1;
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_set || !m_set->isActive())
        return 0;
    return m_set->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_set || index.row() >= rowCount())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        // Qt asks while it paints: a failed read shows an empty cell and is reported afterwards.
        QString text;
        Application::guarded([&] { text = m_set->valueAt(index.row(), m_columns[index.column()].field).toString(); });
        if (role == Qt::DisplayRole)
            text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        return text;
    }
    if (role == Qt::TextAlignmentRole)
        // Flush right in a mirrored view too; each row's direction comes from its own text.
        return int(Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute);
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].title;
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && m_set && m_set->recNo() - 1 == section)
        return QStringLiteral("◀");
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QVariant();
}
