/*
 * Moves one installation's settings between a plain struct and an INI file. load() asks for each
 * value by section and key, and save() puts each back under the same names, so the two lists must
 * change together. save() first reads the file again, which keeps entries this struct knows
 * nothing about.
 */
#include "core/deploymentsettings.h"
#include "core/inifile.h"

DeploymentSettings DeploymentSettings::load(const QString &path)
{
    IniFile ini(path);
    // The result is not needed: a missing file leaves no sections, and each value then reads as
    // empty text.
    ini.load();
    DeploymentSettings s;
    s.makerSite = ini.value(QStringLiteral("Web"), QStringLiteral("MakerSite")).trimmed();
    s.secondSite = ini.value(QStringLiteral("Web"), QStringLiteral("SecondSite")).trimmed();
    s.tablePassword = ini.value(QStringLiteral("Database"), QStringLiteral("TablePassword"));
    s.persianKeyboardLayout = ini.value(QStringLiteral("Keyboard"), QStringLiteral("PersianLayout")).trimmed();
    s.server = ini.value(QStringLiteral("Database"), QStringLiteral("Server")).trimmed();
    const QString organization = ini.value(QStringLiteral("Organization"), QStringLiteral("Name")).trimmed();
    // A missing or blank name keeps the default that the member's initializer gave.
    if (!organization.isEmpty())
        s.organizationName = organization;
    return s;
}

bool DeploymentSettings::save(const QString &path) const
{
    IniFile ini(path);
    // Without this read the new file would hold only the keys set below.
    ini.load();
    ini.setValue(QStringLiteral("Web"), QStringLiteral("MakerSite"), makerSite);
    ini.setValue(QStringLiteral("Web"), QStringLiteral("SecondSite"), secondSite);
    ini.setValue(QStringLiteral("Database"), QStringLiteral("TablePassword"), tablePassword);
    // An option never used stays out of the file, but one just cleared must overwrite its old key:
    // Server emptied after "dbname=qakb" is written as "Server=", or the old server would be back
    // at the next load.
    if (!persianKeyboardLayout.isEmpty() || ini.contains(QStringLiteral("Keyboard"), QStringLiteral("PersianLayout")))
        ini.setValue(QStringLiteral("Keyboard"), QStringLiteral("PersianLayout"), persianKeyboardLayout);
    if (!server.isEmpty() || ini.contains(QStringLiteral("Database"), QStringLiteral("Server")))
        ini.setValue(QStringLiteral("Database"), QStringLiteral("Server"), server);
    // This one is measured against its default, since an untouched name is not empty.
    if (organizationName != defaultOrganizationName()
        || ini.contains(QStringLiteral("Organization"), QStringLiteral("Name")))
        ini.setValue(QStringLiteral("Organization"), QStringLiteral("Name"), organizationName);
    return ini.save();
}

QString DeploymentSettings::defaultOrganizationName()
{
    return QStringLiteral("Vesdarin");
}

DeploymentSettings DeploymentSettings::defaults()
{
    DeploymentSettings s;
    s.makerSite = QStringLiteral("https://example.org/");
    s.secondSite = QStringLiteral("https://example.org/answers/");
    s.tablePassword = QStringLiteral("qakb5");
    return s;
}
