#pragma once
#include "core/appfolders.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

class Database;

// A knowledge base of its own for one test, in a temporary folder, built from a few calls.
class Fixture
{
public:
    // Creates Database/ with the schema and the tbPic record; Files/ with the initial Font.ini.
    Fixture();
    ~Fixture();

    QString dir() const { return m_dir.path(); }
    AppFolders folders() const { return AppFolders(m_dir.path()); }

    // Writes straight into the file, outside any cursor.
    qint64 addBranch(const QString &title, qint64 parent = 0, int order = 0);
    qint64 addQuestion(qint64 branch, const QString &q, const QString &a = QString());
    // An account; without a salted hash (PassHash NULL) it is one made before hashes existed.
    qint64 addUser(const QString &name, const QString &passwordDigest, const QString &passHash = QString());
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

private:
    QTemporaryDir m_dir;
    Database *m_db;
};

// Every file under dir, hidden ones too, as sorted paths relative to dir.
QStringList filesUnder(const QString &dir);
