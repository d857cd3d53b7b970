#pragma once
#include "store/dataset.h"
#include "store/pagecache.h"

#include <QHash>
#include <QVector>
#include <functional>

class Database;

// A cursor over one table in an index order, optionally filtered by "Column = number".
// It holds only the record keys of its view and the fields of the current record, so
// opening a large table reads no texts; other rows are read in small pages when a view asks.
class Table : public DataSet
{
    Q_OBJECT
public:
    Table(Database *db, const QString &tableName, QObject *parent = nullptr);

    QString tableName() const { return m_table; }
    // Columns separated by ";", as "Parent;ItemOrder;SubID". Empty: the table's own order.
    void setIndexFieldNames(const QString &names);

    // "P = 12" (any column, a whole number); an empty text shows every record. Replacing it on
    // an open table reloads the view, goes to the first record and runs the after-move event.
    void setFilter(const QString &filter);
    QString filter() const { return m_filterText; }

    void open();
    void close();
    bool isActive() const override { return m_active; }
    // Reloads the view from the file, staying on the current record where it still shows.
    void refresh();
    // Reads the current record again, and nothing else (its row in a view repaints); false,
    // with nothing changed, when it is no longer stored.
    bool refreshCurrent();

    int recordCount() const override { return m_keys.size(); }
    qint64 key() const;  // record key of the current record, 0 when none
    qint64 keyAt(int row) const { return m_keys.value(row); }

    // Makes the first record whose column equals value current; false (and no move) if none.
    bool locate(const QString &field, const QVariant &value);

    void insert();
    void edit();
    // Edits the record as stored now, except that field counts as holding seen, the value the
    // user was shown: the post writes only while it still does (Conflict when another editor
    // changed it since), whatever became of the other fields.
    void editExpecting(const QString &field, const QVariant &seen);
    // Writes the pending record in a transaction of its own. When the write fails, or the
    // check below refuses it, nothing is stored and the record stays pending for the caller to
    // correct or cancel. An edited record is written only if it is still stored as edit() read
    // it; otherwise the post throws StoreError (kind Conflict, or Refused when it is gone).
    void post();
    // Runs inside the post's transaction, before the record is written, with the pending
    // record current; throws StoreError (kind Refused) to refuse the write.
    // Posts; when that fails the pending record is dropped before the error goes on, so that
    // no later move of the cursor writes it after all (a move the user gave up on).
    void postOrCancel();
    void setPostCheck(std::function<void(Table &)> check) { m_postCheck = std::move(check); }
    // After a post refused because another editor changed the record (StoreError Conflict):
    // reads the record as it is stored now and keeps the values typed here over it, so that
    // the next post writes them knowingly. Nothing happens outside editing.
    void reloadKeepingEdits();
    // The same, keeping only the values set here of the named fields (letters' case aside);
    // every other field takes the stored value and counts as unchanged.
    void reloadKeepingEdits(const QStringList &fields);
    void cancel();
    void remove();  // delete

    QByteArray blob(const QString &field);
    // Reads the file into the column of the record being edited or inserted.
    void loadBlobFromFile(const QString &field, const QString &path);

    QVariant valueAt(int row, const QString &field) override;
    // The values of some fields for every row of the view, row by row, in one statement: for a
    // view that shows the whole table at once (a tree of every branch).
    QVector<QVector<QVariant>> allValues(const QStringList &fields);

    // A tree over the view by a parent field, read a level at a time. A row's parent is its
    // parent field; a row whose parent is empty, 0 or names no row of the view is at the top.
    struct TreeRow
    {
        qint64 key = 0;
        qint64 parent = 0;
        QVector<QVariant> values;  // the fields asked for
        bool hasChildren = false;  // some other row of the view, not one of `notChildren`, names it
    };
    // The top rows, and the rows `alsoTop` names, in the view's order.
    QVector<TreeRow> treeTopRows(const QString &parentField, const QStringList &fields, const QVector<qint64> &alsoTop);
    // The rows whose parent is one of `parents`, except `notChildren`, in the view's order.
    QVector<TreeRow> treeChildRows(const QString &parentField, const QVector<qint64> &parents,
                                   const QStringList &fields, const QVector<qint64> &notChildren);
    // Key and parent of every row that no walk down from the top reaches: rows on a cycle of
    // parent links and the rows below them. Empty, after one count, in a sound tree.
    QVector<QPair<qint64, qint64>> treeUnreached(const QString &parentField);
    // Key and parent of the row `key` and of up to `limit` of its ancestors, nearest first.
    QVector<QPair<qint64, qint64>> treeAncestors(const QString &parentField, qint64 key, int limit);
    QVariant currentValue(int column) const override;
    void setCurrentValue(int column, const QVariant &value) override;

signals:
    void beforeDelete(Table *table);
    void afterPost(Table *table);

protected:
    void checkBrowseMode() override;
    void loadCurrent() override;

private:
    void loadKeys();
    // The stored values of the key's record, or an empty list when there is none.
    QVector<QVariant> readRecord(qint64 key);
    void checkActive() const;
    void reloadAndKeep(qint64 key, int fallbackRow);
    struct TreeSql;
    TreeSql treeSql(const QString &parentField) const;
    QVector<TreeRow> treeRows(const TreeSql &sql, const QStringList &fields, const QString &where,
                              const QVariantList &whereValues, const QVector<qint64> &notChildren);

    Database *m_db;
    QString m_table;
    QStringList m_order;
    QString m_filterText;
    QString m_filterColumn;
    qint64 m_filterValue = 0;
    bool m_active = false;
    QVector<qint64> m_keys;
    QVector<QVariant> m_record;  // current record as stored
    QVector<QVariant> m_buffer;  // record being edited or inserted
    QVector<bool> m_changed;
    bool m_modified = false;
    int m_rowBeforeInsert = 0;
    PageCache m_pageCache;
    std::function<void(Table &)> m_postCheck;
};
