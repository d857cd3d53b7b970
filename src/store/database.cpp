#include "database.h"
#include "searchfolding.h"
#include "storeerror.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>

namespace {
QAtomicInt connectionCounter;

void check(bool ok, const QSqlQuery &q, const QString &what)
{
    if (!ok)
        throw StoreError(QStringLiteral("%1: %2").arg(what, q.lastError().text()));
}

const char *const kSchema[] = {
    "CREATE TABLE Subject (SubID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT, Parent INTEGER, ItemOrder INTEGER)",
    "CREATE INDEX SubjectOrder ON Subject (Parent, ItemOrder, SubID)",
    "CREATE TABLE Main (ID INTEGER PRIMARY KEY AUTOINCREMENT, P INTEGER, Q TEXT, A TEXT, "
    "Q2 VARCHAR(500), Lang TEXT, Mazhab TEXT)",
    "CREATE INDEX MainBranch ON Main (P)",
    "CREATE TABLE tbPic (ID INTEGER PRIMARY KEY, Login BLOB, Main BLOB, NullPage BLOB, About BLOB, "
    "Logo1 BLOB, Logo2 BLOB, TreeColor TEXT, MainColor TEXT, LoginColor TEXT)",
    // PassHash: the salted hash; Password keeps the MD5 digest of accounts made before it.
    "CREATE TABLE Users (UserID INTEGER PRIMARY KEY AUTOINCREMENT, UserName TEXT, Password VARCHAR(32), "
    "PassHash TEXT)",
};

// The word index is over the folded texts (qakb_fold, the search folding), so that one index
// serves the tolerant search and, re-checked with the plain condition, the exact one. The
// external content is a view of the folded texts, so 'rebuild' and 'integrity-check' read what
// the triggers wrote. detail=none keeps the index under the size of the text; a 3-letter term
// is one token and matches exactly, longer terms match a superset that the search checks.
// hashsize: bigger in-memory batches make a large import or upgrade much faster.
const char *const kTextIndex[] = {
    "CREATE VIEW MainFolded AS SELECT ID, qakb_fold(Q) AS Q, qakb_fold(A) AS A FROM Main",
    "CREATE VIRTUAL TABLE QText USING fts5(Q, content='MainFolded', content_rowid='ID', tokenize='trigram', "
    "detail=none, columnsize=0)",
    "CREATE VIRTUAL TABLE AText USING fts5(A, content='MainFolded', content_rowid='ID', tokenize='trigram', "
    "detail=none, columnsize=0)",
    "INSERT INTO QText(QText, rank) VALUES ('hashsize', 67108864)",
    "INSERT INTO AText(AText, rank) VALUES ('hashsize', 67108864)",
    "CREATE TRIGGER MainTextInsert AFTER INSERT ON Main BEGIN "
    "INSERT INTO QText(rowid, Q) VALUES (new.ID, qakb_fold(new.Q)); "
    "INSERT INTO AText(rowid, A) VALUES (new.ID, qakb_fold(new.A)); END",
    "CREATE TRIGGER MainTextDelete AFTER DELETE ON Main BEGIN "
    "INSERT INTO QText(QText, rowid, Q) VALUES ('delete', old.ID, qakb_fold(old.Q)); "
    "INSERT INTO AText(AText, rowid, A) VALUES ('delete', old.ID, qakb_fold(old.A)); END",
    "CREATE TRIGGER MainQTextUpdate AFTER UPDATE OF ID, Q ON Main BEGIN "
    "INSERT INTO QText(QText, rowid, Q) VALUES ('delete', old.ID, qakb_fold(old.Q)); "
    "INSERT INTO QText(rowid, Q) VALUES (new.ID, qakb_fold(new.Q)); END",
    "CREATE TRIGGER MainATextUpdate AFTER UPDATE OF ID, A ON Main BEGIN "
    "INSERT INTO AText(AText, rowid, A) VALUES ('delete', old.ID, qakb_fold(old.A)); "
    "INSERT INTO AText(rowid, A) VALUES (new.ID, qakb_fold(new.A)); END",
};
}

QStringList Database::textIndexSchema()
{
    QStringList list;
    for (const char *sql : kTextIndex)
        list << QString::fromLatin1(sql);
    return list;
}

Database::Database(QObject *parent) : QObject(parent)
{
    m_connection = QStringLiteral("qakb-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    close();
}

QString Database::filePath() const
{
    return QDir(m_directory).filePath(fileName());
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connection, false);
}

