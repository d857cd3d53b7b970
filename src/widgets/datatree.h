#pragma once
#include <QHash>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;
class Table;

// A tree over a branch table, by key, parent and display fields. The whole table is loaded at
// once; siblings keep the table's index order. Selecting a node moves the table to that record
// before nodeChanged is emitted, and moving the table selects the record's node (expanding its
// ancestors). A record whose parent names no record, or that sits in a cycle, shows at the top.
class DataTree : public QTreeView
{
    Q_OBJECT
public:
    explicit DataTree(QWidget *parent = nullptr);

    void bind(Table *table, const QString &keyField, const QString &parentField, const QString &displayField);
    Table *table() const { return m_table; }
    // Rebuilds the nodes from the table, keeping the selection where it can.
    void reload();
    qint64 selectedKey() const;  // 0 when nothing is selected
    QStandardItem *nodeOf(qint64 key) const { return m_nodes.value(key); }
    QStandardItemModel *treeModel() const { return m_model; }
    bool selectKey(qint64 key);
    void setNodeIcons(const QIcon &node);

    static constexpr int KeyRole = Qt::UserRole + 1;

signals:
    // The selected node changed, for whatever reason; the table is already on its record.
    void nodeChanged();

private:
    void onCurrentChanged(const QModelIndex &current);
    void followTable();

    Table *m_table = nullptr;
    QString m_keyField, m_parentField, m_displayField;
    QStandardItemModel *m_model;
    QHash<qint64, QStandardItem *> m_nodes;
    QIcon m_icon;
    bool m_syncing = false;
    bool m_reloading = false;
};
