#include "platform/application.h"
#include "core/appfolders.h"
#include "core/deploymentsettings.h"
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
    // Start reads no arguments and no environment: the knowledge base is beside the program.
    const QString baseDir = Application::applicationDirPath();
    QtPlatform desktop;
    desktop.setPersianKeyboardLayout(
        DeploymentSettings::load(AppFolders(baseDir).deploymentSettings()).persianKeyboardLayout);
    return runProgram(baseDir, desktop);
}
