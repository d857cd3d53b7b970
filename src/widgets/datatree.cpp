#include "widgets/datatree.h"
#include "platform/application.h"
#include "store/table.h"

#include <QHeaderView>
#include <QSet>
#include <QStandardItemModel>

#include <vector>

namespace {
// The direction of the first strongly directed character; Auto when there is none.
Qt::LayoutDirection ownDirection(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirL: return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL: return Qt::RightToLeft;
        default: break;
        }
    }
    return Qt::LayoutDirectionAuto;
}
}

void TreeTitleDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant own = index.data(DataTree::TextDirectionRole);
    if (!own.isValid() || option->text.isEmpty())
        return;
    // The row keeps the view's direction (the picture stays on the reading side); the title is
    // isolated in its own direction inside it.
    const auto direction = Qt::LayoutDirection(own.toInt());
    if (direction != Qt::LayoutDirectionAuto && direction != option->direction)
        option->text = QChar(direction == Qt::LeftToRight ? 0x2066 : 0x2067) + option->text + QChar(0x2069);
}

DataTree::DataTree(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setItemDelegate(new TreeTitleDelegate(this));
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIndentation(19);
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setUniformRowHeights(true);
    setAnimated(false);
}

void DataTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // Called from Qt's mouse, key and selection handling: a failed move is reported afterwards.
    Application::guarded([&] { onCurrentChanged(current); });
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
    QSet<qint64> expandedKeys;
    for (auto it = m_nodes.cbegin(); it != m_nodes.cend(); ++it)
        if (it.value()->hasChildren() && isExpanded(it.value()->index()))
            expandedKeys.insert(it.key());
    m_reloading = true;
    // The view lets go of the model while the nodes are rebuilt: following every change one by
    // one costs it the square of a deep tree's depth.
    QItemSelectionModel *selection = selectionModel();
    setModel(nullptr);
    delete selection;
    clearNodes();
    if (m_table->isActive())
        build();
    selection = selectionModel();
    setModel(m_model);
    delete selection;
    // The view lays its rows out later, so expanding here only marks the nodes.
    for (const qint64 key : std::as_const(expandedKeys))
        if (QStandardItem *item = m_nodes.value(key))
            expand(item->index());
    m_reloading = false;
    if (keep)
        selectKey(keep);
}

// Qt deletes a subtree recursively and walks each node's whole subtree again on the way, which
// costs the square of a deep chain's depth; the nodes are taken apart from the leaves up instead.
void DataTree::clearNodes()
{
    // Out of the model in one step, every node walked once.
    if (m_model->rowCount() > 0)
        m_model->invisibleRootItem()->takeColumn(0);
    for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
        QStandardItem *item = *it;
        if (QStandardItem *parent = item->parent())
            parent->takeChild(item->row());
        delete item;
    }
    m_order.clear();
    m_nodes.clear();
    m_model->clear();
}

// Linear in the number of records, however deep the tree: each record's parent is found once,
// cycles are found in one walk, and nodes are hung from the top down.
void DataTree::build()
{
    // Every row's fields in one statement, not a page of rows at a time.
    const QVector<QVector<QVariant>> values = m_table->allValues({m_keyField, m_displayField, m_parentField});
    const int n = int(values.size());
    if (n <= 0)
        return;
    const size_t count = size_t(n);
    std::vector<QStandardItem *> items(count);
    std::vector<qint64> keys(count);
    std::vector<qint64> parents(count);
    QHash<qint64, int> rowOf;
    rowOf.reserve(n);
    for (int r = 0; r < n; ++r) {
        const qint64 key = keys[r] = values[r][0].toLongLong();
        const QString title = values[r][1].toString();
        parents[r] = values[r][2].toLongLong();
        auto *item = new QStandardItem(m_icon, title);
        item->setData(key, KeyRole);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        item->setData(int(ownDirection(title)), TextDirectionRole);
        item->setEditable(false);
        item->setToolTip(title);
        items[r] = item;
        rowOf.insert(key, r);
    }
    // A parent of 0 or one that names no record: a top-level node.
    std::vector<int> parentRow(count, -1);
    for (int r = 0; r < n; ++r)
        if (parents[r] != 0)
            parentRow[r] = rowOf.value(parents[r], -1);
    // A node on a cycle of parent links shows at the top; each node is walked once.
    enum : char { Unseen, OnWalk, Done };
    std::vector<char> mark(count, Unseen);
    std::vector<bool> top(count, false);
    std::vector<int> walk;
    for (int start = 0; start < n; ++start) {
        walk.clear();
        int r = start;
        while (r >= 0 && mark[r] == Unseen) {
            mark[r] = OnWalk;
            walk.push_back(r);
            r = parentRow[r];
        }
        if (r >= 0 && mark[r] == OnWalk) {
            int c = r;
            do {
                top[c] = true;
                c = parentRow[c];
            } while (c != r);
        }
        for (const int w : walk)
            mark[w] = Done;
    }
    // Siblings in table order. The top level goes in first and every node is hung on its parent
    // before its own children are, so that no insert walks a subtree.
    std::vector<std::vector<int>> children(count);
    QList<QStandardItem *> roots;
    std::vector<int> order;
    order.reserve(count);
    for (int r = 0; r < n; ++r) {
        if (parentRow[r] < 0 || top[r]) {
            roots.append(items[r]);
            order.push_back(r);
        } else {
            children[parentRow[r]].push_back(r);
        }
    }
    // An item given its first rows with no column yet inserts the column inside the row insert,
    // a change within a change that views and the model tester reject: the column comes first.
    m_model->setColumnCount(1);
    m_model->invisibleRootItem()->appendRows(roots);
    m_order.reserve(count);
    for (size_t i = 0; i < order.size(); ++i) {
        const int r = order[i];
        m_order.push_back(items[r]);
        if (children[r].empty())
            continue;
        QList<QStandardItem *> row;
        row.reserve(qsizetype(children[r].size()));
        for (const int c : children[r]) {
            row.append(items[c]);
            order.push_back(c);
        }
        items[r]->setColumnCount(1);
        items[r]->appendRows(row);
    }
    m_nodes.reserve(n);
    for (int r = 0; r < n; ++r)
        m_nodes.insert(keys[r], items[r]);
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
    // With the layout put off, expanding only marks the nodes and one pass lays them out; laid
    // out one by one, a deep chain of nodes costs the square of its depth.
    if (index.parent().isValid())
        scheduleDelayedItemsLayout();
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(index);
    scrollTo(index);
    return true;
}

QRegion DataTree::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion rows;
    const int width = viewport()->width();
    for (const QModelIndex &index : selection.indexes()) {
        const QRect r = visualRect(index);
        if (r.isValid())
            rows += QRect(0, r.top(), width, r.height());
    }
    return rows;
}

void DataTree::onCurrentChanged(const QModelIndex &current)
{
    if (m_reloading || !current.isValid() || !m_table)
        return;
    if (!m_syncing) {
        // Lowered again even when locate throws, or the tree would stop moving the table.
        m_syncing = true;
        const struct Lower
        {
            bool &flag;
            ~Lower() { flag = false; }
        } lower{m_syncing};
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
