#include "store/intake.h"
#include "store/wordindexcheck.h"
#include "store/contentcheck.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/sqliteengine.h"
#include "store/sqlnames.h"
#include "store/storeerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>

namespace Intake {
namespace {
// A refusal is told in the run's language (the tool's Persian translations).
struct IntakeText
{
    Q_DECLARE_TR_FUNCTIONS(Intake)
};

const QString kCandidate = QStringLiteral("candidate");
// The four tables' old names while renew copies their rows into new ones.
const QString kRenewPrefix = QStringLiteral("qakb_renew_");

StoreError refused(const QString &what)
{
    return StoreError(what, StoreError::Kind::NotKnowledgeBase);
}

QString lines(const QVector<ContentCheck::Problem> &problems)
{
    QStringList out;
    for (const ContentCheck::Problem &p : problems)
        out << p.line();
    return out.join(QStringLiteral("; "));
}

// Where the rows come from: a schema and the names its four tables have there.
struct Source
{
    QString schema;
    QString prefix;
    QString table(const char *name) const
    {
        return quoteIdent(schema) + QLatin1Char('.') + quoteIdent(prefix + QLatin1String(name));
    }
};

// The file attached read only to db's connection as "candidate" while alive; while it is, no
// function that is not innocuous runs from a schema's views or triggers.
class Attached
{
public:
    Attached(Database &db, const QString &path) : m_db(db)
    {
        const QFileInfo file(path);
        if (!file.isFile())
            throw refused(IntakeText::tr("%1: no such file").arg(QDir::toNativeSeparators(path)));
        if (!file.isReadable())
            throw refused(IntakeText::tr("%1 cannot be read").arg(QDir::toNativeSeparators(path)));
        if (!SqliteEngine::hasDatabaseHeader(path))
            throw refused(IntakeText::tr("%1 is not a SQLite file").arg(QDir::toNativeSeparators(path)));
        QSqlQuery trusted = db.exec(QStringLiteral("PRAGMA trusted_schema"));
        m_trusted = trusted.next() && trusted.value(0).toBool();
        trusted.finish();
        db.exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
        const QString uri = QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded);
        try {
            attach(uri + QStringLiteral("?mode=ro"));
        } catch (const StoreError &e) {
            // A file on media that cannot be written has no shared memory file: read it as it lies,
            // which is what it is when it has no journal beside it.
            if (QFileInfo::exists(path + QStringLiteral("-wal")))
                throw refused(e.text());
            try {
                attach(uri + QStringLiteral("?mode=ro&immutable=1"));
            } catch (const StoreError &again) {
                throw refused(again.text());
            }
        }
    }
    ~Attached()
    {
        try {
            if (m_attached)
                m_db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCandidate));
            setTrusted();
        } catch (const StoreError &) {
        }
    }
    void setTrusted()
    {
        if (m_trusted)
            m_db.exec(QStringLiteral("PRAGMA trusted_schema = ON"));
    }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;

private:
    void attach(const QString &uri)
    {
        m_db.exec(QStringLiteral("ATTACH DATABASE ? AS %1").arg(kCandidate), {uri});
        m_attached = true;
        try {
            // The schema is read here: a file that is no database, or a damaged one, fails now.
            m_db.exec(QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master").arg(kCandidate));
        } catch (...) {
            m_db.exec(QStringLiteral("DETACH DATABASE %1").arg(kCandidate));
            m_attached = false;
            throw;
        }
    }
    Database &m_db;
    bool m_trusted = true;
    bool m_attached = false;
};

// The rows of a schema's four tables as the program reads them; throws the first problems.
int checkRows(Database &db, const QString &schema, bool relations)
{
    const int version = ContentCheck::version(db, schema);
    if (version > Database::SchemaVersion)
        throw refused(
            IntakeText::tr("it was made by a newer version of the program (schema %1; this one reads up to %2)")
                .arg(version)
                .arg(Database::SchemaVersion));
    QVector<ContentCheck::Problem> problems = ContentCheck::tableShapes(db, schema, version);
    if (problems.isEmpty())
        problems = ContentCheck::rows(db, schema, relations, 5);
    if (!problems.isEmpty())
        throw refused(lines(problems));
    return version;
}

