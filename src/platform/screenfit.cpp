/*
 * Computes where a window has to lie to be wholly on its screen and moves or shrinks it there.
 * OnShow catches the Show event, fitsOnShow picks the windows concerned, and fit applies the
 * rectangle that fitted works out from geometry, frame and free area.
 */
#include "platform/screenfit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ScreenFit {

// With a free area of 1000 by 700 at the origin and margins 4, 32, 4, 4, an 800 by 600 window at
// (500, 300) moves to (196, 96).
QRect fitted(const QRect &geometry, const QMargins &frame, const QRect &available)
{
    const QRect room = available.marginsRemoved(frame);
    QRect r(geometry.topLeft(), geometry.size().boundedTo(room.size()));
    if (r.right() > room.right())
        r.moveRight(room.right());
    if (r.bottom() > room.bottom())
        r.moveBottom(room.bottom());
    if (r.left() < room.left())
        r.moveLeft(room.left());
    if (r.top() < room.top())
        r.moveTop(room.top());
    return r;
}

namespace {
bool fitsOnShow(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop: return false;
    default: return true;
    }
}

QMargins frameOf(const QWidget *window)
{
    if (window->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QWindow *handle = window->windowHandle();
    const QMargins known = handle ? handle->frameMargins() : QMargins();
    // Before the window manager has framed the window its frame is not known yet: leave room
    // for a title bar and thin borders.
    return known.isNull() ? QMargins(4, 32, 4, 4) : known;
}
}

void fit(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect available = screen->availableGeometry();
    const QRect now = window->geometry();
    const QRect target = fitted(now, frameOf(window), available);
    // The minimum is lowered first, because resize() does not go below it.
    if (target.size() != now.size()) {
        // Below a minimum the window's own layout decides: it scrolls or scales what it holds.
        window->setMinimumSize(window->minimumSize().boundedTo(target.size()));
        window->resize(target.size());
    }
    // move() places the frame's corner while target excludes the frame, so the offset between the
    // two is subtracted.
    if (target.topLeft() != now.topLeft())
        window->move(target.topLeft() - (window->geometry().topLeft() - window->pos()));
}

bool OnShow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (fitsOnShow(w))
            fit(w);
    }
    // The event is only observed; returning true would keep it from the widget.
    return false;
}

}
