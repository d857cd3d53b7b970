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

// A tree over a branch table, by key, parent and display fields. The whole table is loaded at
// once; siblings keep the table's index order. Selecting a node moves the table to that record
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
    QStandardItem *nodeOf(qint64 key) const { return m_nodes.value(key); }
    QStandardItemModel *treeModel() const { return m_model; }
    bool selectKey(qint64 key);
    void setNodeIcons(const QIcon &node);

    static constexpr int KeyRole = Qt::UserRole + 1;
    // The title's own direction (Qt::LayoutDirection) from its first strongly directed
    // character; LayoutDirectionAuto when it has none and follows the tree.
    static constexpr int TextDirectionRole = Qt::UserRole + 2;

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
    void build();
    void clearNodes();
    void onCurrentChanged(const QModelIndex &current);
    void followTable();

    Table *m_table = nullptr;
    QString m_keyField, m_parentField, m_displayField;
    QStandardItemModel *m_model;
    QHash<qint64, QStandardItem *> m_nodes;
    std::vector<QStandardItem *> m_order;  // every node, each after its parent
    QIcon m_icon;
    bool m_syncing = false;
    bool m_reloading = false;
};
