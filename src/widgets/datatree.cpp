#include "datatree.h"
#include "table.h"

#include <QHeaderView>
#include <QSet>
#include <QStandardItemModel>

DataTree::DataTree(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(19);
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setUniformRowHeights(true);
    setAnimated(false);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
}

void DataTree::bind(Table *table, const QString &keyField, const QString &parentField, const QString &displayField)
{
    m_table = table;
    m_keyField = keyField;
    m_parentField = parentField;
    m_displayField = displayField;
    connect(table, &DataSet::afterScroll, this, [this] { followTable(); });
    connect(table, &DataSet::rowsChanged, this, [this] { reload(); });
    reload();
}

void DataTree::setNodeIcons(const QIcon &node)
{
    m_icon = node;
    for (QStandardItem *item : std::as_const(m_nodes))
        item->setIcon(node);
}

void DataTree::reload()
{
    if (!m_table)
        return;
    const qint64 keep = m_table->isActive() && m_table->recordCount() > 0 && m_table->state() == DataSet::Browse
                            ? m_table->fieldByName(m_keyField).asInteger()
                            : 0;
    m_reloading = true;
    m_model->clear();
    m_nodes.clear();
    if (m_table->isActive()) {
        struct Row { qint64 key; qint64 parent; QString title; };
        QVector<Row> rows;
        const int n = m_table->recordCount();
        rows.reserve(n);
        for (int r = 0; r < n; ++r)
            rows.append({m_table->valueAt(r, m_keyField).toLongLong(), m_table->valueAt(r, m_parentField).toLongLong(),
                         m_table->valueAt(r, m_displayField).toString()});
        QHash<qint64, QStandardItem *> items;
        for (const Row &row : rows) {
            auto *item = new QStandardItem(m_icon, row.title);
            item->setData(row.key, KeyRole);
            item->setEditable(false);
            item->setToolTip(row.title);
            items.insert(row.key, item);
        }
        QHash<qint64, qint64> parentOf;
        for (const Row &row : rows)
            parentOf.insert(row.key, row.parent);
        // A node reaches the top by following parents; one that never does (a cycle) is a root.
        auto reachesTop = [&](qint64 key) {
            QSet<qint64> seen;
            qint64 k = key;
            while (true) {
                const qint64 p = parentOf.value(k);
                if (p == 0 || !items.contains(p))
                    return true;
                if (seen.contains(p) || p == key)
                    return false;
                seen.insert(k);
                k = p;
            }
        };
        for (const Row &row : rows) {
            QStandardItem *item = items.value(row.key);
            const bool top = row.parent == 0 || !items.contains(row.parent) || !reachesTop(row.key);
            if (top)
                m_model->appendRow(item);
            else
                items.value(row.parent)->appendRow(item);
        }
        m_nodes = items;
    }
    m_reloading = false;
    if (keep)
        selectKey(keep);
}

qint64 DataTree::selectedKey() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.data(KeyRole).toLongLong() : 0;
}

bool DataTree::selectKey(qint64 key)
{
    QStandardItem *item = m_nodes.value(key);
    if (!item)
        return false;
    const QModelIndex index = item->index();
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

void DataTree::onCurrentChanged(const QModelIndex &current)
{
    if (m_reloading || !current.isValid() || !m_table)
        return;
    if (!m_syncing) {
        // Lowered again even when locate throws, or the tree would stop moving the table.
        m_syncing = true;
        const struct Lower { bool &flag; ~Lower() { flag = false; } } lower{m_syncing};
        m_table->locate(m_keyField, current.data(KeyRole));
    }
    emit nodeChanged();
}

void DataTree::followTable()
{
    if (m_syncing || m_reloading || !m_table || m_table->state() != DataSet::Browse || m_table->recordCount() == 0)
        return;
    const qint64 key = m_table->fieldByName(m_keyField).asInteger();
    if (key == selectedKey())
        return;
    m_syncing = true;
    selectKey(key);
    m_syncing = false;
}
