/*
 * Compares a SQLite knowledge base with the tables in Schema and gathers what differs as Problem
 * lines. The checks build on one another: tableShapes establishes that the tables and columns can
 * be queried, rows then tests keys, then values, and walks the relations last, when the keys have
 * proved sound. schemaObjects works apart from these, setting the objects of main against a schema
 * built in memory and kept for the life of the process. forEachFlawedText looks at the stored
 * bytes of texts and hands them to a callback instead of making Problems.
 */
#include "store/contentcheck.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/sqlnames.h"
#include "store/searchfolding.h"
#include "store/storeerror.h"
#include "core/colortext.h"
#include "core/storedtext.h"

#include <QHash>
#include <QSet>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace ContentCheck {
namespace {
using Column = Schema::Column;

// What a problem line says is told in the run's language (the tool's Persian translations).
struct CheckText
{
    // The checks are free functions without a tr() of their own; this supplies one whose
    // translation context is ContentCheck, so renaming the context would lose the translations.
    Q_DECLARE_TR_FUNCTIONS(ContentCheck)
};

QString qualified(const QString &schema, const char *table)
{
    // An identifier cannot be bound as a value in SQL, so schema and table go into the statement's
    // text and must be quoted here.
    return quoteIdent(schema) + QLatin1Char('.') + quoteIdent(QLatin1String(table));
}

// Where a row is, by its key as SQLite quotes it ('text', 12, X'00', NULL).
QString rowKey(const char *table, const QString &quotedKey)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(table), quotedKey);
}

// The condition a column's value must meet, in SQL over the column c.
QString condition(Column::Kind kind, const QString &c)
{
    // SQLite can store a value of another type than the column declares, hence typeof() on each
    // value. Callers select rows with NOT (condition), so a condition must come out true or false,
    // never NULL, or a bad row would slip through. A NULL key shows how: typeof gives 'null',
    // false AND NULL is false, and NOT makes it true, so the row is reported.
    switch (kind) {
    case Column::Key: return QStringLiteral("typeof(%1) = 'integer' AND %1 >= 1").arg(c);
    case Column::Integer: return QStringLiteral("%1 IS NULL OR typeof(%1) = 'integer'").arg(c);
    case Column::Branch: return QStringLiteral("typeof(%1) = 'integer'").arg(c);
    case Column::Parent: return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 >= 0)").arg(c);
    case Column::Text:
    case Column::Colour: return QStringLiteral("%1 IS NULL OR typeof(%1) = 'text'").arg(c);
    // The limit is inclusive: a title of 500 characters passes, one of 501 is reported.
    case Column::Title: return QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND length(%1) <= 500)").arg(c);
    case Column::Picture: return QStringLiteral("%1 IS NULL OR typeof(%1) = 'blob'").arg(c);
    }
    // A kind without a case above gets a condition that holds for every row, so nothing is
    // reported for it.
    return QStringLiteral("1");
}

// Worded to complete "... is not %1" in the messages of rows(). It mirrors condition() case by
// case, so a rule changed there needs its words changed here.
QString expectation(Column::Kind kind)
{
    switch (kind) {
    case Column::Key: return CheckText::tr("a whole number of 1 or more");
    case Column::Integer: return CheckText::tr("a whole number or nothing");
    case Column::Branch: return CheckText::tr("the key of a branch (a whole number)");
    case Column::Parent: return CheckText::tr("0, nothing or the key of a branch");
    case Column::Text:
    case Column::Colour: return CheckText::tr("text or nothing");
    case Column::Title: return CheckText::tr("text of at most 500 characters");
    case Column::Picture: return CheckText::tr("the bytes of a picture or nothing");
    }
    return QString();
}

bool present(const Column &c, int version)
{
    // A column with since 3 is not asked of a file of version 2, but is from version 3 on.
    return version >= c.since;
}

// Gathers problems up to limit and silently drops the rest, so callers may go on adding without a
// test of their own; full() merely lets them stop early.
struct Collector
{
    QVector<Problem> problems;
    int limit;
    bool full() const { return problems.size() >= limit; }
    void add(const QString &key, const QString &text)
    {
        if (!full())
            problems.append({key, text});
    }
};

