/*
 * Works as a cursor over one table: the keys of all rows in view are held in memory, and records
 * are read by key when needed. loadKeys() fills m_keys from the filter and order, m_row points
 * into it, and m_record holds that row as stored. A pending insert or edit lives in m_buffer and
 * m_changed until post() writes it or cancel() drops it; refresh(), locate() and setFilter()
 * settle it first through checkBrowseMode(). The tree functions query the table themselves, with
 * the same filter and order.
 */
#include "store/table.h"
#include "store/database.h"
#include "store/sqlnames.h"
#include "store/storeerror.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

Table::Table(Database *db, const QString &tableName, QObject *parent) : DataSet(parent), m_db(db), m_table(tableName)
{
    connect(m_db, &Database::rolledBack, this, [this] {
        if (m_active) {
            // Browse is set before key() is called, because key() returns 0 during an insert and
            // the place would then rest on the row number alone. A pending insert or edit is
            // dropped by this.
            m_state = Browse;
            m_modified = false;
            try {
                reloadAndKeep(key(), m_row);
            } catch (const StoreError &e) {
                // A server out of reach: the rows stay as shown until the reconnection, which
                // tells every view to reload.
                if (e.kind() != StoreError::Kind::ServerUnreachable)
                    throw;
            }
        }
    });
}

void Table::setIndexFieldNames(const QString &names)
{
    // Names are separated by semicolons, and empty parts are skipped. On a closed table they are
    // only stored; open() checks them against the columns.
    m_order.clear();
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_order << n.trimmed();
    if (m_active)
        reloadAndKeep(key(), m_row);
}

void Table::setFilter(const QString &filter)
{
    const QString text = filter.trimmed();
    QString column;
    qint64 value = 0;
    if (!text.isEmpty()) {
        // One form is understood, a column equal to a whole number: "Parent = 12" gives the column
        // Parent and the value 12. Parsing ends before any member changes, so a refused text
        // leaves the former filter in force.
        static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*([-+]?\\d+)$"));
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch())
            throw StoreError(QStringLiteral("Unsupported filter '%1'").arg(filter));
        column = m.captured(1);
        value = m.captured(2).toLongLong();
    }
    // A pending edit is settled while the old filter still holds. If its post throws, neither the
    // filter nor the rows have changed.
    if (m_active)
        checkBrowseMode();
    m_filterText = filter;
    m_filterColumn = column;
    m_filterValue = value;
    if (m_active) {
        loadKeys();
        first();
        // Views over the cursor show other rows now, even when their number stayed the same.
        emit rowsChanged();
    }
}

void Table::open()
{
    if (m_active)
        return;
    // LIMIT 0 brings the column names without reading a row. Their order here is the order of the
    // values in m_record, m_buffer and m_changed.
    QSqlQuery q = m_db->exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(m_db->ident(m_table)));
    const QSqlRecord rec = q.record();
    m_columns.clear();
    for (int i = 0; i < rec.count(); ++i)
        m_columns << rec.fieldName(i);
    // Both checks come before m_active is set, so a wrong filter or index field leaves the table
    // closed.
    if (!m_filterColumn.isEmpty() && fieldIndex(m_filterColumn) < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(m_filterColumn));
    for (const QString &c : m_order)
        if (fieldIndex(c) < 0)
            throw StoreError(QStringLiteral("Index field '%1' not found in %2").arg(c, m_table));
    m_active = true;
    m_state = Browse;
    loadKeys();
    first();
    emit rowsChanged();
}

void Table::close()
{
    if (!m_active)
        return;
    m_active = false;
    m_state = Inactive;
    m_keys.clear();
    m_record.clear();
    m_buffer.clear();
    m_pageCache.clear();
    emit rowsChanged();
}

