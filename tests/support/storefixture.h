#pragma once
#include "core/appfolders.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

class Database;

// A knowledge base of its own for one test on either store. SQLite: as Fixture, in a temporary
// folder. Server: a database of its own on the test server (QAKB_TEST_SERVER, a libpq
// connection string of a role that may create databases; scripts/test.sh starts one), made
// by migrating the new SQLite knowledge base and named in the folder's qakb.ini, so that
// whatever opens the folder (DM, the admin tool) uses it. The database is dropped afterwards.
class StoreFixture
{
public:
    enum Store { SQLite, Server };
    explicit StoreFixture(Store store);
    ~StoreFixture();
    StoreFixture(const StoreFixture &) = delete;
    StoreFixture &operator=(const StoreFixture &) = delete;

    // The test server's connection string; empty when none is configured.
    static QString testServer();
    // A new, empty database on the test server and its connection string; dropped with this
    // fixture.
    QString emptyServerDatabase();
    // A table column "server" with the rows "sqlite" and "server", for data-driven tests.
    static void addStoreRows();

    bool isServer() const { return !m_server.isEmpty(); }
    // The connection string of this fixture's own server database.
    QString server() const { return m_server; }
    QString dir() const { return m_dir.path(); }
    AppFolders folders() const { return AppFolders(m_dir.path()); }
    Database &db() { return *m_db; }

    // Writes straight into the store, outside any cursor; return the new key.
    qint64 addBranch(const QString &title, qint64 parent = 0, int order = 0);
    qint64 addQuestion(qint64 branch, const QString &q, const QString &a = QString());
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    qint64 insert(const QString &sql, const QString &key, const QVariantList &values);
    QTemporaryDir m_dir;
    QString m_server;
    QString m_databaseName;
    QStringList m_extraDatabases;
    Database *m_db = nullptr;
};

// Fetches the "server" column and makes fx on that store; skips the row when no server is set.
#define QAKB_STORE_FIXTURE(fx)                                                                                         \
    QFETCH(bool, server);                                                                                              \
    if (server && StoreFixture::testServer().isEmpty())                                                                \
        QSKIP("no PostgreSQL test server: set QAKB_TEST_SERVER (scripts/test.sh starts one for the run)");             \
    StoreFixture fx(server ? StoreFixture::Server : StoreFixture::SQLite)
