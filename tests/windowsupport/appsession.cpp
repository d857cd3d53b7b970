/*
 * Each object here is built from references to earlier ones: the data module first, then the
 * context over it, then the main window over the context.
 */
#include "windowsupport/appsession.h"
#include "context/appcontext.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"

DataSession::DataSession(Fixture &fx, const DeploymentSettings &settings) : m_dm(std::make_unique<TDM>())
{
    m_dm->openKnowledgeBase(fx.folders().databaseDir(), QString());
    // The platform the test installed (a FakePlatform) answers the windows.
    m_context = std::make_unique<AppContext>(*m_dm, FakePlatform::installed(), fx.folders(), settings);
}

DataSession::~DataSession()
{
    // By this point ~AppSession has already destroyed the main window. The context was handed a
    // reference to the data module, so it has to go first.
    m_context.reset();
    m_dm.reset();
}

AppSession::AppSession(Fixture &fx, Options options, const DeploymentSettings &settings) : DataSession(fx, settings)
{
    dm().AdminUser = options.testFlag(Admin);
    m_main = std::make_unique<TfMain>(context());
    if (options.testFlag(ShowMain))
        m_main->show();
}

AppSession::~AppSession()
{
    m_main.reset();
}

bool canSignIn(Fixture &fx, const QString &user, const QString &password)
{
    TDM other;
    other.openKnowledgeBase(fx.folders().databaseDir(), QString());
    return other.signIn(user, password);
}