void Table::checkActive() const
{
    if (!m_active)
        throw StoreError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Reads the keys in view in their order but leaves m_row alone, so each caller must set the
// position and load the record afterwards.
void Table::loadKeys()
{
    const QString key = m_db->keyColumn(m_table);
    QString sql = QStringLiteral("SELECT %2 FROM %1").arg(m_db->ident(m_table), key);
    QVariantList values;
    if (!m_filterColumn.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(m_db->ident(m_filterColumn));
        values << m_filterValue;
    }
    QStringList order;
    // A null sorts as 0, so SQLite and the server agree on its place. The key comes last to settle
    // ties: an order by Parent becomes ORDER BY COALESCE(Parent, 0), key, and equal rows keep
    // their order from one load to the next.
    for (const QString &c : m_order)
        order << QStringLiteral("COALESCE(%1, 0)").arg(m_db->ident(c));
    order << key;
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    QSqlQuery q = m_db->exec(sql, values);
    m_keys.clear();
    while (q.next())
        m_keys.append(q.value(0).toLongLong());
    m_pageCache.clear();
}

// Returns 0 when there is no stored current record: closed, empty, or on a row still being
// inserted. Callers take 0 as "none".
qint64 Table::key() const
{
    if (!m_active || m_state == Insert || m_row < 0 || m_row >= m_keys.size())
        return 0;
    return m_keys[m_row];
}

void Table::loadCurrent()
{
    // The record gets one null per column first, so that it has its full width even when there is
    // no row, or when the row has been deleted since the keys were read.
    m_record = QVector<QVariant>(m_columns.size());
    if (m_row < 0 || m_row >= m_keys.size()) {
        emit currentChanged();
        return;
    }
    const QVector<QVariant> stored = readRecord(m_keys[m_row]);
    if (!stored.isEmpty())
        m_record = stored;
    emit currentChanged();
}

QVector<QVariant> Table::readRecord(qint64 key)
{
    // An empty result means that the row is gone; a row that exists gives one value per column,
    // null or not.
    QSqlQuery q = m_db->exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_db->ident(m_table), m_db->keyColumn(m_table)), {key});
    QVector<QVariant> record;
    if (q.next()) {
        record.resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            record[i] = q.value(i);
    }
    return record;
}

// Reads the current record again without reloading the keys. It returns false when there is none
// or it has been deleted, and then the old values stay in place.
bool Table::refreshCurrent()
{
    checkActive();
    checkBrowseMode();
    const qint64 k = key();
    if (k == 0)
        return false;
    const QVector<QVariant> stored = readRecord(k);
    if (stored.isEmpty())
        return false;
    // The page cache may still hold the older values of this key, which valueAt() would show once
    // the cursor has moved away.
    m_pageCache.forget(k);
    m_record = stored;
    emit currentChanged();
    return true;
}

void Table::reloadAndKeep(qint64 k, int fallbackRow)
{
    loadKeys();
    // The key is looked for first, as its row number may have changed. If it is gone, the nearest
    // valid row is taken: with 5 keys left and a fallback of 7, row 4. With no keys the row is 0
    // and loadCurrent() gives nulls.
    int row = k ? m_keys.indexOf(k) : -1;
    if (row < 0)
        row = qBound(0, fallbackRow, qMax(0, m_keys.size() - 1));
    m_row = row;
    m_bof = m_eof = false;
    loadCurrent();
    emit rowsChanged();
}

void Table::refresh()
{
    checkActive();
    checkBrowseMode();
    reloadAndKeep(key(), m_row);
}

