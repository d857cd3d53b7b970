#pragma once
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// The modal window on top: the active one, or else the last visible modal top-level window
// (the offscreen platform does not always report an active modal window).
inline QWidget *topModalWindow()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowModality() != Qt::NonModal)
            found = w;
    return found;
}

// Acts on the next modal window once it is showing, then lets the test go on.
// Returns a flag that tells afterwards whether the action ran.
inline std::shared_ptr<bool> whenModalShows(std::function<void(QWidget *)> action, int timeoutMs = 5000)
{
    auto fired = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, fired, waited, timeoutMs] {
        QWidget *w = topModalWindow();
        *waited += 10;
        if (w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            *fired = true;
            action(w);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return fired;
}
