#pragma once
#include <QWidget>

// Keeps one fixed-size child centred in the window, whatever the window's size.
// maximise() fills the screen even where no window manager honours the maximised state.
class CentredPanelHost : public QWidget
{
    Q_OBJECT
public:
    explicit CentredPanelHost(QWidget *parent = nullptr) : QWidget(parent) {}
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    static void maximise(QWidget *window);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *m_panel = nullptr;
};
