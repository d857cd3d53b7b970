/*
 * Centres a panel by its size when it is set and again at each resize of the host.
 */
#include "widgets/centredpanel.h"

#include <QScreen>

void CentredPanelHost::setPanel(QWidget *panel)
{
    m_panel = panel;
    panel->setParent(this);
    // A panel 400 wide in a host 300 wide goes to 0, not -50, so its left edge stays visible.
    panel->move(qMax(0, (width() - panel->width()) / 2), qMax(0, (height() - panel->height()) / 2));
}

void CentredPanelHost::resizeEvent(QResizeEvent *)
{
    if (m_panel)
        m_panel->move(qMax(0, (width() - m_panel->width()) / 2), qMax(0, (height() - m_panel->height()) / 2));
}

QSize CentredPanelHost::sizeHint() const
{
    return m_panel ? m_panel->size() : QSize(100, 100);
}

void CentredPanelHost::maximise(QWidget *window)
{
    if (QScreen *screen = window->screen())
        window->setGeometry(screen->availableGeometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
