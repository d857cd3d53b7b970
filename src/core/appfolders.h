#pragma once
#include <QDir>
#include <QString>

// Everything the program keeps is found from the program file's folder (or, for the admin
// tool, the folder it is told), never from the current directory.
class AppFolders
{
public:
    explicit AppFolders(const QString &base = QString()) : m_base(QDir(base).absolutePath()) {}

    QString base() const { return m_base; }
    QString databaseDir() const { return m_base + QStringLiteral("/Database"); }
    QString databaseFile() const { return databaseDir() + QStringLiteral("/qakb.sqlite"); }
    QString filesDir() const { return m_base + QStringLiteral("/Files"); }
    QString fontIni() const { return filesDir() + QStringLiteral("/Font.ini"); }
    QString infoPage(const QString &name) const { return filesDir() + QLatin1Char('/') + name; }
    QString deploymentSettings() const { return m_base + QStringLiteral("/qakb.ini"); }

private:
    QString m_base;
};
