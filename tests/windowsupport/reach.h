#pragma once
#include <QAccessible>
#include <QStringList>

class QWidget;

// What the keyboard and a screen reader reach in a window.
namespace reach {

// A role a user acts on (a button, a box, a list), not a label or a picture.
bool interactive(QAccessible::Role role);

// The interactive elements a screen reader finds under window, as it reads them (hidden ones
// left out); returns those without a name ("objectName/Class"). count receives how many it found.
QStringList unnamed(QWidget *window, int *count = nullptr);

// The objectNames the focus visits pressing Tab (or Shift+Tab) from start until it is back
// at start, start first and last; stops after limit presses.
QStringList tabCycle(QWidget *start, bool backwards = false, int limit = 60);

// True when every name of expected appears in seen, in this order (others may lie between).
bool inOrder(const QStringList &seen, const QStringList &expected, QString *missing = nullptr);

}
