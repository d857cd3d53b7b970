#include "centredpanel.h"

void CentredPanelHost::setPanel(QWidget *panel)
{
    m_panel = panel;
    panel->setParent(this);
    panel->move(qMax(0, (width() - panel->width()) / 2), qMax(0, (height() - panel->height()) / 2));
}

void CentredPanelHost::resizeEvent(QResizeEvent *)
{
    if (m_panel)
        m_panel->move(qMax(0, (width() - m_panel->width()) / 2), qMax(0, (height() - m_panel->height()) / 2));
}