bool Table::locate(const QString &field, const QVariant &value)
{
    checkActive();
    const int col = fieldIndex(field);
    if (col < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(field));
    checkBrowseMode();
    QString sql = QStringLiteral("SELECT %3 FROM %1 WHERE %2 = ?")
                      .arg(m_db->ident(m_table), m_db->ident(m_columns[col]), m_db->keyColumn(m_table));
    // The filter is repeated in the query so that rows out of view are not fetched. A key that
    // came into the table after the last load is not in m_keys and is passed over below.
    QVariantList values{value};
    if (!m_filterColumn.isEmpty()) {
        sql += QStringLiteral(" AND %1 = ?").arg(m_db->ident(m_filterColumn));
        values << m_filterValue;
    }
    QSqlQuery q = m_db->exec(sql, values);
    // The query has no ORDER BY, so the match highest up in the view is picked by row number:
    // matches at rows 9 and 4 give row 4. The cursor does not move when nothing matches.
    int best = -1;
    while (q.next()) {
        const int row = m_keys.indexOf(q.value(0).toLongLong());
        if (row >= 0 && (best < 0 || row < best))
            best = row;
    }
    if (best < 0)
        return false;
    setPosition(best);
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

QVariant Table::currentValue(int column) const
{
    if (m_state == Insert || m_state == Edit)
        return m_buffer.value(column);
    return m_record.value(column);
}

void Table::setCurrentValue(int column, const QVariant &value)
{
    if (m_state != Insert && m_state != Edit)
        throw StoreError(QStringLiteral("Dataset not in edit or insert mode"));
    m_buffer[column] = value;
    // The column counts as changed even when the new value equals the stored one, and post() will
    // write it.
    m_changed[column] = true;
    m_modified = true;
    emit currentChanged();
}

// Settles a pending state before the cursor moves or reloads: a modified record is posted, an
// untouched one dropped, so an insert without any value leaves no row behind. A failed post
// throws, and the caller's move does not happen.
void Table::checkBrowseMode()
{
    if (m_state == Insert || m_state == Edit) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Table::insert()
{
    checkActive();
    checkBrowseMode();
    // m_row keeps its value during the insert; this copy is where cancel() returns to, and where
    // post() falls back to when the new row is not in view.
    m_rowBeforeInsert = m_row;
    // The buffer starts as nulls, but post() names only the changed columns, so the others get the
    // defaults of the table.
    m_buffer = QVector<QVariant>(m_columns.size());
    m_changed = QVector<bool>(m_columns.size(), false);
    m_modified = false;
    m_state = Insert;
    m_eof = m_bof = false;
    emit currentChanged();
    doAfterScroll();
}

void Table::edit()
{
    checkActive();
    if (m_state == Edit || m_state == Insert)
        return;
    if (m_keys.isEmpty())
        throw StoreError(QStringLiteral("Cannot edit: the dataset is empty"));
    loadCurrent();  // edit what is stored now, not what was read earlier
    // m_record remains as the picture of the row at the start of the edit, and post() compares the
    // stored row with it.
    m_buffer = m_record;
    m_changed = QVector<bool>(m_columns.size(), false);
    m_modified = false;
    m_state = Edit;
}

void Table::editExpecting(const QString &field, const QVariant &seen)
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(field));
    // The edit begins with what is stored now, and then one field of the comparison is set back to
    // what the caller saw. If the stored value is "B" and seen is "A", the update in post()
    // matches no row and ends as a Conflict.
    edit();
    // The post's check compares the stored record with this one.
    m_record[column] = seen;
}

