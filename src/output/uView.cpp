#include "output/uView.h"
#include "core/appearance.h"
#include "widgets/richview.h"
#include "context/appcontext.h"
#include "core/rtfreader.h"
#include "widgets/busycursor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextCursor>
#include <QTextFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPageMargin = 14;
}

TfView::TfView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fView"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QString());
    setFont(Appearance::baseFont());
    resize(657, 424);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichView1 = new RichView(this);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    // Text a page leaves unstyled shows in the page window's normal text style.
    RichView1->setFont(QFont(QStringLiteral("Arial"), 10));
    layout->addWidget(RichView1);
    // The same paper as the question views.
    RichView1->setTiledBackground(AppContext::paperTile());

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfView::showPage(const QString &path, const QString &caption)
{
    RichView1->clear();
    {
        const BusyCursor busy;
        RtfReader::readFile(path, RichView1->document());
    }
    // Room between the text and the window's edges, the right one where every line starts.
    QTextFrameFormat page = RichView1->document()->rootFrame()->frameFormat();
    page.setRightMargin(kPageMargin);
    page.setLeftMargin(kPageMargin);
    RichView1->document()->rootFrame()->setFrameFormat(page);
    RichView1->moveCursor(QTextCursor::Start);
    RichView1->formatAndScrollToTop();
    setWindowTitle(caption);
    exec();
}

void TfView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The page is laid out for its real width only now; it opens at its top every time.
    RichView1->moveCursor(QTextCursor::Start);
    RichView1->formatAndScrollToTop();
    QTimer::singleShot(0, RichView1, [view = RichView1] { view->formatAndScrollToTop(); });
}