// Branches whose parents do not lead to the top: a parent that does not exist, or a cycle.
void checkRelations(Database &db, const QString &schema, Collector &out)
{
    QHash<qint64, qint64> parentOf;
    QVector<qint64> order;
    {
        // A NULL parent is read as 0, so both spellings of "at the top" end a walk in the same
        // way.
        QSqlQuery q = db.exec(QStringLiteral("SELECT SubID, COALESCE(Parent, 0) FROM %1 ORDER BY SubID")
                                  .arg(qualified(schema, "Subject")));
        while (q.next()) {
            parentOf.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
            order.append(q.value(0).toLongLong());
        }
    }
    // Settled branches are not walked again, which keeps the work in step with the number of
    // branches and reports a cycle once. With 1 below 2 and 2 below 1, the walk from 1 marks both
    // and comes back to 1, still in state 1: a cycle. Both are then settled, so the start at 2
    // makes an empty walk and adds nothing.
    QHash<qint64, int> state;  // 1: on the walk being made, 2: settled
    for (const qint64 start : order) {
        QVector<qint64> walk;
        qint64 id = start;
        while (id != 0 && state.value(id) == 0) {
            state.insert(id, 1);
            walk.append(id);
            id = parentOf.value(id, -1);
            if (id == -1)
                break;
        }
        if (id == -1)
            out.add(rowKey("Subject", QString::number(walk.last())),
                    CheckText::tr("its parent %1 does not exist").arg(parentOf.value(walk.last())));
        else if (id != 0 && state.value(id) == 1)
            out.add(rowKey("Subject", QString::number(id)),
                    CheckText::tr("it lies below itself: the branches' parents form a cycle"));
        // Must wait until the tests above are done: state 1 is what tells a branch of this very
        // walk, and so a cycle, from one settled by an earlier walk.
        for (qint64 w : walk)
            state.insert(w, 2);
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, P FROM %1 ORDER BY ID").arg(qualified(schema, "Main")));
    while (q.next() && !out.full()) {
        // Branch keys start at 1 by the time this runs, so a P of 0 or NULL is reported too; 0
        // stands for the top only in a branch's Parent.
        if (!parentOf.contains(q.value(1).toLongLong()))
            out.add(rowKey("Main", q.value(0).toString()),
                    CheckText::tr("its branch %1 does not exist").arg(q.value(1).toLongLong()));
    }
}
}

int version(Database &db, const QString &schema)
{
    // A file whose user_version was never set gives 0, the same answer as no row at all.
    QSqlQuery q = db.exec(QStringLiteral("PRAGMA %1.user_version").arg(quoteIdent(schema)));
    return q.next() ? q.value(0).toInt() : 0;
}

QVector<Problem> tableShapes(Database &db, const QString &schema, int version)
{
    QVector<Problem> problems;
    for (const Schema::Table &t : Schema::contentTables()) {
        const QString name = QLatin1String(t.name);
        // SQLite ignores case in table names, so a table spelled in other letters still counts as
        // present.
        QSqlQuery q = db.exec(QStringLiteral("SELECT type, sql FROM %1.sqlite_master WHERE name = ? COLLATE NOCASE")
                                  .arg(quoteIdent(schema)),
                              {name});
        if (!q.next()) {
            problems.append({name, CheckText::tr("the table is missing")});
            continue;
        }
        const QString type = q.value(0).toString();
        if (type != QLatin1String("table")) {
            problems.append({name, CheckText::tr("it is a %1, not a table").arg(type)});
            continue;
        }
        // sqlite_master gives a virtual table the type "table" as well; only its statement tells
        // the two apart.
        if (q.value(1).toString().trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
            problems.append({name, CheckText::tr("it is a virtual table, not a table of rows")});
            continue;
        }
        QHash<QString, int> hidden;  // column name, lower case: 0 stored, 2 or 3 computed
        QSqlQuery columns = db.exec(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?, ?)"),
                                    {name, schema});
        while (columns.next())
            hidden.insert(columns.value(0).toString().toLower(), columns.value(1).toInt());
        for (const Column &c : t.columns) {
            const QString column = QString::fromLatin1(c.name).toLower();
            if (!present(c, version))
                continue;
            if (!hidden.contains(column))
                problems.append({name, CheckText::tr("the column %1 is missing").arg(QLatin1String(c.name))});
            else if (hidden.value(column) != 0)
                problems.append(
                    {name, CheckText::tr("the column %1 is computed, not stored").arg(QLatin1String(c.name))});
        }
    }
    return problems;
}

