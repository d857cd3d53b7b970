/*
 * Builds a throw-away SQLite knowledge base in a temporary folder and gives a test direct SQL
 * access to it. The constructor creates the folder's contents first and then opens one connection,
 * which the insert and query helpers share until the destructor deletes it. The insert helpers
 * return the new row's key, so the key of one branch can be passed on as the parent of another or
 * as the owner of a question.
 */
#include "support/fixture.h"
#include <QDir>
#include <QDirIterator>
#include "tools/admincommands.h"
#include "store/database.h"
#include "core/questiontext.h"

Fixture::Fixture()
{
    createKnowledgeBase(m_dir.path(), false);
    m_db = new Database;
    m_db->setDirectory(folders().databaseDir());
    m_db->open();
}

Fixture::~Fixture()
{
    // Closed here, before the member m_dir is destroyed and removes the folder with the database
    // in it.
    delete m_db;
}

qint64 Fixture::addBranch(const QString &title, qint64 parent, int order)
{
    return m_db
        ->exec(QStringLiteral("INSERT INTO Subject (Title, Parent, ItemOrder) VALUES (?, ?, ?)"),
               {title, parent, order})
        .lastInsertId()
        .toLongLong();
}

qint64 Fixture::addQuestion(qint64 branch, const QString &q, const QString &a)
{
    return m_db
        ->exec(QStringLiteral("INSERT INTO Main (P, Q, A, Q2, Lang, Mazhab) VALUES (?, ?, ?, ?, 'Fa', 'تشیع')"),
               {branch, q, a, questionListTitle(q)})
        .lastInsertId()
        .toLongLong();
}

qint64 Fixture::addUser(const QString &name, const QString &passwordDigest, const QString &passHash)
{
    // An empty hash is bound as a null QVariant, so the column holds NULL and not an empty string.
    const QVariant hash = passHash.isEmpty() ? QVariant() : QVariant(passHash);
    return m_db
        ->exec(QStringLiteral("INSERT INTO Users (UserName, Password, PassHash) VALUES (?, ?, ?)"),
               {name, passwordDigest, hash})
        .lastInsertId()
        .toLongLong();
}

void Fixture::exec(const QString &sql, const QVariantList &values)
{
    m_db->exec(sql, values);
}

QVariant Fixture::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = m_db->exec(sql, values);
    return q.next() ? q.value(0) : QVariant();
}

QStringList filesUnder(const QString &dir)
{
    QStringList names;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    return names;
}