void Table::post()
{
    checkActive();
    if (m_state != Insert && m_state != Edit)
        throw StoreError(QStringLiteral("Dataset not in edit or insert mode"));
    // Names and values are gathered side by side, so the n-th value belongs to the n-th mark of
    // the statement.
    QStringList names;
    QVariantList values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_changed[i]) {
            names << m_db->ident(m_columns[i]);
            values << m_buffer[i];
        }
    }
    qint64 k = 0;
    {
        // A post is one statement: when it fails nothing has changed, so no cursor reloads, and
        // this one keeps its pending record for the user to correct or cancel.
        Transaction t(*m_db, Transaction::OnFailure::KeepCursors);
        // Called inside the transaction and before the write, so a check that throws stops the
        // post with nothing written by it.
        if (m_postCheck)
            m_postCheck(*this);
        if (m_state == Insert) {
            QString sql;
            if (names.isEmpty()) {
                sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_db->ident(m_table));
            } else {
                QStringList marks;
                for (int i = 0; i < names.size(); ++i)
                    marks << QStringLiteral("?");
                sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(m_db->ident(m_table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            }
            // The server hands the new key back with the statement itself, while SQLite reports it
            // as the last insert id. reloadAndKeep() needs it to put the cursor on the new row.
            if (m_db->isServer()) {
                QSqlQuery q = m_db->exec(sql + QStringLiteral(" RETURNING ") + m_db->keyColumn(m_table), values);
                k = q.next() ? q.value(0).toLongLong() : 0;
            } else {
                QSqlQuery q = m_db->exec(sql, values);
                k = q.lastInsertId().toLongLong();
            }
        } else {
            k = m_keys.value(m_row);
            const QString keyed = QStringLiteral(" WHERE %1 = ?").arg(m_db->keyColumn(m_table));
            bool found = false;
            // With no changed column there is nothing to set or compare, so the post only makes
            // sure that the record still exists.
            if (names.isEmpty()) {
                found = m_db->exec(QStringLiteral("SELECT 1 FROM %1").arg(m_db->ident(m_table)) + keyed, {k}).next();
            } else {
                QStringList sets;
                for (const QString &n : names)
                    sets << n + QStringLiteral(" = ?");
                values << k;
                // The record must still be the one that was read for editing: another editor's
                // save in between is never overwritten unseen.
                QString unchanged;
                // Both forms treat two nulls as equal. With a plain "=" a null column would never
                // match, and each save of such a record would end as a Conflict.
                const QString same = m_db->isServer() ? QStringLiteral(" AND %1 IS NOT DISTINCT FROM ?")
                                                      : QStringLiteral(" AND %1 IS ?");
                // Every column is compared, not just the changed ones. For columns ID, A and B
                // with A changed, the values are the new A, the key, and then the ID, A and B that
                // were read.
                for (int i = 0; i < m_columns.size(); ++i) {
                    unchanged += same.arg(m_db->ident(m_columns[i]));
                    values << m_record.value(i);
                }
                const int rows =
                    m_db->exec(QStringLiteral("UPDATE %1 SET %2").arg(m_db->ident(m_table), sets.join(QLatin1Char(',')))
                                   + keyed + unchanged,
                               values)
                        .numRowsAffected();
                found = rows > 0;
                // No updated row can mean two things. If the key is still there, another value in
                // the record has changed (Conflict); if it is not, the throw further down reports
                // it as Refused.
                if (!found
                    && m_db->exec(QStringLiteral("SELECT 1 FROM %1").arg(m_db->ident(m_table)) + keyed, {k}).next())
                    throw StoreError(
                        QStringLiteral("The record %1 of %2 was changed by another editor since it was read")
                            .arg(k)
                            .arg(m_table),
                        StoreError::Kind::Conflict);
            }
            // A record deleted meanwhile (by another program) is not silently lost.
            if (!found)
                throw StoreError(QStringLiteral("The record %1 of %2 no longer exists").arg(k).arg(m_table),
                                 StoreError::Kind::Refused);
        }
        t.commit();
    }
    // The state and the buffer change only after the commit, so that a throw above leaves the
    // pending record whole. The fallback row serves when the posted record is outside the filter,
    // as when an edit changed the filtered column.
    const int fallback = m_state == Insert ? m_rowBeforeInsert : m_row;
    m_state = Browse;
    m_modified = false;
    reloadAndKeep(k, fallback);
    emit afterPost(this);
}

void Table::reloadKeepingEdits()
{
    QStringList changed;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_changed.value(i))
            changed << m_columns[i];
    reloadKeepingEdits(changed);
}

