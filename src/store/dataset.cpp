/*
 * Reads, converts and writes the current record's values, and moves that record through the view.
 * A Field keeps just the set's pointer and a column number, so it shows whichever record is
 * current when asked and must not outlive the set. The moves call checkBrowseMode before touching
 * the row, load the new row through setPosition, then set the end flags, and emit afterScroll
 * last, so that its receivers see the finished move.
 */
#include "store/dataset.h"
#include "store/storeerror.h"

QString Field::name() const
{
    return m_set->fieldNames().value(m_column);
}

QVariant Field::value() const
{
    return m_set->currentValue(m_column);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        || (v.typeId() == QMetaType::QByteArray && v.toByteArray().isEmpty());
}

QString Field::asString() const
{
    const QVariant v = value();
    return v.isNull() ? QString() : v.toString();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // Text and bytes are parsed strictly: " 42 " gives 42, "4x" throws. Other types take
    // QVariant's conversion, which yields 0 when it fails.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return 0;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok)
            throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return n;
    }
    return v.toLongLong();
}

QByteArray Field::asBytes() const
{
    return value().toByteArray();
}

void Field::setValue(const QVariant &value)
{
    m_set->setCurrentValue(m_column, value);
}

int DataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::fieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw StoreError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, i);
}

void DataSet::setCurrentValue(int, const QVariant &)
{
    throw StoreError(QStringLiteral("Cannot modify a read-only dataset"));
}

void DataSet::setPosition(int row)
{
    // loadCurrent reads m_row, and on an empty view it is called with row 0.
    m_row = row;
    loadCurrent();
}

void DataSet::first()
{
    if (!isActive())
        throw StoreError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    checkBrowseMode();
    setPosition(0);
    m_bof = true;
    // With one record eof stays false here, so a loop until eof() still visits it.
    m_eof = recordCount() == 0;
    doAfterScroll();
}

void DataSet::last()
{
    if (!isActive())
        throw StoreError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    checkBrowseMode();
    // An empty view gives 0 here, not -1.
    setPosition(qMax(0, recordCount() - 1));
    m_eof = true;
    m_bof = recordCount() == 0;
    doAfterScroll();
}

void DataSet::next()
{
    if (!isActive())
        throw StoreError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    checkBrowseMode();
    if (m_row + 1 < recordCount()) {
        setPosition(m_row + 1);
        m_bof = false;
        m_eof = false;
        doAfterScroll();
    } else {
        // The row stays on the last record and no afterScroll is sent: of 3 rows, next() at m_row
        // 2 changes the flag alone.
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (!isActive())
        throw StoreError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    checkBrowseMode();
    if (m_row > 0 && recordCount() > 0) {
        setPosition(m_row - 1);
        m_bof = false;
        m_eof = false;
        doAfterScroll();
    } else {
        m_bof = true;
    }
}

bool DataSet::moveTo(int row)
{
    if (!isActive() || row < 0 || row >= recordCount())
        return false;
    checkBrowseMode();
    // Already there while browsing: nothing is reloaded or emitted, and an eof set by next()
    // stays.
    if (row != m_row || m_state != Browse) {
        setPosition(row);
        m_bof = m_eof = false;
        doAfterScroll();
    }
    return true;
}
