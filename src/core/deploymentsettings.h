#pragma once
#include <QString>

// Values that belong to one installation, kept in qakb.ini beside the program.
struct DeploymentSettings
{
    QString makerSite;      // [Web] MakerSite
    QString secondSite;     // [Web] SecondSite
    QString tablePassword;  // [Database] TablePassword; has no effect on the SQLite engine

    static DeploymentSettings load(const QString &path);
    bool save(const QString &path) const;
    static DeploymentSettings defaults();
};
