#include "widgets/datatree.h"
#include "platform/application.h"
#include "store/table.h"

#include <QHeaderView>
#include <QSet>
#include <algorithm>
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

// Tells views which nodes have children not read yet, and reads them when a view opens one.
class DataTreeModel : public QStandardItemModel
{
public:
    explicit DataTreeModel(DataTree *tree) : QStandardItemModel(tree), m_tree(tree) {}

    bool hasChildren(const QModelIndex &parent) const override
    {
        return pending(parent) || QStandardItemModel::hasChildren(parent);
    }
    bool canFetchMore(const QModelIndex &parent) const override { return pending(parent); }
    void fetchMore(const QModelIndex &parent) override
    {
        // Asked by a view or a tester from inside another change of this model: a level read
        // now would insert rows inside that change. It is read when asked again.
        if (changing > 0 || !pending(parent))
            return;
        // Qt asks while it lays out or handles a key: a failed read leaves the level unread and is
        // reported afterwards.
        QStandardItem *item = itemFromIndex(parent);
        Application::guarded([&] { m_tree->fetchChildren({item}); });
    }

    int changing = 0;  // the tree's own changes under way

private:
    static bool pending(const QModelIndex &parent)
    {
        return parent.isValid() && parent.data(DataTree::ChildrenPendingRole).toBool();
    }
    DataTree *m_tree;
};

namespace {
// Marks a change of the nodes by the tree itself, for its whole length.
struct NodesChanging
{
    explicit NodesChanging(QStandardItemModel *model) : model(static_cast<DataTreeModel *>(model))
    {
        ++this->model->changing;
    }
    ~NodesChanging() { --model->changing; }
    NodesChanging(const NodesChanging &) = delete;
    NodesChanging &operator=(const NodesChanging &) = delete;
    DataTreeModel *model;
};
}  // namespace

DataTree::DataTree(QWidget *parent) : QTreeView(parent), m_model(new DataTreeModel(this))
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
    const NodesChanging changing(m_model);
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
    // Parents before their children, as the nodes were read.
    QVector<qint64> expandedKeys;
    for (QStandardItem *item : m_order)
        if (item->hasChildren() && isExpanded(item->index()))
            expandedKeys << item->data(KeyRole).toLongLong();
    m_reloading = true;
    const struct Lower
    {
        bool &flag;
        ~Lower() { flag = false; }
    } lower{m_reloading};
    // The view lets go of the model while the nodes are rebuilt: following every change one by
    // one costs it the square of a deep tree's depth.
    QItemSelectionModel *selection = selectionModel();
    setModel(nullptr);
    delete selection;
    clearNodes();
    QList<QStandardItem *> open;
    try {
        if (m_table->isActive()) {
            build();
            // The open levels are read again, in one pass: a parent comes before its children.
            // One whose parent was closed is found on its own.
            fetchLevels(expandedKeys);
            for (const qint64 key : std::as_const(expandedKeys))
                if (QStandardItem *item = ensureLoaded(key)) {
                    fetchChildren({item});
                    if (item->hasChildren())
                        open << item;
                }
        }
    } catch (...) {
        selection = selectionModel();
        setModel(m_model);
        delete selection;
        throw;
    }
    selection = selectionModel();
    setModel(m_model);
    delete selection;
    // The view lays its rows out later, so expanding here only marks the nodes.
    for (QStandardItem *item : std::as_const(open))
        expand(item->index());
    m_reloading = false;
    if (keep)
        selectKey(keep);
}

// Qt deletes a subtree recursively and walks each node's whole subtree again on the way, which
// costs the square of a deep chain's depth; the nodes are taken apart from the leaves up instead.
void DataTree::clearNodes()
{
    const NodesChanging changing(m_model);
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
    m_cycleTops.clear();
    m_model->clear();
}

