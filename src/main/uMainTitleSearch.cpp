#include "widgets/picturebutton.h"
#include "platform/platform.h"
#include "widgets/searchfieldwatcher.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "main/uMain.h"
#include "context/appcontext.h"
#include "search/uSearch.h"

#include <QLineEdit>

// The subject title search above the tree, and the button that opens the search window.

void TfMain::wireTitleSearch()
{
    // Flush right even while empty: an empty box takes the input method's direction.
    SearchEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    new SearchFieldWatcher(
        SearchEdit, [this] { SearchEditEnter(); }, [this](int key) { SearchEditKeyPress(key); });
    connect(AdvGlowButton6, &PictureButton::clicked, this, &TfMain::AdvGlowButton6Click);
    connect(RzToolbarButton1, &PictureButton::clicked, this, &TfMain::RzToolbarButton1Click);
    connect(RzToolbarButton2, &PictureButton::clicked, this, &TfMain::RzToolbarButton2Click);
}

void TfMain::AdvGlowButton2Click()
{
    searchWindow().exec();
}

void TfMain::SearchEditEnter()
{
    m_context.platform().switchToPersianKeyboard();
}

void TfMain::SearchEditKeyPress(int key)
{
    if (SearchFieldWatcher::isEnter(key))
        AdvGlowButton6->click();
}

// The tree follows tbSubject: it selects the branch's node and runs the branch change.
void TfMain::titleSearch(Operations::TitleSearchStep step)
{
    const auto found = Operations::titleSearchStep(m_context.dm(), *m_context.dm().tbSubject, step, SearchEdit->text());
    if (found.refused())
        m_context.platform().showMessage(this, found.message);
}

void TfMain::AdvGlowButton6Click()
{
    titleSearch(Operations::TitleSearchStep::Search);
}

void TfMain::RzToolbarButton1Click()
{
    titleSearch(Operations::TitleSearchStep::Next);
}

void TfMain::RzToolbarButton2Click()
{
    titleSearch(Operations::TitleSearchStep::Prior);
}
