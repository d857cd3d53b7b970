#pragma once
#include "context/appcontext.h"
#include "core/deploymentsettings.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "support/storefixture.h"
#include "widgets/datatree.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"

#include <QStandardItem>
#include <memory>

// A program with its main window shown, as after entry, on its own connection to the fixture's
// knowledge base; its platform is the FakePlatform the test installed.
struct Program
{
    explicit Program(StoreFixture &fx, bool admin = true)
    {
        dm.openKnowledgeBase(fx.folders().databaseDir(), QString());
        dm.AdminUser = admin;
        context = std::make_unique<AppContext>(dm, FakePlatform::installed(), fx.folders(), DeploymentSettings{});
        main = std::make_unique<TfMain>(*context);
        // Modal, as the program runs it.
        main->setWindowModality(Qt::ApplicationModal);
        main->show();
    }
    ~Program()
    {
        main.reset();
        context.reset();
    }
    DataTree *tree() { return ui::find<DataTree>(main.get(), QStringLiteral("dxDBTreeView1")); }
    qint64 questionId() { return dm.questions().fieldByName(QStringLiteral("ID")).asInteger(); }
    QStandardItem *node(qint64 key) { return tree()->nodeOf(key); }

    TDM dm;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<TfMain> main;
};
