#include "core/appfolders.h"
#include "widgets/busycursor.h"
#include "widgets/imagebox.h"
#include "widgets/richview.h"
#include "core/rtfreader.h"
#include "output/uAbout.h"
#include "main/uMain.h"
#include "output/uView.h"

#include <QAction>
#include <QTextCursor>

// The information pages and the about window.
namespace {
// Cleared, loaded, laid out and scrolled to the top every time; a page that cannot be read
// leaves the window empty, and it still opens with its caption.
void showInformationPage(const QString &path, const QString &caption)
{
    fView->RichView1->clear();
    {
        const BusyCursor busy;
        RtfReader::readFile(path, fView->RichView1->document());
    }
    fView->RichView1->moveCursor(QTextCursor::Start);
    fView->RichView1->formatAndScrollToTop();
    fView->setWindowTitle(caption);
    fView->exec();
}
}

void TfMain::wirePages()
{
    connect(N1, &QAction::triggered, this, &TfMain::N1Click);
    connect(N2, &QAction::triggered, this, &TfMain::N2Click);
    connect(N4, &QAction::triggered, this, &TfMain::N4Click);
}

void TfMain::AdvGlowButton1Click()
{
    if (fAbout)
        fAbout->exec();
}

void TfMain::Image2Click()
{
    AdvGlowButton1Click();
}

void TfMain::N1Click()
{
    showInformationPage(AppFolders(baseDir()).infoPage(QStringLiteral("Markaz.rtf")), QStringLiteral("معرفی Vesdarin"));
}

void TfMain::N2Click()
{
    showInformationPage(AppFolders(baseDir()).infoPage(QStringLiteral("Site.rtf")), QStringLiteral("سایتهای مرکز"));
}

void TfMain::N4Click()
{
    showInformationPage(AppFolders(baseDir()).infoPage(QStringLiteral("Pasokh.rtf")), QStringLiteral("عرصه های پاسخگویی"));
}