void checkIntact(Database &db, const QString &schema)
{
    QString result;
    try {
        QSqlQuery q = db.exec(QStringLiteral("PRAGMA %1.quick_check").arg(quoteIdent(schema)));
        result = q.next() ? q.value(0).toString() : QString();
    } catch (const StoreError &e) {
        throw refused(IntakeText::tr("the file is damaged: %1").arg(e.text()));
    }
    if (result != QLatin1String("ok"))
        throw refused(IntakeText::tr("the file is damaged: %1").arg(result));
}

// Drops every table, index, view and trigger of main except the tables named in keep (the
// triggers first, so that nothing of a file's own runs while the rest goes).
void dropAllBut(Database &db, const QStringList &keep)
{
    const auto objects = [&db](const QString &where) {
        QVector<QPair<QString, QString>> found;
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT type, name FROM main.sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                           "ESCAPE '\\' AND (%1)")
                .arg(where));
        while (q.next())
            found.append({q.value(0).toString(), q.value(1).toString()});
        return found;
    };
    const QString stage[] = {
        QStringLiteral("type IN ('trigger', 'view')"),
        QStringLiteral("type = 'table' AND sql LIKE 'CREATE VIRTUAL%'"),
        QStringLiteral("type IN ('table', 'index')"),
    };
    for (const QString &where : stage) {
        // A virtual table takes its shadow tables with it: look again after each stage.
        for (const auto &o : objects(where)) {
            if (o.first == QLatin1String("table") && keep.contains(o.second, Qt::CaseInsensitive))
                continue;
            const QString type = o.first.toUpper();
            QSqlQuery exists = db.exec(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = ?"), {o.second});
            if (!exists.next())
                continue;
            exists.finish();
            db.exec(QStringLiteral("DROP %1 main.%2").arg(type, quoteIdent(o.second)));
        }
    }
}

