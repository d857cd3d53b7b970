/*
 * Connects three menu actions to their information pages and opens the about window. Each page
 * handler asks the context's folders for the path of one RTF file and passes it with a title to
 * the page window, so another page needs just a handler and a connection.
 */
#include "core/appfolders.h"
#include "widgets/busycursor.h"
#include "widgets/imagebox.h"
#include "widgets/richview.h"
#include "core/rtfreader.h"
#include "output/uAbout.h"
#include "main/uMain.h"
#include "context/appcontext.h"
#include "output/uView.h"

#include <QAction>
#include <QTextCursor>

// The information pages and the about window.

void TfMain::wirePages()
{
    connect(N1, &QAction::triggered, this, &TfMain::N1Click);
    connect(N2, &QAction::triggered, this, &TfMain::N2Click);
    connect(N4, &QAction::triggered, this, &TfMain::N4Click);
}

void TfMain::AdvGlowButton1Click()
{
    aboutWindow().exec();
}

void TfMain::Image2Click()
{
    // Goes through the button's handler, so both open the same window.
    AdvGlowButton1Click();
}

void TfMain::N1Click()
{
    pageWindow().showPage(m_context.folders().infoPage(QStringLiteral("Markaz.rtf")), QStringLiteral("معرفی Vesdarin"));
}

void TfMain::N2Click()
{
    pageWindow().showPage(m_context.folders().infoPage(QStringLiteral("Site.rtf")), QStringLiteral("سایتهای مرکز"));
}

void TfMain::N4Click()
{
    pageWindow().showPage(m_context.folders().infoPage(QStringLiteral("Pasokh.rtf")),
                          QStringLiteral("عرصه های پاسخگویی"));
}
