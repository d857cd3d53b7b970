/*
 * Builds the long-lived windows into global pointers and deletes them in reverse order, clearing
 * each global so none is left dangling. The main window is made first and deleted last, so it
 * outlives the others.
 */
#include "app/appwindows.h"
#include "main/uMain.h"
#include "editing/uPassword.h"
#include "settings/uColor.h"
#include "settings/uFont.h"
#include "search/uSearch.h"
#include "editing/MoveUnit.h"
#include "output/uView.h"
#include "output/uAbout.h"
#include "editing/uZelkEdit.h"
#include "editing/uInsTree.h"

AppWindows::AppWindows(const QString &baseDir, const DeploymentSettings &settings)
{
    fMain = new TfMain(baseDir, settings);
    ::fMain = fMain;
    fPassword = new TfPassword;
    fColor = new TfColor;
    fFont = new TfFont;
    fSearch = new TfSearch;
    MoveForm = new TMoveForm;
    fView = new TfView;
    fAbout = new TfAbout;
    fZelkEdit = new TfZelkEdit;
    fInsTree = new TfInsTree;
}

AppWindows::~AppWindows()
{
    delete fInsTree;
    fInsTree = nullptr;
    delete fZelkEdit;
    fZelkEdit = nullptr;
    delete fAbout;
    fAbout = nullptr;
    delete fView;
    fView = nullptr;
    delete MoveForm;
    MoveForm = nullptr;
    delete fSearch;
    fSearch = nullptr;
    delete fFont;
    fFont = nullptr;
    delete fColor;
    fColor = nullptr;
    delete fPassword;
    fPassword = nullptr;
    ::fMain = nullptr;
    // The global is already null here, so nothing run during this deletion can find the
    // half-destroyed window through it.
    delete fMain;
}
