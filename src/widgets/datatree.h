#pragma once
#include <QHash>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <vector>

class QStandardItem;
class QStandardItemModel;
class Table;

// Draws a node's title in the direction of its own text (a title that starts with a Latin word
// reads left to right inside the right-to-left tree), flush with the tree's reading edge.
class TreeTitleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// A tree over a branch table, by key, parent and display fields. A level is read when it is first
// opened (expanded, or on the way to a node asked for by key); siblings keep the table's index
// order. Selecting a node moves the table to that record
// before nodeChanged is emitted, and moving the table selects the record's node (expanding its
// ancestors). A record whose parent names no record, or that sits in a cycle, shows at the top.
// A reload keeps the expanded nodes and the selected one.
class DataTree : public QTreeView
{
    Q_OBJECT
public:
    explicit DataTree(QWidget *parent = nullptr);

    void bind(Table *table, const QString &keyField, const QString &parentField, const QString &displayField);
    Table *table() const { return m_table; }
    // Rebuilds the nodes from the table, keeping the selection and the expanded nodes where it can.
    void reload();
    qint64 selectedKey() const;  // 0 when nothing is selected
    // The node of a record, reading the levels above it that are not read yet; nullptr when the
    // table shows no such record.
    QStandardItem *nodeOf(qint64 key);
    // The records the tree has read from its table since it was bound, every reload included.
    qint64 rowsRead() const { return m_rowsRead; }
    QStandardItemModel *treeModel() const { return m_model; }
    bool selectKey(qint64 key);
    void setNodeIcons(const QIcon &node);

    static constexpr int KeyRole = Qt::UserRole + 1;
    // The title's own direction (Qt::LayoutDirection) from its first strongly directed
    // character; LayoutDirectionAuto when it has none and follows the tree.
    static constexpr int TextDirectionRole = Qt::UserRole + 2;
    // Set on a node whose children exist but are not read yet.
    static constexpr int ChildrenPendingRole = Qt::UserRole + 3;

signals:
    // The selected node changed, for whatever reason; the table is already on its record.
    void nodeChanged();

protected:
    // Also when a reload gives the view a new selection model.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // The selection is drawn across the whole row, branch area included, so the whole row is
    // repainted when it changes.
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    friend class DataTreeModel;
    void build();
    void clearNodes();
    QStandardItem *makeNode(const QString &title, qint64 key, bool hasChildren);
    // Reads and hangs the children of those of the nodes whose children are not read yet.
    void fetchChildren(const QList<QStandardItem *> &parents);
    // The same for the nodes of these keys, in this order (parents first).
    void fetchLevels(const QVector<qint64> &keys);
    QStandardItem *ensureLoaded(qint64 key);
    void onCurrentChanged(const QModelIndex &current);
    void followTable();

    Table *m_table = nullptr;
    QString m_keyField, m_parentField, m_displayField;
    QStandardItemModel *m_model;
    QHash<qint64, QStandardItem *> m_nodes;
    std::vector<QStandardItem *> m_order;  // every node read, each after its parent
    std::vector<qint64> m_cycleTops;       // records on a cycle of parent links: shown at the top
    qint64 m_rowsRead = 0;
    QIcon m_icon;
    bool m_syncing = false;
    bool m_reloading = false;
};
