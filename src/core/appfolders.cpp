/*
 * Decides which folder's knowledge base the program opens and whether font choices can be written
 * into it. forProgram() gathers the candidate folders from the process's surroundings, find()
 * tries them in a fixed order, and newKnowledgeBase() names the place when none of them holds one.
 * The outcome is an AppFolders, a base path plus the place it came from. Its existence and
 * permission checks look at the disk at each call, so an answer can change while the program runs.
 */
#include "core/appfolders.h"
#include "core/installdirs.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kFolderName = QStringLiteral("qakb");

// The same folder however it is written (a symbolic link, a trailing slash, "..").
QString samePath(const QString &path)
{
    // canonicalFilePath() is empty for a path that does not exist; such a path is only made
    // absolute and cleaned, with its links left unresolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}
}

bool AppFolders::holdsKnowledgeBase() const
{
    // Only the folder counts: an empty Database/ is enough, while a plain file of that name is
    // not.
    return QFileInfo(databaseDir()).isDir();
}

bool AppFolders::isInstalledForEveryone() const
{
    // Compares paths and ignores m_place, so a system folder named through --dir is recognised as
    // well.
    const QString here = samePath(m_base);
    for (const QString &dir : KnowledgeBaseSearch::systemDataDirs())
        if (samePath(dir) == here)
            return true;
    return false;
}

QString AppFolders::readerFontIni()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + kFolderName
        + QStringLiteral("/Font.ini");
}

bool AppFolders::fontsAreReadersOwn() const
{
    if (isInstalledForEveryone())
        return true;
    // The file is written under a temporary name and renamed over the old one: its folder must
    // take a new file as well.
    const QFileInfo folder(filesDir());
    if (!folder.isDir() || !folder.isWritable())
        return true;
    const QFileInfo file(fontIni());
    // A missing file in a writable folder gives false, because the file can still be created
    // there.
    return file.exists() && !file.isWritable();
}

QString AppFolders::placeText() const
{
    switch (m_place) {
    case Place::Given: return QStringLiteral("the folder given");
    case Place::BesideProgram: return QStringLiteral("beside the program");
    case Place::Environment: return QStringLiteral("named by QAKB_DIR");
    case Place::UserData: return QStringLiteral("your own data folder");
    case Place::System: return QStringLiteral("installed for every user, read-only");
    }
    return QString();
}

QString AppFolders::persianPlaceText() const
{
    switch (m_place) {
    case Place::Given: return QStringLiteral("پوشه‌ای که به برنامه داده شد");
    case Place::BesideProgram: return QStringLiteral("کنار برنامه");
    case Place::Environment: return QStringLiteral("پوشه‌ای که QAKB_DIR نام می‌برد");
    case Place::UserData: return QStringLiteral("پوشه داده‌های شما");
    case Place::System: return QStringLiteral("نصب‌شده برای همه کاربران، فقط خواندنی");
    }
    return QString();
}

QStringList KnowledgeBaseSearch::systemDataDirs()
{
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first is the user's own ($XDG_DATA_HOME); the others are $XDG_DATA_DIRS.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Left in the list, the user's own folder would count as installed for everyone, and
    // fontsAreReadersOwn() would be true for it.
    dirs.removeAll(own);
    for (QString &dir : dirs)
        dir += QLatin1Char('/') + kFolderName;
    return dirs;
}

QString KnowledgeBaseSearch::userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + kFolderName;
}

KnowledgeBaseSearch KnowledgeBaseSearch::forProgram(const QString &programDir, const QString &given)
{
    KnowledgeBaseSearch s;
    s.programDir = programDir;
    s.installed = samePath(programDir) == samePath(InstallDirs::programDir());
    s.given = given;
    // Unset and set to nothing both give an empty string, which find() passes over.
    s.environment = qEnvironmentVariable("QAKB_DIR");
    s.userDataDir = userDataFolder();
    s.systemDirs = systemDataDirs();
    return s;
}

AppFolders KnowledgeBaseSearch::find() const
{
    using Place = AppFolders::Place;
    // Returned without looking for Database/, so a wrong folder shows up as such instead of
    // another knowledge base being opened silently. QAKB_DIR is treated the same way below.
    if (!given.isEmpty())
        return AppFolders(given, Place::Given);
    // Checked for an installed program too: a Database/ beside /usr/bin would be put there on purpose.
    const AppFolders beside(programDir, Place::BesideProgram);
    if (beside.holdsKnowledgeBase())
        return beside;
    if (!environment.isEmpty())
        return AppFolders(environment, Place::Environment);
    const AppFolders own(userDataDir, Place::UserData);
    // The empty test matters: AppFolders turns an empty path into the current directory, which
    // might happen to hold a Database/.
    if (!userDataDir.isEmpty() && own.holdsKnowledgeBase())
        return own;
    for (const QString &dir : systemDirs) {
        const AppFolders system(dir, Place::System);
        if (system.holdsKnowledgeBase())
            return system;
    }
    return newKnowledgeBase();
}

AppFolders KnowledgeBaseSearch::newKnowledgeBase() const
{
    using Place = AppFolders::Place;
    // When find() calls this, both given and environment are already known to be empty; the two
    // tests serve callers that come here directly.
    if (!given.isEmpty())
        return AppFolders(given, Place::Given);
    if (!environment.isEmpty())
        return AppFolders(environment, Place::Environment);
    if (installed && !userDataDir.isEmpty())
        return AppFolders(userDataDir, Place::UserData);
    return AppFolders(programDir, Place::BesideProgram);
}