QVector<Problem> rows(Database &db, const QString &schema, bool relations, int limit)
{
    Collector out{{}, limit};
    // Cleared by a table whose keys are bad, since the relations are followed through keys.
    bool keysSound = true;
    for (const Schema::Table &t : Schema::contentTables()) {
        const QString table = qualified(schema, t.name);
        const QString key = quoteIdent(QLatin1String(t.key));
        // Rows are named by their keys: only once these are sound are the other columns looked at.
        const int before = out.problems.size();
        QSqlQuery q = db.exec(QStringLiteral("SELECT quote(%1) FROM %2 WHERE NOT (%3) LIMIT ?")
                                  .arg(key, table, condition(Column::Key, key)),
                              {limit});
        while (q.next())
            out.add(rowKey(t.name, q.value(0).toString()),
                    CheckText::tr("the key is not %1").arg(expectation(Column::Key)));
        // Needed because tableShapes does not ask whether the key column is declared unique. Each
        // repeated value gives one line: three records with key 7 are one problem.
        q = db.exec(QStringLiteral("SELECT quote(%1) FROM %2 GROUP BY %1 HAVING COUNT(*) > 1 LIMIT ?").arg(key, table),
                    {limit});
        while (q.next())
            out.add(rowKey(t.name, q.value(0).toString()), CheckText::tr("the key is given to more than one record"));
        if (out.problems.size() > before) {
            keysSound = false;
            continue;
        }
        QSet<QString> has;
        QSqlQuery shape = db.exec(QStringLiteral("SELECT lower(name) FROM pragma_table_xinfo(?, ?)"),
                                  {QLatin1String(t.name), schema});
        while (shape.next())
            has.insert(shape.value(0).toString());
        shape.finish();
        // A column of a later version that an older file has all the same is copied, so checked.
        const auto checked = [&has](const Column &c) {
            // Columns the file lacks have to stay out of the SQL below. The key is left out
            // because it was tested above.
            return c.kind != Column::Key && has.contains(QString::fromLatin1(c.name).toLower());
        };
        // One pass over the table tells whether any row needs a closer look, column by column.
        QStringList anyWrong;
        // EXISTS stops at the first bad row, so a table in order costs one pass here instead of
        // one per column. With no column to check the condition is 0, and no closer look follows.
        for (const Column &c : t.columns)
            if (checked(c))
                anyWrong << QStringLiteral("NOT (%1)").arg(condition(c.kind, quoteIdent(QLatin1String(c.name))));
        q = db.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                        .arg(table, anyWrong.isEmpty() ? QStringLiteral("0") : anyWrong.join(QStringLiteral(" OR "))));
        const bool lookCloser = q.next() && q.value(0).toBool();
        q.finish();
        for (const Column &c : t.columns) {
            // Colour columns are looked at even when that pass found nothing, because SQL tests
            // only that they hold text, not that the text is a colour.
            if (!checked(c) || (!lookCloser && c.kind != Column::Colour))
                continue;
            const QString column = quoteIdent(QLatin1String(c.name));
            q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE NOT (%3) ORDER BY %1 LIMIT ?")
                            .arg(key, table, condition(c.kind, column)),
                        {limit});
            while (q.next())
                out.add(rowKey(t.name, q.value(0).toString()),
                        CheckText::tr("%1 is not %2").arg(QLatin1String(c.name), expectation(c.kind)));
            if (c.kind != Column::Colour)
                continue;
            // No LIMIT here: SQL cannot tell which texts are bad, so a limit would cut off rows
            // not yet looked at. NULL is allowed and other types were reported by the query
            // before, hence the filter on text.
            q = db.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE typeof(%2) = 'text'").arg(key, column, table));
            while (q.next()) {
                ColorValue unused = 0;
                if (!ColorText::tryFromText(q.value(1).toString(), &unused))
                    out.add(rowKey(t.name, q.value(0).toString()),
                            CheckText::tr("%1 \"%2\" is not a colour text")
                                .arg(QLatin1String(c.name), q.value(1).toString()));
            }
        }
    }
    QSqlQuery pictures = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(qualified(schema, "tbPic")));
    const qint64 count = pictures.next() ? pictures.value(0).toLongLong() : 0;
    if (count != 1)
        out.add(QStringLiteral("tbPic"),
                CheckText::tr("%1 picture records; a knowledge base has exactly one").arg(count));
    // Both tests are needed: once the list is full, bad keys no longer lengthen it, so keysSound
    // can stay true although a later table's keys are bad.
    if (relations && keysSound && !out.full())
        checkRelations(db, schema, out);
    return out.problems;
}

