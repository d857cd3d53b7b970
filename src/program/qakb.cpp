#include "platform/application.h"
#include "core/appfolders.h"
#include "core/deploymentsettings.h"
#include "core/messagelanguage.h"
#include "core/version.h"
#include "app/program.h"
#include "platform/qtplatform.h"
#include "core/quietmessages.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace {

// The command line's texts: written in English, in Persian under a Persian locale.
struct ProgramText
{
    Q_DECLARE_TR_FUNCTIONS(ProgramText)
};

struct Options
{
    QCommandLineParser parser;
    QCommandLineOption dir{QStringLiteral("dir"),
                           ProgramText::tr("The folder of the knowledge base (it holds Database/ and Files/)."),
                           QStringLiteral("DIR")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, ProgramText::tr("Show this help and end.")};
    QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("version")},
                               ProgramText::tr("Show the version and the knowledge base the program would open.")};

    Options()
    {
        parser.setApplicationDescription(
            ProgramText::tr("qakb reads and edits a knowledge base of religious questions and answers in Persian.\n"
                            "Without --dir it opens the knowledge base beside the program when Database/ is there,\n"
                            "else the folder QAKB_DIR names, else your own ~/.local/share/qakb, else one installed\n"
                            "for every user (/usr/share/qakb, read-only).\n"
                            "Exit status: 0 done, 1 failed, 2 bad arguments."));
        parser.addOptions({dir, help, version});
    }
};

void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// Help, version and a mistake in an option of ours need no screen: they are answered before the
// windowing system is reached. The toolkit's own options start with one dash (-platform).
bool answeredWithoutScreen(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            break;
        for (const char *name : {"-h", "--help", "-V", "--version"})
            if (std::strcmp(a, name) == 0)
                return true;
        if (std::strcmp(a, "--dir") == 0)
            ++i;
        else if (std::strncmp(a, "--", 2) == 0 && std::strncmp(a, "--dir=", 6) != 0)
            return true;
    }
    return false;
}

// Returns the exit status when the arguments end the program (help, version, a mistake).
std::optional<int> readArguments(Options &o, const QStringList &arguments)
{
    if (!o.parser.parse(arguments) || !o.parser.positionalArguments().isEmpty()) {
        const QString problem = o.parser.errorText().isEmpty()
            ? ProgramText::tr("unexpected argument %1").arg(o.parser.positionalArguments().constFirst())
            : o.parser.errorText();
        print(stderr, QStringLiteral("qakb: %1\n\n%2").arg(problem, o.parser.helpText()));
        return 2;
    }
    if (o.parser.isSet(o.help)) {
        print(stdout, o.parser.helpText());
        return 0;
    }
    if (o.parser.isSet(o.version)) {
        const AppFolders folders =
            KnowledgeBaseSearch::forProgram(QCoreApplication::applicationDirPath(), o.parser.value(o.dir)).find();
        QString text = QStringLiteral("qakb %1 (Qt %2, SQLite %3)\n")
                           .arg(Version::text(), QString::fromLatin1(qVersion()),
                                QString::fromLatin1(sqlite3_libversion()));
        const QString place = persianMessages() ? folders.persianPlaceText() : folders.placeText();
        text += folders.holdsKnowledgeBase()
            ? ProgramText::tr("knowledge base: %1 (%2)").arg(QDir::toNativeSeparators(folders.base()), place)
            : ProgramText::tr("knowledge base: none found; one would be made in %1")
                  .arg(QDir::toNativeSeparators(folders.base()));
        text += QLatin1Char('\n');
        print(stdout, text);
        return 0;
    }
    return std::nullopt;
}

}

int main(int argc, char *argv[])
{
    installQuietMessageFilter();
    if (answeredWithoutScreen(argc, argv)) {
        QCoreApplication app(argc, argv);
        installMessageTranslations(&app);
        Options o;
        return readArguments(o, app.arguments()).value_or(0);
    }
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("qakb"));
    // No display name: Qt would append it to every window's caption.
    // The toolkit has taken its own options (-platform, -style, ...) out of the arguments. A
    // mistake is told in the locale's language, before the windows' Persian catalogue is loaded.
    installMessageTranslations(&app);
    Options o;
    if (const std::optional<int> ended = readArguments(o, app.arguments()))
        return *ended;
    QtPlatform::installTranslations(&app);
    installWindowTranslations(&app);
    const AppFolders folders =
        KnowledgeBaseSearch::forProgram(Application::applicationDirPath(), o.parser.value(o.dir)).find();
    QtPlatform desktop;
    desktop.setPersianKeyboardLayout(DeploymentSettings::load(folders.deploymentSettings()).persianKeyboardLayout);
    return runProgram(folders, desktop);
}
