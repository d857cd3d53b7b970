#pragma once
#include <QString>

// Values that belong to one installation, kept in qakb.ini beside the program.
struct DeploymentSettings
{
    QString makerSite;      // [Web] MakerSite
    QString secondSite;     // [Web] SecondSite
    QString tablePassword;  // [Database] TablePassword; has no effect on the SQLite engine
    // [Database] Server: a libpq connection string ("host=db.example.org dbname=qakb") or a
    // service name ("qakb"); set, the knowledge base lives on that PostgreSQL server. Never
    // holds a password: libpq reads it from its password file (~/.pgpass, PGPASSFILE).
    QString server;
    // [Keyboard] PersianLayout: the X keyboard layout a search field switches to ("ir");
    // empty: the user's keyboard is never changed.
    QString persianKeyboardLayout;
    // [Organization] Name: the organisation's name on its information page and its globes.
    QString organizationName = defaultOrganizationName();

    static DeploymentSettings load(const QString &path);
    bool save(const QString &path) const;
    static DeploymentSettings defaults();
    static QString defaultOrganizationName();
};
