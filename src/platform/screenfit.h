#pragma once
#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Every window lies on its screen's free area, frame and title bar included: a window larger
// than the area is made smaller (its own layout scrolls or scales what it holds) and one that
// reaches past an edge is moved back. The application fits each window as it shows.
namespace ScreenFit {

// The rectangle a window of this size (frame excluded) and frame takes inside available.
QRect fitted(const QRect &geometry, const QMargins &frame, const QRect &available);

// Fits the window to the free area of its screen now.
void fit(QWidget *window);

// Fits every top-level window (not menus or tooltips) of the application as it shows.
class OnShow : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}
