/*
 * Finds a window's controls by objectName and drives them with QTest events, and turns trees into
 * text for comparison. A lookup gathers every object of the name, then narrows them by type. The
 * steps go through that lookup, so a control that cannot be resolved has already failed the test
 * when they return false.
 */
#include "windowsupport/controls.h"

#include "widgets/datatree.h"

#include <QAction>
#include <QDialog>
#include <QStandardItemModel>
#include <QWidget>
#include <QtTest>

namespace ui {
namespace {

// Every object of that name in the window, the window itself included; windows it owns (its
// dialogs) are not looked into, as their controls are theirs.
void collect(const QObject *parent, const QString &name, QObjectList &found)
{
    for (QObject *child : parent->children()) {
        if (child->objectName() == name)
            found << child;
        // The dialog itself has been compared by now and only its inside is skipped, so its own
        // name can be found from its owner but its buttons' names cannot.
        if (child->isWidgetType() && qobject_cast<QDialog *>(child))
            continue;
        collect(child, name, found);
    }
}

QObjectList named(const QObject *window, const QString &name)
{
    QObjectList found;
    if (window->objectName() == name)
        found << const_cast<QObject *>(window);
    collect(window, name, found);
    return found;
}

void fail(const QString &why)
{
    // qFail records the failure but does not leave the test function, so callers must still return
    // by themselves.
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

QString windowName(const QObject *window)
{
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

}  // namespace

QObject *findObject(const QObject *window, const QString &name, const QMetaObject &type)
{
    if (!window) {
        fail(QStringLiteral("no window to look for \"%1\" in").arg(name));
        return nullptr;
    }
    const QObjectList all = named(window, name);
    QObjectList typed;
    for (QObject *o : all)
        if (o->metaObject()->inherits(&type))
            typed << o;
    // Counted after the type filter, so a label and an edit sharing a name still resolve when the
    // edit's type is asked for. Subclasses of the type count too.
    if (typed.size() == 1)
        return typed.first();
    if (typed.size() > 1)
        fail(QStringLiteral("%1 controls \"%2\" in \"%3\"").arg(typed.size()).arg(name, windowName(window)));
    else if (!all.isEmpty())
        fail(QStringLiteral("the control \"%1\" is a %2, not a %3")
                 .arg(name, QString::fromLatin1(all.first()->metaObject()->className()),
                      QString::fromLatin1(type.className())));
    else
        fail(QStringLiteral("no control \"%1\" in \"%2\"").arg(name, windowName(window)));
    return nullptr;
}

bool click(const QObject *window, const QString &name)
{
    if (window) {
        // A menu item has no place of its own to click on.
        const QObjectList all = named(window, name);
        // With several objects of the name, or no window, this falls through to the widget lookup.
        // That ignores actions, so an action and one widget sharing a name end in a click on the
        // widget.
        if (all.size() == 1) {
            if (auto *action = qobject_cast<QAction *>(all.first())) {
                action->trigger();
                return true;
            }
        }
    }
    auto *w = find<QWidget>(window, name);
    if (!w)
        return false;
    QTest::mouseClick(w, Qt::LeftButton);
    return true;
}

bool type(const QObject *window, const QString &name, const QString &text)
{
    auto *w = find<QWidget>(window, name);
    if (!w)
        return false;
    w->setFocus(Qt::OtherFocusReason);
    // In an edit this selects the old content, which the first typed character replaces. An empty
    // text sends nothing more, so the old content stays, selected.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    // QTest::keyClicks takes Latin-1 only; a keyboard of another layout sends its characters.
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(w, Qt::Key_Return);
            continue;
        }
        // The character travels as the event's text, with no key code of its own.
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    return true;
}

bool press(const QObject *window, const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With an empty name and a window that is null or no widget, this returns false without
    // recording a failure; a name that cannot be found records one.
    QWidget *w = name.isEmpty() ? qobject_cast<QWidget *>(const_cast<QObject *>(window)) : find<QWidget>(window, name);
    if (!w)
        return false;
    QTest::keyClick(w, key, modifiers);
    return true;
}

}  // namespace ui

QString shape(const QStandardItem *parent)
{
    QStringList parts;
    for (int r = 0; r < parent->rowCount(); ++r) {
        const QStandardItem *item = parent->child(r);
        // The parent's own text is left out, and only the first column is read.
        parts << item->text() + (item->hasChildren() ? QLatin1Char('(') + shape(item) + QLatin1Char(')') : QString());
    }
    return parts.join(QLatin1Char(' '));
}

namespace {
// Every level, read as a reader opening each node would read it.
QString fetchedShape(QAbstractItemModel *model, const QModelIndex &parent)
{
    QStringList parts;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        // Fetched before the rows are counted, as a model that loads on demand may have no rows to
        // report until then.
        if (model->canFetchMore(index))
            model->fetchMore(index);
        parts << index.data().toString()
                + (model->rowCount(index) > 0 ? QLatin1Char('(') + fetchedShape(model, index) + QLatin1Char(')')
                                              : QString());
    }
    return parts.join(QLatin1Char(' '));
}
}  // namespace

QString shape(const DataTree *tree)
{
    return fetchedShape(tree->treeModel(), QModelIndex());
}
