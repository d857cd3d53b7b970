#pragma once
#include "store/otherchanges.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

class QSqlError;
class StoreError;

// The knowledge base: one SQLite file in the database folder, in WAL mode, or, when a server
// is set, a PostgreSQL database that a team of editors shares. Writes go through Transaction,
// which nests with savepoints so that a post and the cascade it sets off commit or roll back
// as one. On either store one write transaction runs at a time: a second one waits for it.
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

    // A libpq connection string or service name; empty: the SQLite file in the folder. Set
    // before open(); when it is not set, open() takes [Database] Server from the qakb.ini
    // beside the database folder, so that every program and tool follows the deployment.
    void setServer(const QString &server)
    {
        m_server = server;
        m_serverSet = true;
    }
    QString server() const { return m_server; }
    bool isServer() const { return !m_server.isEmpty(); }
    // A password for the server when libpq's password file has none (asked of the user).
    void setServerPassword(const QString &password) { m_serverPassword = password; }
    // The column that keys a table's records: rowid on SQLite.
    QString keyColumn(const QString &table) const;
    // A table or column name as an identifier of this store (names from the program only).
    QString ident(const QString &name) const;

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
    // For a server, the server's connection string after serverUriPrefix().
    QString readerUri() const;
    static QString serverUriPrefix() { return QStringLiteral("qakb-server:"); }
    // What another connection needs to read the same knowledge base: the readerUri() and, for a
    // server, the password typed for it in this run (held in memory only, never written).
    struct ReaderSource
    {
        QString uri;
        QString password;
    };
    ReaderSource readerSource() const { return {readerUri(), m_serverPassword}; }
    // Opens a connection named name to what source names, read only, with the search folding;
    // throws StoreError. The caller removes it with QSqlDatabase::removeDatabase.
    static QSqlDatabase openReader(const ReaderSource &source, const QString &name);
    // Opens read-only even where the file could be written (set before open()).
    void setForceReadOnly(bool on) { m_forceReadOnly = on; }
    // Opens an older knowledge base as it is, without bringing it up to date (set before
    // open(); for qakb-admin check, which reports what it finds).
    void setUpgradeOnOpen(bool on) { m_upgradeOnOpen = on; }
    // The file does not change while it is open (a package's file, installed for every user):
    // read-only and as immutable, so that nothing is made beside it, whoever runs the program.
    void setUnchanging(bool on) { m_unchanging = on; }
    // How long a write waits for another program's write to finish (set before open()).
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }

    // Creates the folder and a new, empty knowledge base; throws if one exists already.
    static void create(const QString &dir);
    // Makes the schema in an empty server database; throws when it holds tables already or the
    // role may not create them (or the pg_trgm extension).
    // fill runs in the same transaction before the search indexes are made, on the new
    // connection (a copy's rows); when it throws, nothing is left on the server.
    static void createOnServer(const QString &server, const QString &password = QString(),
                               const std::function<void(QSqlDatabase &)> &fill = {});

    QSqlDatabase handle() const;
    // Runs one statement with bound values; throws StoreError on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // A failure of a statement run on this connection as a StoreError of its kind (disk full,
    // busy, read-only, ...), for callers that prepare statements of their own.
    StoreError error(const QSqlError &error) const;
    // A failed statement on the connection db (SQLite or the server) as a StoreError of its kind.
    static StoreError failure(const QSqlDatabase &db, const QSqlError &error, const QString &context = QString());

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

    // What the changedElsewhere being sent (or the last one) is about: on the server, the
    // branches and questions that the merged notifications named; on SQLite, everything.
    const OtherChanges &changesElsewhere() const { return m_changesElsewhere; }

signals:
    // Building the word index of an older knowledge base while opening: done of total questions.
    void upgradeProgress(qint64 done, qint64 total);
    // The outermost transaction was rolled back: cursors reload what they show.
    void rolledBack();
    // A write committed: views over the tables may need to reload.
    void committed();
    // Another program (another editor on the server, another program on the SQLite file)
    // committed a write: views over the tables may need to reload. On SQLite it is looked
    // for once a second while something is connected to it.
    void changedElsewhere();
    // The connection to the server was lost (false) or made again (true); after a reconnection
    // changedElsewhere follows, as other editors may have written meanwhile.
    void serverReachable(bool reachable);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    enum class OpenMode { ReadWrite, ReadOnly, Immutable };
    // A name for a connection of this process: "qakb-N", or "qakb-purpose-N".
    static QString nextConnectionName(const QString &purpose);
    static void createSchema(QSqlDatabase &db);
    void openConnection(OpenMode mode);
    void openServer();
    // The session settings and the change channel of a (re)opened server connection.
    void prepareServerSession();
    // The server connection broke: it is closed, and a watch opens it again once the server
    // accepts connections.
    void serverLost();
    // Opens the lost server connection again; throws StoreError (ServerUnreachable) when the
    // server still cannot be reached.
    void reconnectServer();
    void watchServer();
    // Runs sql on the server connection; a statement that finds the link broken outside a
    // transaction reconnects first, and a read or BEGIN that broke it is run once more.
    QSqlQuery execOnServer(const QString &sql, const QVariantList &values);
    // Other editors' notifications are merged: one changedElsewhere for all that arrived
    // meanwhile, never one while another is being followed, and after a follow that took
    // long, a pause twice as long before the next, so that a stream of writes elsewhere
    // leaves the windows time to be used.
    void noteChangeElsewhere(const OtherChanges &changes);
    void announceChangeElsewhere();
    void pollDataVersion();
    void checkTables();
    void upgrade(int fromVersion);
    void upgradeServer();
    void upgradeServerSearch();
    // Fills something from Main a batch of keys at a time, fill(range) for the keys in
    // (range[0], range[1]] returning the rows it wrote, reporting upgradeProgress.
    void fillFromMain(const std::function<qint64(const QVariantList &range)> &fill);
    bool inEngineTransaction() const;
    void finishReads();
    QString m_directory;
    QString m_tablePassword;
    QString m_server;
    QString m_serverPassword;
    bool m_serverSet = false;
    class QTimer *m_pollTimer = nullptr;
    qint64 m_dataVersion = -1;
    QString m_connection;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_immutable = false;
    bool m_forceReadOnly = false;
    bool m_upgradeOnOpen = true;
    bool m_unchanging = false;
    int m_busyTimeout = 5000;
    int m_depth = 0;
    bool m_serverTransaction = false;
    // Statements that failed in the server transaction still open, freed once it has ended.
    QList<QSqlQuery> m_spentStatements;
    bool m_serverLost = false;
    bool m_listening = false;
    class QTimer *m_serverWatch = nullptr;
    bool m_pinging = false;
    class QTimer *m_changeTimer = nullptr;
    OtherChanges m_changesPending;
    OtherChanges m_changesElsewhere;
    // The server's triggers send the notifications of every write (none from commit()).
    bool m_writesNotify = false;
    bool m_announcing = false;
    qint64 m_nextAnnounceAt = 0;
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
            try {
                m_db.rollback(m_announce);
            } catch (...) {
            }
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
