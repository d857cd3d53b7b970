#pragma once
#include <QDir>
#include <QString>
#include <QStringList>

// The folder of one knowledge base (Database/, Files/, qakb.ini) and how it was found. Every
// path is found from that folder, never from the current directory.
class AppFolders
{
public:
    // Where the folder came from, in the order the programs look (see KnowledgeBaseSearch).
    enum class Place {
        Given,          // named by the caller: --dir, a test, a command's own argument
        BesideProgram,  // Database/ beside the program file: a portable folder, a CD, a build
        Environment,    // QAKB_DIR
        UserData,       // the user's own data folder, $XDG_DATA_HOME/qakb
        System,         // installed for every user, $XDG_DATA_DIRS/qakb (/usr/share/qakb)
    };

    explicit AppFolders(const QString &base = QString(), Place place = Place::Given)
        : m_base(QDir(base).absolutePath()), m_place(place)
    {}

    QString base() const { return m_base; }
    Place place() const { return m_place; }
    QString databaseDir() const { return m_base + QStringLiteral("/Database"); }
    QString databaseFile() const { return databaseDir() + QStringLiteral("/qakb.sqlite"); }
    QString filesDir() const { return m_base + QStringLiteral("/Files"); }
    QString fontIni() const { return filesDir() + QStringLiteral("/Font.ini"); }
    QString infoPage(const QString &name) const { return filesDir() + QLatin1Char('/') + name; }
    QString deploymentSettings() const { return m_base + QStringLiteral("/qakb.ini"); }

    // A folder holds a knowledge base when its Database/ folder is there (a server's folder has
    // one too, beside its qakb.ini).
    bool holdsKnowledgeBase() const;
    // Installed for every user: a qakb folder in one of the system's data folders. Its files
    // belong to the package that installed them, so it is opened read-only whoever runs the
    // program, root included.
    bool isInstalledForEveryone() const;
    // The reader's own font settings, $XDG_CONFIG_HOME/qakb/Font.ini: used over Files/Font.ini
    // where that file cannot be written, so that a reader's choice changes no one else's.
    static QString readerFontIni();
    // Files/Font.ini cannot take a reader's choice: the knowledge base is installed for every
    // user, or the file (or its folder, when the file is missing) cannot be written.
    bool fontsAreReadersOwn() const;

    // How the folder was found, for the about window and the admin tool.
    QString placeText() const;         // English
    QString persianPlaceText() const;  // Persian

private:
    QString m_base;
    Place m_place;
};

// The order in which the programs look for the knowledge base they open:
//   --dir DIR (the caller's own choice always wins);
//   the program's own folder, when Database/ is there;
//   QAKB_DIR, when set;
//   the user's data folder ($XDG_DATA_HOME/qakb), when it holds a knowledge base;
//   the system's data folders ($XDG_DATA_DIRS, each with /qakb), when one holds a knowledge base.
// Where none holds one, the folder where a new one belongs: QAKB_DIR when set, else the user's
// data folder for an installed program and the program's own folder for any other.
struct KnowledgeBaseSearch
{
    QString programDir;
    // The program runs from the folder it was installed to (/usr/bin): nothing is kept beside it.
    bool installed = false;
    QString given;        // --dir
    QString environment;  // QAKB_DIR
    QString userDataDir;  // $XDG_DATA_HOME/qakb
    QStringList systemDirs;

    // What this process sees: its program folder and whether it is installed, QAKB_DIR and the
    // XDG data folders.
    static KnowledgeBaseSearch forProgram(const QString &programDir, const QString &given = QString());
    // The folders of the system's data folders that a knowledge base is installed in for every user.
    static QStringList systemDataDirs();
    static QString userDataFolder();

    AppFolders find() const;
    // Where "init" without --dir makes a knowledge base.
    AppFolders newKnowledgeBase() const;
};
