#pragma once
#include "context/appcontext.h"
#include "core/appfolders.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "platform/qtplatform.h"

#include <QCoreApplication>

// The main window over a knowledge base folder, made as the program makes it after entry,
// shown, its first branch listed and painted.
struct MainWindowRun
{
    explicit MainWindowRun(const QString &kb)
    {
        dm.openKnowledgeBase(AppFolders(kb).databaseDir(), QString());
        context = std::make_unique<AppContext>(dm, desktop, AppFolders(kb), DeploymentSettings());
        window = std::make_unique<TfMain>(*context);
        window->show();
        QCoreApplication::processEvents();
        window->grab();
    }

    QtPlatform desktop;
    TDM dm;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TfMain> window;
};
