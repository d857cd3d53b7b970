#include "platform/application.h"
#include "app/program.h"
#include "platform/qtplatform.h"
#include "core/quietmessages.h"

int main(int argc, char *argv[])
{
    installQuietMessageFilter();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("qakb"));
    // No display name: Qt would append it to every window's caption.
    QtPlatform::installTranslations(&app);
    QtPlatform desktop;
    setPlatform(&desktop);
    // Start reads no arguments and no environment: the knowledge base is beside the program.
    return runProgram(Application::applicationDirPath());
}
