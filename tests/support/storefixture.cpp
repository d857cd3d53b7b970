/*
 * Gives a test the same knowledge base on SQLite or on a PostgreSQL server. Both kinds start as a
 * new SQLite folder; for the server a database is created, filled by migration and named in the
 * folder's settings before the fixture's own connection opens. From then on the helpers work
 * through that one connection, and the destructor closes it before it drops the databases made for
 * this fixture.
 */
#include "support/storefixture.h"
#include "core/deploymentsettings.h"
#include "core/questiontext.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "tools/admincommands.h"
#include "tools/servercommands.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
// Together with the process id this keeps database names apart, both between fixtures of one run
// and between test programs running at once.
QAtomicInt fixtureCounter;

// Runs one statement on the test server's maintenance database.
void adminExec(const QString &sql)
{
    const QString name = QStringLiteral("qakb-fixture-admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(StoreFixture::testServer());
        if (!db.open())
            throw StoreError(QStringLiteral("test server: %1").arg(db.lastError().text()));
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw StoreError(QStringLiteral("test server: %1").arg(q.lastError().text()));
        // The query must let go of the connection before it is closed, and the block must end
        // before removeDatabase, which needs every object using the named connection to be gone.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}
}

QString StoreFixture::testServer()
{
    return qEnvironmentVariable("QAKB_TEST_SERVER").trimmed();
}

void StoreFixture::addStoreRows()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("sqlite") << false;
    QTest::newRow("server") << true;
}

StoreFixture::StoreFixture(Store store)
{
    createKnowledgeBase(m_dir.path(), false);
    if (store == Server) {
        m_databaseName = QStringLiteral("qakb_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(fixtureCounter.fetchAndAddRelaxed(1));
        adminExec(QStringLiteral("CREATE DATABASE %1").arg(m_databaseName));
        // libpq takes the last of a repeated keyword.
        m_server = testServer() + QStringLiteral(" dbname=") + m_databaseName;
        {
            Database source;
            source.setServer(QString());
            source.setDirectory(folders().databaseDir());
            source.open();
            migrateToServer(source, m_server, QString(), {});
        }
        // Saved before m_db opens the folder below, because the connection string in the settings
        // is what leads that connection to the server.
        DeploymentSettings settings = DeploymentSettings::load(folders().deploymentSettings());
        settings.server = m_server;
        settings.save(folders().deploymentSettings());
    }
    m_db = new Database;
    m_db->setDirectory(folders().databaseDir());
    m_db->open();
}

StoreFixture::~StoreFixture()
{
    // PostgreSQL refuses to drop a database that is in use, so the fixture's own connection goes
    // first; FORCE ends sessions that others still hold.
    delete m_db;
    QStringList names = m_extraDatabases;
    if (!m_databaseName.isEmpty())
        names << m_databaseName;
    for (const QString &name : names) {
        try {
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const StoreError &e) {
            // Only reported, because an exception must not leave a destructor; the loop then goes
            // on to the next database.
            qWarning("%s", qPrintable(e.text()));
        }
    }
}

QString StoreFixture::emptyServerDatabase()
{
    const QString name = QStringLiteral("qakb_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(fixtureCounter.fetchAndAddRelaxed(1));
    adminExec(QStringLiteral("CREATE DATABASE %1").arg(name));
    m_extraDatabases << name;
    return testServer() + QStringLiteral(" dbname=") + name;
}

qint64 StoreFixture::insert(const QString &sql, const QString &key, const QVariantList &values)
{
    // On the server the INSERT itself returns the key column; SQLite reports the key through
    // lastInsertId. A server statement that returns no row gives 0.
    if (m_db->isServer()) {
        QSqlQuery q = m_db->exec(sql + QStringLiteral(" RETURNING ") + key, values);
        return q.next() ? q.value(0).toLongLong() : 0;
    }
    return m_db->exec(sql, values).lastInsertId().toLongLong();
}

qint64 StoreFixture::addBranch(const QString &title, qint64 parent, int order)
{
    return insert(QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES (?, ?, ?)"),
                  QStringLiteral("SubID"), {title, parent, order});
}

qint64 StoreFixture::addQuestion(qint64 branch, const QString &q, const QString &a)
{
    return insert(QStringLiteral("INSERT INTO Main (P, Q, A, Q2, Lang, Mazhab) VALUES (?, ?, ?, ?, 'Fa', 'تشیع')"),
                  QStringLiteral("ID"), {branch, q, a, questionListTitle(q)});
}

void StoreFixture::exec(const QString &sql, const QVariantList &values)
{
    m_db->exec(sql, values);
}

QVariant StoreFixture::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = m_db->exec(sql, values);
    return q.next() ? q.value(0) : QVariant();
}
