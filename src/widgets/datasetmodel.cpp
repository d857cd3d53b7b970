#include "widgets/datasetmodel.h"
#include "platform/application.h"
#include "store/dataset.h"

DataSetModel::DataSetModel(DataSet *set, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_set(set), m_columns(std::move(columns))
{
    m_rowCount = liveRowCount();
    m_markedRow = currentRow();
    connect(set, &DataSet::rowsChanged, this, &DataSetModel::reset);
    // Rows that arrive while a list is read keep its selection and scroll position.
    connect(set, &DataSet::rowsAppended, this, [this] {
        const int rows = liveRowCount();
        if (rows <= m_rowCount)
            return;
        beginInsertRows(QModelIndex(), m_rowCount, rows - 1);
        m_rowCount = rows;
        endInsertRows();
    });
    connect(set, &DataSet::currentChanged, this, &DataSetModel::currentChanged);
    // A query moves without currentChanged.
    connect(set, &DataSet::afterScroll, this, &DataSetModel::markCurrentRow);
    connect(set, &QObject::destroyed, this, &DataSetModel::reset);
}

int DataSetModel::liveRowCount() const
{
    return m_set && m_set->isActive() ? m_set->recordCount() : 0;
}

int DataSetModel::currentRow() const
{
    return m_set ? m_set->recNo() - 1 : -1;
}

void DataSetModel::reset()
{
    beginResetModel();
    m_rowCount = liveRowCount();
    m_markedRow = currentRow();
    endResetModel();
}

// A post or a filter moves the cursor before it reports its new rows: a row the views do not
// know yet is left to the reset that follows.
void DataSetModel::currentChanged()
{
    const int row = currentRow();
    if (row >= 0 && row < m_rowCount)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    markCurrentRow();
}

void DataSetModel::markCurrentRow()
{
    const int row = currentRow();
    if (row == m_markedRow)
        return;
    const int was = m_markedRow;
    m_markedRow = row;
    if (was >= 0 && was < m_rowCount)
        emit headerDataChanged(Qt::Vertical, was, was);
    if (row >= 0 && row < m_rowCount)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_set || index.row() >= rowCount() || index.row() >= liveRowCount())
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
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section == m_markedRow)
        return QStringLiteral("◀");
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString();
    return QVariant();
}
