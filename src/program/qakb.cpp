#include "application.h"
#include "program.h"
#include "qtplatform.h"
#include "quietmessages.h"

int main(int argc, char *argv[])
{
    installQuietMessageFilter();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("qakb"));
    Application::setApplicationDisplayName(QStringLiteral("پرسش و پاسخ"));
    QtPlatform desktop;
    setPlatform(&desktop);
    // Start reads no arguments and no environment: the knowledge base is beside the program.
    return runProgram(Application::applicationDirPath());
}