void Table::reloadKeepingEdits(const QStringList &fields)
{
    checkActive();
    if (m_state != Edit)
        return;
    // The stored record becomes the new basis of the comparison in post(), so a save after this no
    // longer conflicts with the change just read. A field keeps its edited value only if it was
    // changed and is named in fields; the others take the stored value.
    loadCurrent();
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_changed.value(i) && fields.contains(m_columns[i], Qt::CaseInsensitive))
            continue;
        m_buffer[i] = m_record.value(i);
        m_changed[i] = false;
    }
    emit currentChanged();
}

// For callers that keep no pending record after a failure: the edit is dropped and the error goes
// on to them.
void Table::postOrCancel()
{
    try {
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

void Table::cancel()
{
    if (m_state != Insert && m_state != Edit)
        return;
    const bool wasInsert = m_state == Insert;
    m_state = Browse;
    m_modified = false;
    m_buffer.clear();
    if (wasInsert) {
        // The rows may have become fewer while the insert was pending, so the remembered row is
        // bounded again. An abandoned edit needs no such step, as the cursor stayed where it was.
        m_row = qBound(0, m_rowBeforeInsert, qMax(0, m_keys.size() - 1));
        loadCurrent();
        doAfterScroll();
    } else {
        emit currentChanged();
    }
}

void Table::remove()
{
    checkActive();
    // A record being inserted is not stored yet, so removing it only cancels the insert, and no
    // beforeDelete is sent. A pending edit is dropped, not posted, before its row is deleted.
    if (m_state == Insert) {
        cancel();
        return;
    }
    if (m_state == Edit)
        cancel();
    if (m_keys.isEmpty())
        throw StoreError(QStringLiteral("Cannot delete: the dataset is empty"));
    const qint64 k = m_keys[m_row];
    const int row = m_row;
    // Opened before the event, so that what a directly connected handler writes through m_db is
    // committed together with the delete.
    Transaction t(*m_db);
    // The event may move this cursor; the record to delete is the one current now.
    emit beforeDelete(this);
    m_db->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_db->ident(m_table), m_db->keyColumn(m_table)), {k});
    t.commit();
    loadKeys();
    // The same row number now shows the record that followed the deleted one. After the last of 5
    // rows (row 4) is deleted, 4 keys are left and the cursor goes to row 3.
    m_row = qBound(0, row, qMax(0, m_keys.size() - 1));
    m_bof = m_eof = false;
    loadCurrent();
    emit rowsChanged();
    doAfterScroll();
}

QByteArray Table::blob(const QString &field)
{
    return fieldByName(field).asBytes();
}

void Table::loadBlobFromFile(const QString &field, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    fieldByName(field).setValue(file.readAll());
}

// Gives the chosen fields of all rows in cursor order with one query, instead of one read per row.
// A row deleted since the keys were loaded stays in the result as nulls.
QVector<QVector<QVariant>> Table::allValues(const QStringList &fields)
{
    QVector<QVector<QVariant>> rows(m_active ? m_keys.size() : 0, QVector<QVariant>(fields.size()));
    if (rows.isEmpty())
        return rows;
    // The query below has neither filter nor order, so this map from key to row puts each record
    // in its place, and records out of view are skipped.
    QHash<qint64, int> rowOf;
    rowOf.reserve(m_keys.size());
    for (int r = 0; r < m_keys.size(); ++r)
        rowOf.insert(m_keys[r], r);
    QStringList columns;
    for (const QString &f : fields) {
        const int col = fieldIndex(f);
        // An unknown field is selected as NULL and not left out, so that field i is always result
        // column i + 1, after the key.
        columns << (col < 0 ? QStringLiteral("NULL") : m_db->ident(m_columns[col]));
    }
    QSqlQuery q = m_db->exec(
        QStringLiteral("SELECT %1, %2 FROM %3")
            .arg(m_db->keyColumn(m_table), columns.join(QStringLiteral(", ")), m_db->ident(m_table)));
    while (q.next()) {
        const auto it = rowOf.constFind(q.value(0).toLongLong());
        if (it == rowOf.constEnd())
            continue;
        for (int i = 0; i < fields.size(); ++i)
            rows[*it][i] = q.value(i + 1);
    }
    // The current record as this cursor holds it (an edit not yet written included).
    if (m_row >= 0 && m_row < rows.size() && m_state == Browse)
        for (int i = 0; i < fields.size(); ++i)
            if (fieldIndex(fields[i]) >= 0)
                rows[m_row][i] = m_record.value(fieldIndex(fields[i]));
    return rows;
}

