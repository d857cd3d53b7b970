#pragma once
#include "core/deploymentsettings.h"

class TfMain;

// The windows that live from a successful entry to the end, created hidden in this order.
struct AppWindows
{
    AppWindows(const QString &baseDir, const DeploymentSettings &settings);
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    TfMain *fMain = nullptr;
};

