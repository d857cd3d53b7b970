/*
 * Opens a fixture's knowledge base behind the global DM and builds the program's windows over it;
 * the base class publishes DM before the windows are made, and the windows are destroyed before
 * the module is.
 */
#include "support/appsession.h"
#include "core/appfolders.h"
#include "app/appwindows.h"
#include "support/fixture.h"
#include "data/uDM.h"
#include "main/uMain.h"

DataSession::DataSession(Fixture &fx)
    : m_dm(std::make_unique<TDM>())
{
    DM = m_dm.get();
    try {
        DM->openKnowledgeBase(fx.folders().databaseDir(), QString());
    } catch (...) {
        // The destructor will not run: DM must not outlive the module.
        DM = nullptr;
        throw;
    }
    setAppFolders(fx.folders());
}

DataSession::~DataSession()
{
    // The module is destroyed while DM still points at it, so code that its destructor runs can
    // still go through the global.
    m_dm.reset();
    DM = nullptr;
}

AppSession::AppSession(Fixture &fx, Options options, const DeploymentSettings &settings)
    : DataSession(fx)
{
    DM->AdminUser = options.testFlag(Admin);
    m_windows = std::make_unique<AppWindows>(fx.dir(), settings);
    if (options.testFlag(ShowMain))
        fMain->show();
}

AppSession::~AppSession()
{
    m_windows.reset();
}

bool canSignIn(Fixture &fx, const QString &user, const QString &password)
{
    TDM other;
    other.openKnowledgeBase(fx.folders().databaseDir(), QString());
    return other.signIn(user, password);
}
