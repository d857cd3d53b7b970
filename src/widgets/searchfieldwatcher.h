#pragma once
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <functional>

// Runs a window's "Enter" handler when a search field receives the focus and its "KeyPress"
// handler (given the Qt key code) before the field sees a key. The key is never swallowed.
class SearchFieldWatcher : public QObject
{
public:
    SearchFieldWatcher(QObject *field, std::function<void()> onFocusIn, std::function<void(int key)> onKeyPress)
        : QObject(field), m_onFocusIn(std::move(onFocusIn)), m_onKeyPress(std::move(onKeyPress))
    {
        field->installEventFilter(this);
    }

    static bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && m_onFocusIn)
            m_onFocusIn();
        else if (event->type() == QEvent::KeyPress && m_onKeyPress)
            m_onKeyPress(static_cast<QKeyEvent *>(event)->key());
        return false;
    }

private:
    std::function<void()> m_onFocusIn;
    std::function<void(int)> m_onKeyPress;
};