void Database::open()
{
    if (m_open)
        return;
    const QFileInfo dir(m_directory);
    if (m_directory.isEmpty() || !dir.isDir())
        throw StoreError(QStringLiteral("The database folder '%1' does not exist").arg(QDir::toNativeSeparators(m_directory)));
    const QFileInfo file(filePath());
    if (!file.exists())
        throw StoreError(QStringLiteral("The knowledge base '%1' does not exist").arg(QDir::toNativeSeparators(file.filePath())));
    if (!file.isReadable())
        throw StoreError(QStringLiteral("The knowledge base '%1' cannot be read").arg(QDir::toNativeSeparators(file.filePath())));

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file.filePath());
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connection);
            throw StoreError(QStringLiteral("Cannot open the knowledge base: %1").arg(text));
        }
    }
    m_open = true;
    try {
        registerSearchFolding(handle());
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        QSqlQuery q = exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        QStringList tables;
        while (q.next())
            tables << q.value(0).toString().toLower();
        for (const char *t : {"subject", "main", "tbpic", "users"})
            if (!tables.contains(QLatin1String(t)))
                throw StoreError(QStringLiteral("Table '%1' is missing from the knowledge base").arg(QLatin1String(t)));
        const int version = schemaVersion();
        if (version < SchemaVersion)
            upgrade(version);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (!m_open)
        return;
    {
        QSqlDatabase db = handle();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
    m_depth = 0;
}

void Database::create(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw StoreError(QStringLiteral("Cannot create the folder '%1'").arg(QDir::toNativeSeparators(dir)));
    const QString path = QDir(dir).filePath(fileName());
    if (QFileInfo::exists(path))
        throw StoreError(QStringLiteral("A knowledge base already exists at '%1'").arg(QDir::toNativeSeparators(path)));
    const QString name = QStringLiteral("qakb-create-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw StoreError(QStringLiteral("Cannot create the knowledge base: %1").arg(db.lastError().text()));
        try {
            registerSearchFolding(db);
            createSchema(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void Database::createSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    check(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")), q, QStringLiteral("journal mode"));
    check(db.transaction(), q, QStringLiteral("begin"));
    for (const char *sql : kSchema)
        check(q.exec(QString::fromLatin1(sql)), q, QStringLiteral("schema"));
    for (const char *sql : kTextIndex)
        check(q.exec(QString::fromLatin1(sql)), q, QStringLiteral("schema"));
    check(q.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion)), q, QStringLiteral("schema version"));
    if (!db.commit())
        throw StoreError(QStringLiteral("schema: %1").arg(db.lastError().text()));
}

int Database::schemaVersion()
{
    QSqlQuery q = exec(QStringLiteral("PRAGMA user_version"));
    return q.next() ? q.value(0).toInt() : 0;
}

void Database::upgrade(int fromVersion)
{
    Transaction t(*this);
    if (fromVersion < 4) {
        // The word index over the folded texts replaces the exact one of version 2 (or is made
        // for the first time), a batch of questions at a time so that the opener can show how
        // far it has come.
        for (const char *sql : {"DROP TRIGGER IF EXISTS MainTextInsert", "DROP TRIGGER IF EXISTS MainTextDelete",
                                "DROP TRIGGER IF EXISTS MainQTextUpdate", "DROP TRIGGER IF EXISTS MainATextUpdate",
                                "DROP TABLE IF EXISTS QText", "DROP TABLE IF EXISTS AText",
                                "DROP VIEW IF EXISTS MainFolded"})
            exec(QString::fromLatin1(sql));
        for (const QString &sql : textIndexSchema())
            exec(sql);
        QSqlQuery count = exec(QStringLiteral("SELECT COUNT(*), COALESCE(MAX(ID), 0) FROM Main"));
        count.next();
        const qint64 total = count.value(0).toLongLong();
        const qint64 maxId = count.value(1).toLongLong();
        constexpr qint64 kBatch = 2000;
        qint64 done = 0;
        emit upgradeProgress(0, total);
        for (qint64 from = 0; from <= maxId; from += kBatch) {
            const QVariantList range{from, from + kBatch};
            exec(QStringLiteral("INSERT INTO QText(rowid, Q) SELECT ID, qakb_fold(Q) FROM Main WHERE ID > ? AND ID <= ?"), range);
            QSqlQuery added = exec(QStringLiteral("INSERT INTO AText(rowid, A) SELECT ID, qakb_fold(A) FROM Main WHERE ID > ? AND ID <= ?"), range);
            done += added.numRowsAffected();
            emit upgradeProgress(done, total);
        }
        exec(QStringLiteral("INSERT INTO QText(QText) VALUES ('optimize')"));
        exec(QStringLiteral("INSERT INTO AText(AText) VALUES ('optimize')"));
    }
    if (fromVersion < 3) {
        // Accounts keep their digest until their owner next signs in. The column is looked for
        // first, so that a file whose version number was lowered by hand still opens.
        QSqlQuery columns = exec(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('Users') WHERE name = 'PassHash'"));
        const bool present = columns.next() && columns.value(0).toInt() > 0;
        columns.finish();
        if (!present)
            exec(QStringLiteral("ALTER TABLE Users ADD COLUMN PassHash TEXT"));
    }
    exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    t.commit();
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    if (!m_open)
        throw StoreError(QStringLiteral("The knowledge base is not open"));
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw StoreError(q.lastError().text());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw StoreError(q.lastError().text());
    return q;
}

void Database::begin()
{
    if (m_depth == 0 && m_dailyHook && m_dailyHookRan != QDate::currentDate()) {
        m_dailyHook();
        m_dailyHookRan = QDate::currentDate();
    }
    exec(m_depth == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth <= 0)
        throw StoreError(QStringLiteral("No transaction to commit"));
    --m_depth;
    exec(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE sp%1").arg(m_depth));
    if (m_depth == 0)
        emit committed();
}

void Database::rollback(bool announce)
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        exec(QStringLiteral("ROLLBACK"));
        if (announce)
            emit rolledBack();
    } else {
        exec(QStringLiteral("ROLLBACK TO sp%1").arg(m_depth));
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth));
    }
}
