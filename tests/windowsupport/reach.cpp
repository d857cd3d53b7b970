/*
 * Looks at a window through its accessibility tree and through real Tab key events. The lists of
 * names it returns can be compared by a test, and the focus path can be checked against an
 * expected order.
 */
#include "windowsupport/reach.h"

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace reach {

bool interactive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::PageTabList:
    case QAccessible::PageTab:
    case QAccessible::MenuBar:
    case QAccessible::Slider:
    case QAccessible::SpinBox: return true;
    default: return false;
    }
}

namespace {
void walk(QAccessibleInterface *node, QStringList &unnamed, int &count)
{
    // A hidden element takes its whole subtree out of the search. A window without an accessible
    // interface gives an empty list and a count of 0.
    if (!node || node->state().invisible)
        return;
    if (interactive(node->role())) {
        ++count;
        // A name of spaces alone counts as missing. An element with no object behind it is
        // reported by its role number and its parent's objectName.
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            const QObject *o = node->object();
            unnamed << (o ? o->objectName() + QLatin1Char('/') + QLatin1String(o->metaObject()->className())
                          : QStringLiteral("role %1 under %2")
                                .arg(int(node->role()))
                                .arg(node->parent() && node->parent()->object() ? node->parent()->object()->objectName()
                                                                                : QString()));
        }
    }
    // The rows and cells of a view are its content, named by their texts.
    if (node->role() == QAccessible::Tree || node->role() == QAccessible::Table)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), unnamed, count);
}

QString focusedName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}
}

QStringList unnamed(QWidget *window, int *count)
{
    QStringList out;
    int found = 0;
    walk(QAccessible::queryAccessibleInterface(window), out, found);
    if (count)
        *count = found;
    return out;
}

QStringList tabCycle(QWidget *start, bool backwards, int limit)
{
    start->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QStringList seen{focusedName()};
    for (int i = 0; i < limit; ++i) {
        // Asked again at each step, as the key must go to wherever the last Tab moved the focus.
        // If nothing has the focus the walk ends early.
        QWidget *w = QApplication::focusWidget();
        if (!w)
            break;
        if (backwards)
            QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(w, Qt::Key_Tab);
        // Recorded before the comparison with start, so a full cycle ends with start's name. A
        // limit of 60 gives at most 61 names.
        seen << focusedName();
        if (QApplication::focusWidget() == start)
            break;
    }
    return seen;
}

bool inOrder(const QStringList &seen, const QStringList &expected, QString *missing)
{
    int at = 0;
    for (const QString &name : seen)
        if (at < expected.size() && name == expected[at])
            ++at;
    // The first expected name not matched, or an empty string when all were. For seen A, X, B and
    // expected A, B, C, at stops at 2, so missing is C and the result is false.
    if (missing)
        *missing = expected.value(at);
    return at == expected.size();
}

}
