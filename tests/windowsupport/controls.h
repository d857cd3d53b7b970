#pragma once
#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <Qt>

class DataTree;
class QStandardItem;
class QWidget;

// A window's controls as a user meets them: found by objectName, clicked and typed into. The
// search stays inside the window (another window it owns is not looked into), and a name that
// is missing, of another type or found twice fails the test; the step then does nothing and a
// find returns null.
namespace ui {
QObject *findObject(const QObject *window, const QString &name, const QMetaObject &type);
template<class T>
T *find(const QObject *window, const QString &name)
{
    return static_cast<T *>(findObject(window, name, T::staticMetaObject));
}
// A left click in the middle of the control; a menu item (QAction) of that name is triggered.
bool click(const QObject *window, const QString &name);
// Focuses the control, selects what it holds and types the text, one key event a character
// (any script, as a keyboard with that layout would; a line break is the Return key).
bool type(const QObject *window, const QString &name, const QString &text);
// A key press on the control (or on the window itself when name is empty).
bool press(const QObject *window, const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
}

// A tree as text, "a(b(c) d) e": siblings in their order, children in parentheses.
QString shape(const QStandardItem *parent);
QString shape(const DataTree *tree);