namespace {
// The most parent keys treeChildRows() puts into one statement, which bounds its list of marks:
// 1200 parents make three statements, of 500, 500 and 200.
constexpr int kInChunk = 500;

QString placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}
}  // namespace

// The SQL pieces a tree's statements share: the view's own condition on a row of an alias, and
// whether a row has a child in the view.
struct Table::TreeSql
{
    // Names are kept here as they go into the SQL text; values travel separately, appended in the
    // order of their marks. In the conditions t is the row itself, c a child of it and p its
    // parent.
    QString table, key, parent;
    QString filterColumn;
    qint64 filterValue = 0;
    QStringList order;

    // " AND alias.F = ?" for a filtered view; its value goes into values.
    QString inView(const QString &alias, QVariantList &values) const
    {
        if (filterColumn.isEmpty())
            return QString();
        values << filterValue;
        return QStringLiteral(" AND %1.%2 = ?").arg(alias, filterColumn);
    }
    QString hasChildren(const QVector<qint64> &notChildren, QVariantList &values) const
    {
        // A row that is its own parent does not count as its own child, and a row with key 0 has
        // no children, because a parent of 0 means a top row. Keys in notChildren are shown
        // elsewhere in the tree and do not count either.
        QString sql = QStringLiteral("EXISTS (SELECT 1 FROM %1 c WHERE c.%2 = t.%3 AND c.%3 <> t.%3 AND t.%3 <> 0")
                          .arg(table, parent, key);
        sql += inView(QStringLiteral("c"), values);
        if (!notChildren.isEmpty()) {
            sql += QStringLiteral(" AND c.%1 NOT IN (%2)").arg(key, placeholders(int(notChildren.size())));
            for (const qint64 k : notChildren)
                values << k;
        }
        return sql + QLatin1Char(')');
    }
    QString topCondition(QVariantList &values) const
    {
        // A row is at the top when its parent is null, 0 or not in view: under a filter, a row
        // whose parent fails the filter moves up to the top. A row that is its own parent finds
        // itself as p, so it is not a top row.
        QString sql = QStringLiteral("(t.%1 IS NULL OR t.%1 = 0 OR NOT EXISTS (SELECT 1 FROM %2 p WHERE p.%3 = t.%1")
                          .arg(parent, table, key);
        sql += inView(QStringLiteral("p"), values);
        return sql + QStringLiteral("))");
    }
    QString orderBy() const
    {
        QStringList parts;
        // The same order as in loadKeys(), so that siblings in the tree follow each other as they
        // do in the cursor.
        for (const QString &c : order)
            parts << QStringLiteral("COALESCE(t.%1, 0)").arg(c);
        parts << QStringLiteral("t.") + key;
        return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
    }
};

Table::TreeSql Table::treeSql(const QString &parentField) const
{
    checkActive();
    const int parent = fieldIndex(parentField);
    if (parent < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(parentField));
    TreeSql sql;
    sql.table = m_db->ident(m_table);
    sql.key = m_db->keyColumn(m_table);
    sql.parent = m_db->ident(m_columns[parent]);
    if (!m_filterColumn.isEmpty()) {
        sql.filterColumn = m_db->ident(m_columns[fieldIndex(m_filterColumn)]);
        sql.filterValue = m_filterValue;
    }
    for (const QString &c : m_order)
        sql.order << m_db->ident(m_columns[fieldIndex(c)]);
    return sql;
}