namespace {
// One object of a schema: what it is and, for comparing, its columns (a table) or its
// statement with the blanks evened out (anything else).
struct SchemaObject
{
    QString type;
    QString shape;
    // Kept as spelled in the schema for messages, since the hash is keyed by the name in lower
    // case.
    QString name;
};

// Serves both the reference and the open knowledge base, so the two sides are normalised alike and
// their shapes can be compared as plain strings.
QHash<QString, SchemaObject> objectsOf(const QSqlDatabase &db)
{
    QHash<QString, SchemaObject> found;
    QSqlQuery q(db);
    // SQLite's internal objects, such as sqlite_sequence, are left out. The underscore is a
    // wildcard in LIKE; unescaped, it would also hide a name like "sqlitex1".
    q.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QVector<QPair<QString, SchemaObject>> list;
    while (q.next())
        list.append({q.value(1).toString(),
                     {q.value(0).toString(), q.value(2).toString().replace(blanks, QStringLiteral(" ")).trimmed(),
                      q.value(1).toString()}});
    q.finish();
    for (auto &o : list) {
        // A virtual table keeps its statement as its shape, because its columns do not tell which
        // module and arguments it was made with.
        if (o.second.type == QLatin1String("table")
            && !o.second.shape.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
            // Columns, not the statement: a column added by ALTER TABLE is written differently.
            QSqlQuery columns(db);
            // NOTNULL is a keyword in SQLite, so the column of that name has to be quoted.
            columns.prepare(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"));
            columns.addBindValue(o.first);
            columns.exec();
            // A column declared "Name text NOT NULL" becomes "name TEXT 1", an empty default and 0
            // for no primary key. Case in names and types is evened out, but the order of columns
            // counts.
            QStringList shape;
            while (columns.next())
                shape << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(columns.value(0).toString().toLower(), columns.value(1).toString().toUpper(),
                                  columns.value(2).toString(), columns.value(3).toString(),
                                  columns.value(4).toString());
            o.second.shape = shape.join(QStringLiteral(", "));
        }
        found.insert(o.first.toLower(), o.second);
    }
    return found;
}

// The program's own schema, made once in a database in memory.
const QHash<QString, SchemaObject> &reference()
{
    // Built on the first call. If building throws, the static stays unset and the next call tries
    // again, with the counter giving it a fresh connection name.
    static const QHash<QString, SchemaObject> objects = [] {
        static QAtomicInt counter;
        const QString name = QStringLiteral("qakb-schema-%1").arg(counter.fetchAndAddRelaxed(1));
        QHash<QString, SchemaObject> made;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (!db.open())
                throw StoreError(db.lastError().text());
            registerSearchFolding(db);
            QSqlQuery q(db);
            for (const QString &sql : Schema::all())
                if (!q.exec(sql))
                    throw StoreError(q.lastError().text());
            q.finish();
            made = objectsOf(db);
            db.close();
        }
        // Outside the block on purpose: Qt wants every QSqlDatabase and QSqlQuery of a connection
        // gone before the connection is removed.
        QSqlDatabase::removeDatabase(name);
        return made;
    }();
    return objects;
}
}

QVector<Problem> schemaObjects(Database &db)
{
    const QHash<QString, SchemaObject> &own = reference();
    const QHash<QString, SchemaObject> found = objectsOf(db.handle());
    QVector<Problem> problems;
    QStringList names = found.keys();
    // QHash has no fixed order; sorting gives the same report for the same file.
    names.sort();
    for (const QString &name : names) {
        const SchemaObject o = found.value(name);
        const auto mine = own.constFind(name);
        // An object that has a program name but another type, such as a view in place of a table,
        // is reported here as foreign and not again as missing below, since its name was found.
        if (mine == own.constEnd() || mine->type != o.type)
            problems.append({QStringLiteral("%1 %2").arg(o.type, o.name), CheckText::tr("not the program's own")});
        else if (mine->shape != o.shape)
            problems.append(
                {QStringLiteral("%1 %2").arg(o.type, o.name), CheckText::tr("changed from the program's own")});
    }
    QStringList ownNames = own.keys();
    ownNames.sort();
    for (const QString &name : ownNames)
        if (!found.contains(name))
            problems.append(
                {QStringLiteral("%1 %2").arg(own.value(name).type, own.value(name).name), CheckText::tr("missing")});
    return problems;
}

// Names every text column of the schema without asking whether the file has it, so main should be
// at the current schema version. A row with two flawed texts is visited twice, as key order starts
// afresh for each column.
void forEachFlawedText(Database &db, const std::function<void(const FlawedText &)> &visit)
{
    for (const Schema::Table &t : Schema::contentTables()) {
        for (const Column &c : t.columns) {
            if (c.kind != Column::Text && c.kind != Column::Title && c.kind != Column::Colour)
                continue;
            const QString column = quoteIdent(QLatin1String(c.name));
            const QString key = quoteIdent(QLatin1String(t.key));
            // The cast hands over the stored bytes as they are; read as text they would be decoded
            // into a QString, and malformed sequences would be lost before StoredText::flaws could
            // see them.
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT %1, CAST(%2 AS BLOB) FROM main.%3 WHERE typeof(%2) = 'text' ORDER BY %1")
                    .arg(key, column, quoteIdent(QLatin1String(t.name))));
            while (q.next()) {
                const QByteArray bytes = q.value(1).toByteArray();
                const int flaws = StoredText::flaws(bytes);
                // visit runs in the midst of this read, and Database::begin calls finishReads on
                // the same connection: gather the texts first and write after the walk.
                if (flaws != StoredText::Sound)
                    visit({QLatin1String(t.name), QLatin1String(t.key), q.value(0).toLongLong(), QLatin1String(c.name),
                           bytes, flaws});
            }
        }
    }
}

}