QStandardItem *DataTree::makeNode(const QString &title, qint64 key, bool hasChildren)
{
    auto *item = new QStandardItem(m_icon, title);
    item->setData(key, KeyRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    item->setData(int(ownDirection(title)), TextDirectionRole);
    item->setEditable(false);
    item->setToolTip(title);
    if (hasChildren)
        item->setData(true, ChildrenPendingRole);
    return item;
}

// The top level only: the records on no cycle whose parent is empty or names no record, and those
// on a cycle of parent links, which are found without reading the tree's rows in a sound tree.
void DataTree::build()
{
    const QVector<QPair<qint64, qint64>> unreached = m_table->treeUnreached(m_parentField);
    m_rowsRead += unreached.size();
    if (!unreached.isEmpty()) {
        // Each unreached record's parent is unreached too; each is walked once.
        QHash<qint64, qint64> parentOf;
        for (const auto &[key, parent] : unreached)
            parentOf.insert(key, parent);
        enum : char { OnWalk = 1, Done = 2 };
        QHash<qint64, char> mark;
        std::vector<qint64> walk;
        for (const auto &link : unreached) {
            walk.clear();
            qint64 k = link.first;
            while (parentOf.contains(k) && !mark.contains(k)) {
                mark.insert(k, OnWalk);
                walk.push_back(k);
                k = parentOf.value(k);
            }
            if (mark.value(k) == OnWalk) {
                qint64 c = k;
                do {
                    m_cycleTops.push_back(c);
                    c = parentOf.value(c);
                } while (c != k);
            }
            for (const qint64 w : walk)
                mark.insert(w, Done);
        }
        std::sort(m_cycleTops.begin(), m_cycleTops.end());
    }
    const QVector<qint64> cycleTops(m_cycleTops.begin(), m_cycleTops.end());
    const QVector<Table::TreeRow> rows = m_table->treeTopRows(m_parentField, {m_displayField}, cycleTops);
    m_rowsRead += rows.size();
    if (rows.isEmpty())
        return;
    QList<QStandardItem *> roots;
    roots.reserve(rows.size());
    for (const Table::TreeRow &row : rows) {
        if (m_nodes.contains(row.key))
            continue;
        QStandardItem *item = makeNode(row.values.value(0).toString(), row.key, row.hasChildren);
        roots << item;
        m_nodes.insert(row.key, item);
        m_order.push_back(item);
    }
    // An item given its first rows with no column yet inserts the column inside the row insert,
    // a change within a change that views and the model tester reject: the column comes first.
    const NodesChanging changing(m_model);
    m_model->setColumnCount(1);
    m_model->invisibleRootItem()->appendRows(roots);
}

void DataTree::fetchChildren(const QList<QStandardItem *> &parents)
{
    QVector<qint64> keys;
    for (QStandardItem *p : parents)
        keys << p->data(KeyRole).toLongLong();
    fetchLevels(keys);
}

// One read for the children of them all; a node read here whose own key comes later in keys
// gets its children in the same pass, so a path or a chain of open nodes costs a statement.
void DataTree::fetchLevels(const QVector<qint64> &keys)
{
    if (keys.isEmpty() || !m_table || !m_table->isActive())
        return;
    QVector<qint64> asked;
    for (const qint64 key : keys) {
        const QStandardItem *item = m_nodes.value(key);
        if (!item || item->data(ChildrenPendingRole).toBool())
            asked << key;
    }
    if (asked.isEmpty())
        return;
    const QVector<qint64> cycleTops(m_cycleTops.begin(), m_cycleTops.end());
    const QVector<Table::TreeRow> rows = m_table->treeChildRows(m_parentField, asked, {m_displayField}, cycleTops);
    m_rowsRead += rows.size();
    QHash<qint64, QVector<int>> byParent;
    for (int i = 0; i < rows.size(); ++i)
        byParent[rows[i].parent] << i;
    const NodesChanging changing(m_model);
    for (const qint64 key : std::as_const(asked)) {
        QStandardItem *p = m_nodes.value(key);
        if (!p || !p->data(ChildrenPendingRole).toBool())
            continue;
        p->setData(QVariant(), ChildrenPendingRole);
        QList<QStandardItem *> children;
        for (const int i : byParent.take(key)) {
            const Table::TreeRow &row = rows[i];
            // A record another editor moved since the tree was read may show already.
            if (m_nodes.contains(row.key))
                continue;
            QStandardItem *item = makeNode(row.values.value(0).toString(), row.key, row.hasChildren);
            m_nodes.insert(row.key, item);
            m_order.push_back(item);
            children << item;
        }
        if (children.isEmpty())
            continue;
        p->setColumnCount(1);
        p->appendRows(children);
    }
}

QStandardItem *DataTree::nodeOf(qint64 key)
{
    return ensureLoaded(key);
}

// Walks up from the record to the nearest node read, then reads the levels down to it.
QStandardItem *DataTree::ensureLoaded(qint64 key)
{
    if (QStandardItem *item = m_nodes.value(key))
        return item;
    if (!m_table || !m_table->isActive() || key == 0)
        return nullptr;
    constexpr int kStep = 64;
    std::vector<qint64> path;  // the record and its ancestors not read yet, nearest first
    QSet<qint64> seen;
    QStandardItem *anchor = nullptr;
    qint64 next = key;
    while (!anchor) {
        const QVector<QPair<qint64, qint64>> chain = m_table->treeAncestors(m_parentField, next, kStep - 1);
        for (const auto &[k, parent] : chain) {
            if ((anchor = m_nodes.value(k)))
                break;
            if (seen.contains(k))
                return nullptr;
            seen.insert(k);
            path.push_back(k);
        }
        // The top reached without a node read: the record is not in the tree as read.
        if (!anchor && chain.size() < kStep)
            return nullptr;
        if (!anchor)
            next = chain.last().second;
    }
    // The anchor's level and every level on the way down, the record's own children excepted.
    QVector<qint64> levels{anchor->data(KeyRole).toLongLong()};
    for (auto it = path.crbegin(); it + 1 != path.crend(); ++it)
        levels << *it;
    fetchLevels(levels);
    return m_nodes.value(key);
}

qint64 DataTree::selectedKey() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.data(KeyRole).toLongLong() : 0;
}

bool DataTree::selectKey(qint64 key)
{
    // Levels read on the way in are laid out once, with the expansion below.
    if (!m_nodes.contains(key))
        scheduleDelayedItemsLayout();
    QStandardItem *item = ensureLoaded(key);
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
