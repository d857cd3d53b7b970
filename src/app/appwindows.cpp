#include "appwindows.h"
#include "uMain.h"

TfMain *fMain = nullptr;

AppWindows::AppWindows(const DeploymentSettings &)
{
    fMain = new TfMain;
    ::fMain = fMain;
}

AppWindows::~AppWindows()
{
    ::fMain = nullptr;
    delete fMain;
}
