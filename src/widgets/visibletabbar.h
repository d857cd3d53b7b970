#pragma once
#include <QTabBar>

// A tab bar whose hidden tabs are hidden from screen readers too: the accessibility tree lists
// the tabs on show only, each named by its text (or its accessible tab name).
class VisibleTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit VisibleTabBar(QWidget *parent = nullptr);
};