QVector<Table::TreeRow> Table::treeRows(const TreeSql &sql, const QStringList &fields, const QString &where,
                                        const QVariantList &whereValues, const QVector<qint64> &notChildren)
{
    QStringList columns;
    for (const QString &f : fields) {
        const int col = fieldIndex(f);
        columns << (col < 0 ? QStringLiteral("NULL") : QStringLiteral("t.") + m_db->ident(m_columns[col]));
    }
    // The marks of the child test stand in the SELECT list, so its values come before those of the
    // condition, and the filter of t comes last. For treeChildRows() with filter value 5, parents
    // 1 and 2 and notChildren 7, the list is 5, 7, 1, 2, 7, 5.
    QVariantList values;  // in the order of their marks in the text
    const QString children = sql.hasChildren(notChildren, values);
    values += whereValues;
    QString text = QStringLiteral("SELECT t.%1, t.%2, %3").arg(sql.key, sql.parent, children);
    for (const QString &c : columns)
        text += QStringLiteral(", ") + c;
    text += QStringLiteral(" FROM %1 t WHERE ").arg(sql.table) + where + sql.inView(QStringLiteral("t"), values);
    QSqlQuery q = m_db->exec(text + sql.orderBy(), values);
    QVector<TreeRow> rows;
    while (q.next()) {
        TreeRow row;
        row.key = q.value(0).toLongLong();
        // A null parent reads as 0, so both forms of "no parent" look alike to the caller.
        row.parent = q.value(1).toLongLong();
        row.hasChildren = q.value(2).toBool();
        row.values.reserve(fields.size());
        // Columns 0 to 2 are the key, the parent and the child test; the requested fields start at
        // 3.
        for (int i = 0; i < fields.size(); ++i)
            row.values << q.value(3 + i);
        rows << row;
    }
    return rows;
}

QVector<Table::TreeRow> Table::treeTopRows(const QString &parentField, const QStringList &fields,
                                           const QVector<qint64> &alsoTop)
{
    const TreeSql sql = treeSql(parentField);
    QVariantList values;
    QString where = sql.topCondition(values);
    // The brackets are needed because treeRows() appends the filter with AND, which would
    // otherwise bind to the last alternative only. The same keys go on as notChildren, so that a
    // row raised to the top does not also make its parent look like it has children.
    if (!alsoTop.isEmpty()) {
        where = QStringLiteral("(%1 OR t.%2 IN (%3))").arg(where, sql.key, placeholders(int(alsoTop.size())));
        for (const qint64 k : alsoTop)
            values << k;
    }
    return treeRows(sql, fields, where, values, alsoTop);
}

QVector<Table::TreeRow> Table::treeChildRows(const QString &parentField, const QVector<qint64> &parents,
                                             const QStringList &fields, const QVector<qint64> &notChildren)
{
    const TreeSql sql = treeSql(parentField);
    QVector<TreeRow> rows;
    // All children of one parent come from the same statement, so siblings keep their order, but
    // the result as a whole is sorted only within each chunk. A parent given twice in different
    // chunks brings its children twice.
    for (qsizetype from = 0; from < parents.size(); from += kInChunk) {
        const QVector<qint64> part = parents.mid(from, kInChunk);
        QVariantList values;
        for (const qint64 k : part)
            values << k;
        QString where = QStringLiteral("t.%1 IN (%2) AND t.%1 <> 0").arg(sql.parent, placeholders(int(part.size())));
        if (!notChildren.isEmpty()) {
            where += QStringLiteral(" AND t.%1 NOT IN (%2)").arg(sql.key, placeholders(int(notChildren.size())));
            for (const qint64 k : notChildren)
                values << k;
        }
        rows += treeRows(sql, fields, where, values, notChildren);
    }
    return rows;
}

