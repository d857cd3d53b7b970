#pragma once
#include <QWidget>

// Keeps one fixed-size child centred in the window, whatever the window's size.
class CentredPanelHost : public QWidget
{
    Q_OBJECT
public:
    explicit CentredPanelHost(QWidget *parent = nullptr) : QWidget(parent) {}
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *m_panel = nullptr;
};
