#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class DataSet;

// A column of a dataset's current record, looked up by name without regard to case.
class Field
{
public:
    Field(DataSet *set, int column) : m_set(set), m_column(column) {}

    QString name() const;
    QVariant value() const;
    bool isNull() const;       // no value, or an empty text
    QString asString() const;  // empty text for no value
    qint64 asInteger() const;  // 0 for no value; throws ConversionError for text that is no number
    QByteArray asBytes() const;
    void setValue(const QVariant &value);
    void setAsString(const QString &value) { setValue(value); }
    void setAsInteger(qint64 value) { setValue(value); }
    void clear() { setValue(QVariant()); }

private:
    DataSet *m_set;
    int m_column;
};

// What the table cursor and the query share: a current record in an ordered view, moved by
// first / next / prior / last, with an event after every move.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Insert, Edit };
    Q_ENUM(State)

    using QObject::QObject;

    virtual bool isActive() const = 0;
    State state() const { return m_state; }

    virtual int recordCount() const = 0;
    // Position of the current record in the view, from 1; 0 when there is none.
    int recNo() const { return (isActive() && recordCount() > 0 && m_state != Insert) ? m_row + 1 : 0; }
    bool isEmpty() const { return recordCount() == 0; }
    bool eof() const { return !isActive() || recordCount() == 0 || m_eof; }
    bool bof() const { return !isActive() || recordCount() == 0 || m_bof; }

    void first();
    void last();
    void next();
    void prior();
    // Moves to the row (0-based); false when the row is out of range.
    bool moveTo(int row);

    QStringList fieldNames() const { return m_columns; }
    int fieldIndex(const QString &name) const;  // -1 when unknown
    Field fieldByName(const QString &name);     // throws StoreError when unknown

    // A value of any row without moving the cursor (for views over the dataset).
    virtual QVariant valueAt(int row, const QString &field) = 0;

    virtual QVariant currentValue(int column) const = 0;
    virtual void setCurrentValue(int column, const QVariant &value);

signals:
    void afterScroll(DataSet *set);
    // The rows of the view changed (opened, closed, filtered, refreshed, written).
    void rowsChanged();
    // Rows were added after the last one; the others and the current record stay.
    void rowsAppended();
    // The values of the current record changed (edited, posted, cancelled).
    void currentChanged();

protected:
    virtual void checkBrowseMode() {}
    virtual void loadCurrent() = 0;
    void setPosition(int row);
    void doAfterScroll() { emit afterScroll(this); }

    QStringList m_columns;
    State m_state = Inactive;
    int m_row = 0;
    bool m_eof = true;
    bool m_bof = true;
};
