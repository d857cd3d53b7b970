#pragma once
#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// The knowledge base: one SQLite file in the database folder, in WAL mode. Writes go through
// Transaction, which nests with savepoints so that a post and the cascade it sets off commit
// or roll back as one.
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // 2: the trigram word index over Main's Q and A (textIndexSchema), kept in step by triggers.
    // 3: Users.PassHash, the salted password hash.
    // 4: the word index is over the folded texts (qakb_fold), for the tolerant search.
    static constexpr int SchemaVersion = 4;
    static QString fileName() { return QStringLiteral("qakb.sqlite"); }

    // Kept for deployments that set one; SQLite files are not encrypted, so it has no effect.
    void setTablePassword(const QString &password) { m_tablePassword = password; }
    void setDirectory(const QString &dir) { m_directory = dir; }
    QString directory() const { return m_directory; }
    QString filePath() const;

    // Opens an existing knowledge base; throws StoreError when the folder, the file or a
    // table is missing or the file cannot be read. A file that is no knowledge base is turned
    // away before anything is written. When the file or its folder cannot be written it is
    // opened read-only, as it is; otherwise a knowledge base of an older schema is brought up
    // to date first, in one transaction, reporting upgradeProgress.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Open, but no write can succeed: every transaction is refused up front.
    bool isReadOnly() const { return m_open && m_readOnly; }
    // A URI by which another connection (a search on its own thread) reads the same file the
    // way this one does: read only, and immutable where the shared memory file cannot be made.
    QString readerUri() const;
    // Opens read-only even where the file could be written (set before open()).
    void setForceReadOnly(bool on) { m_forceReadOnly = on; }
    // How long a write waits for another program's write to finish (set before open()).
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }

    // Creates the folder and a new, empty knowledge base; throws if one exists already.
    static void create(const QString &dir);

    QSqlDatabase handle() const;
    // Runs one statement with bound values; throws StoreError on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});

    // The outermost begin finishes every read still open on the connection first, so that a
    // write lock held by another program is waited for rather than reported busy at once.
    void begin();
    // A failed outermost COMMIT ends the transaction (the connection stays usable) and, when
    // announceFailure, tells the cursors to reload before the error is thrown.
    void commit(bool announceFailure = true);
    // announce: tell the cursors to reload (rolledBack). A transaction whose failure changed
    // nothing any cursor shows may leave them as they are.
    void rollback(bool announce = true);
    int transactionDepth() const { return m_depth; }
    // Runs before the first outermost write transaction of each day (the daily backup); when
    // it throws, the write does not start.
    void setDailyHook(std::function<void()> hook) { m_dailyHook = std::move(hook); }

    int schemaVersion();
    // Statements that make the word index (two trigram full-text tables over Main's folded texts,
    // external content, and the triggers that keep them in step with every insert, update and
    // delete). They call qakb_fold, which every connection opened here has.
    static QStringList textIndexSchema();

signals:
    // Building the word index of an older knowledge base while opening: done of total questions.
    void upgradeProgress(qint64 done, qint64 total);
    // The outermost transaction was rolled back: cursors reload what they show.
    void rolledBack();
    // A write committed: views over the tables may need to reload.
    void committed();

private:
    enum class OpenMode { ReadWrite, ReadOnly, Immutable };
    static void createSchema(QSqlDatabase &db);
    void openConnection(OpenMode mode);
    void checkTables();
    void upgrade(int fromVersion);
    bool inEngineTransaction() const;
    void finishReads();
    QString m_directory;
    QString m_tablePassword;
    QString m_connection;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_immutable = false;
    bool m_forceReadOnly = false;
    int m_busyTimeout = 5000;
    int m_depth = 0;
    std::function<void()> m_dailyHook;
    QDate m_dailyHookRan;
};

class Transaction
{
public:
    enum class OnFailure { ReloadCursors, KeepCursors };
    explicit Transaction(Database &db, OnFailure onFailure = OnFailure::ReloadCursors)
        : m_db(db), m_announce(onFailure == OnFailure::ReloadCursors)
    {
        m_db.begin();
    }
    ~Transaction()
    {
        if (!m_done) {
            try { m_db.rollback(m_announce); } catch (...) {}
        }
    }
    void commit()
    {
        // A failed outermost commit has ended the transaction already: nothing is left to undo.
        const bool outermost = m_db.transactionDepth() == 1;
        try {
            m_db.commit(m_announce);
        } catch (...) {
            m_done = outermost;
            throw;
        }
        m_done = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_announce;
    bool m_done = false;
};

// One moment of the knowledge base for a long read (an export): a deferred transaction that
// takes no write lock and works on a read-only knowledge base too, ended when it goes out of
// scope. Writes belong in a Transaction; inside one, the snapshot adds nothing.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    Database &m_db;
    bool m_open = false;
};