// Finds the rows in view that no path from the top leads to, which are loops and what hangs below
// them. If row 1 has parent 2 and row 2 has parent 1, each has a parent in view, so neither is a
// top row, and both are returned with their parents.
QVector<QPair<qint64, qint64>> Table::treeUnreached(const QString &parentField)
{
    const TreeSql sql = treeSql(parentField);
    // Each row has one parent, so a walk down from the top meets no row twice and ends.
    QVariantList values;
    QString reach = QStringLiteral("WITH RECURSIVE reach(k) AS (SELECT t.%1 FROM %2 t WHERE ").arg(sql.key, sql.table);
    reach += sql.topCondition(values) + sql.inView(QStringLiteral("t"), values);
    // Rows with parent 0 are top rows already. Without the test on r.k, a row with key 0 would
    // reach them a second time and make the count too large.
    reach += QStringLiteral(" UNION ALL SELECT c.%1 FROM %2 c JOIN reach r ON c.%3 = r.k WHERE r.k <> 0")
                 .arg(sql.key, sql.table, sql.parent);
    reach += sql.inView(QStringLiteral("c"), values) + QStringLiteral(") ");
    QSqlQuery count = m_db->exec(reach + QStringLiteral("SELECT COUNT(*) FROM reach"), values);
    QVector<QPair<qint64, qint64>> unreached;
    // In a tree without loops the count equals the number of keys in view, and the second, dearer
    // query is spared.
    if (count.next() && count.value(0).toLongLong() >= m_keys.size())
        return unreached;
    // The second statement repeats the walk and adds one more filter mark, so it needs its own
    // list: with filter value 5 the count gets 5, 5, 5 and this one 5, 5, 5, 5.
    QVariantList all = values;
    QString text = reach
        + QStringLiteral("SELECT t.%1, t.%2 FROM %3 t WHERE t.%1 NOT IN (SELECT k FROM reach)")
              .arg(sql.key, sql.parent, sql.table);
    text += sql.inView(QStringLiteral("t"), all);
    QSqlQuery q = m_db->exec(text, all);
    while (q.next())
        unreached.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return unreached;
}

QVector<QPair<qint64, qint64>> Table::treeAncestors(const QString &parentField, qint64 key, int limit)
{
    const TreeSql sql = treeSql(parentField);
    QVariantList values{key};
    QString text = QStringLiteral("WITH RECURSIVE up(k, p, n) AS (SELECT t.%1, t.%2, 0 FROM %3 t WHERE t.%1 = ?")
                       .arg(sql.key, sql.parent, sql.table);
    text += sql.inView(QStringLiteral("t"), values);
    // The chain starts with the row itself at n = 0, and the limit counts the steps upwards, which
    // also ends a walk through a loop. A limit of 3 gives at most 4 pairs; if rows 1 and 2 are
    // each other's parents, these are 1, 2, 1, 2.
    text += QStringLiteral(" UNION ALL SELECT t.%1, t.%2, up.n + 1 FROM %3 t JOIN up ON t.%1 = up.p WHERE up.n < ?")
                .arg(sql.key, sql.parent, sql.table);
    values << limit;
    text += sql.inView(QStringLiteral("t"), values);
    text += QStringLiteral(") SELECT k, p FROM up ORDER BY n");
    QSqlQuery q = m_db->exec(text, values);
    QVector<QPair<qint64, qint64>> chain;
    while (q.next())
        chain.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    return chain;
}

QVariant Table::valueAt(int row, const QString &field)
{
    if (!m_active || row < 0 || row >= m_keys.size())
        return QVariant();
    const int col = fieldIndex(field);
    if (col < 0)
        return QVariant();
    // The current row is answered from m_record only in Browse. While an edit is pending, the
    // value comes through the page cache and the typed text in m_buffer is not shown here.
    if (row == m_row && m_state == Browse)
        return m_record.value(col);
    return m_pageCache.value(*m_db, m_table, m_db->keyColumn(m_table), m_columns[col], m_keys, row);
}