qint64 count(Database &db, const QString &table)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Copies the rows of the four tables from source into main's new tables by named columns,
// a batch of rows at a time, then builds the word index. Progress is told in questions (the
// bulk of the work): done of the questions' count.
void copyRows(Database &db, const Source &source, bool accounts, const Progress &progress)
{
    const QVector<Schema::Table> &tables = Schema::contentTables();
    qint64 total = 0;
    for (const Schema::Table &t : tables)
        if (accounts || qstrcmp(t.name, "Users") != 0)
            total += count(db, source.table(t.name));
    const qint64 questions = count(db, source.table("Main"));
    total += 2 * questions;  // the two halves of the word index
    qint64 done = 0;
    const auto tell = [&] {
        if (progress)
            progress(total > 0 ? done * questions / total : 0, questions);
    };
    tell();
    for (const Schema::Table &t : tables) {
        if (!accounts && qstrcmp(t.name, "Users") == 0)
            continue;
        // Every column of the program's that the source has (an older file lacks a later one,
        // which then comes in empty).
        QSet<QString> has;
        QSqlQuery shape = db.exec(QStringLiteral("SELECT lower(name) FROM pragma_table_xinfo(?, ?)"),
                                  {source.prefix + QLatin1String(t.name), source.schema});
        while (shape.next())
            has.insert(shape.value(0).toString());
        shape.finish();
        QStringList columns;
        for (const Schema::Column &c : t.columns)
            if (has.contains(QString::fromLatin1(c.name).toLower()))
                columns << quoteIdent(QLatin1String(c.name));
        const QString names = columns.join(QStringLiteral(", "));
        const QString insert = QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3")
                                   .arg(quoteIdent(QLatin1String(t.name)), names, source.table(t.name));
        qint64 first = 0, last = -1;
        try {
            QSqlQuery q = db.exec(QStringLiteral("SELECT COALESCE(MIN(rowid), 1) - 1, COALESCE(MAX(rowid), 0) FROM %1")
                                      .arg(source.table(t.name)));
            if (q.next())
                first = q.value(0).toLongLong(), last = q.value(1).toLongLong();
        } catch (const StoreError &) {
            // A table without rowids: its rows in one statement.
        }
        if (last < 0) {
            done += db.exec(insert).numRowsAffected();
        } else {
            constexpr qint64 kBatch = 2000;
            for (qint64 from = first; from < last; from += kBatch) {
                done += db.exec(insert + QStringLiteral(" WHERE rowid > ? AND rowid <= ?"), {from, from + kBatch})
                            .numRowsAffected();
                tell();
            }
        }
        // A key once given is not given again: the source's record of the keys it gave comes along.
        QSqlQuery sequence = db.exec(
            QStringLiteral("SELECT COUNT(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'")
                .arg(quoteIdent(source.schema)));
        const bool hasSequence = sequence.next() && sequence.value(0).toInt() > 0;
        sequence.finish();
        if (hasSequence) {
            const QString given =
                QStringLiteral(
                    "(SELECT MAX(seq) FROM %1.sqlite_sequence WHERE name = ? COLLATE NOCASE AND typeof(seq) = "
                    "'integer' AND seq BETWEEN 0 AND 9007199254740991)")
                    .arg(quoteIdent(source.schema));
            const QString name = QLatin1String(t.name), from = source.prefix + name;
            db.exec(
                QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) SELECT ?, %1 WHERE %1 IS NOT NULL AND NOT "
                               "EXISTS (SELECT 1 FROM main.sqlite_sequence WHERE name = ?)")
                    .arg(given),
                {name, from, from, name});
            db.exec(QStringLiteral("UPDATE main.sqlite_sequence SET seq = MAX(seq, COALESCE(%1, 0)) WHERE name = ?")
                        .arg(given),
                    {from, name});
        }
    }
    for (const QString &sql : Schema::textIndex())
        db.exec(sql);
    WordIndexCheck::rebuildTable(db, QStringLiteral("QText"));
    done += questions;
    tell();
    WordIndexCheck::rebuildTable(db, QStringLiteral("AText"));
    done = total;
    tell();
    for (const QString &sql : Schema::textIndexTriggers())
        db.exec(sql);
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(Database::SchemaVersion));
}

void requireSqlite(Database &db)
{
    if (db.isServer())
        throw StoreError(StoreText::tr("A knowledge base on a server is not replaced from a file"));
    if (db.transactionDepth() > 0)
        throw StoreError(QStringLiteral("A knowledge base is not replaced inside a transaction"));
}
}

void replaceWith(Database &db, const QString &path, const Options &options)
{
    requireSqlite(db);
    Attached candidate(db, path);
    checkIntact(db, kCandidate);
    checkRows(db, kCandidate, true);
    if (options.beforeReplacing)
        options.beforeReplacing();
    Transaction t(db);
    dropAllBut(db, {});
    for (const QString &sql : Schema::tables())
        db.exec(sql);
    copyRows(db, {kCandidate, QString()}, options.accounts, options.progress);
    // The copy itself must have come out whole before it replaces what was there.
    candidate.setTrusted();
    checkIntact(db, QStringLiteral("main"));
    t.commit();
}

void renew(Database &db, const Progress &progress)
{
    if (db.transactionDepth() > 0)
        throw StoreError(QStringLiteral("A knowledge base is not renewed inside a transaction"));
    Transaction t(db);
    checkRows(db, QStringLiteral("main"), false);
    QStringList tables;
    for (const Schema::Table &table : Schema::contentTables())
        tables << QLatin1String(table.name);
    dropAllBut(db, tables);
    for (const QString &name : tables)
        db.exec(
            QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(quoteIdent(name), quoteIdent(kRenewPrefix + name)));
    for (const QString &sql : Schema::tables())
        db.exec(sql);
    copyRows(db, {QStringLiteral("main"), kRenewPrefix}, true, progress);
    for (const QString &name : tables)
        db.exec(QStringLiteral("DROP TABLE main.%1").arg(quoteIdent(kRenewPrefix + name)));
    t.commit();
}

}
