/*
 * Gives VisibleTabBar its own accessibility tree, in which hidden tabs are not children. The
 * constructor installs a factory through which Qt obtains a BarInterface for the bar. That lists
 * the visible tabs first, then the children QAccessibleWidget reports. It makes a TabInterface
 * when a tab is first asked for and keeps it under the tab's real index. Both read the bar afresh
 * on each call, so showing or hiding a tab needs no update here.
 */
#include "widgets/visibletabbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {
// Doubled ampersands are parked as U+0001 while single ones are removed: "&A && B" becomes "A &
// B".
QString withoutAccessKey(QString text)
{
    // "&&" is a literal ampersand; a single one marks the access key.
    text.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// One tab, a leaf of the tree. No QObject stands behind it, so BarInterface registers and deletes
// it explicitly.
class TabInterface : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TabInterface(QTabBar *bar, int index) : m_bar(bar), m_index(index) {}

    // Turns false when the tab is hidden or removed, or the bar is gone; the null test must come
    // first.
    bool isValid() const override { return m_bar && m_index < m_bar->count() && m_bar->isTabVisible(m_index); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        switch (t) {
        case QAccessible::Name: {
            const QString name = m_bar->accessibleTabName(m_index);
            return name.isEmpty() ? withoutAccessKey(m_bar->tabText(m_index)) : name;
        }
        case QAccessible::Description: return m_bar->tabToolTip(m_index);
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        s.selected = m_index == m_bar->currentIndex();
        // The keyboard focus belongs to the whole bar, so its current tab reports it.
        s.focused = s.selected && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible();
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action base lies at another address than the first base, and void
        // * would lose the adjustment.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && m_bar->isTabEnabled(m_index))
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

class BarInterface : public QAccessibleWidget
{
public:
    explicit BarInterface(QTabBar *bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~BarInterface() override
    {
        // The ids were registered here, so they are released here.
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(shown().size()) + QAccessibleWidget::childCount(); }

    // With tabs 0, 1 and 2 and tab 1 hidden, child(1) is tab 2 and child(2) is the base class's
    // child 0.
    QAccessibleInterface *child(int index) const override
    {
        const QList<int> tabs = shown();
        if (index < 0)
            return nullptr;
        if (index >= tabs.size())
            return QAccessibleWidget::child(index - int(tabs.size()));
        const int tab = tabs.at(index);
        auto it = m_tabs.constFind(tab);
        // Registered once per tab index, so repeated calls return the same object, which
        // indexOfChild compares by address.
        if (it == m_tabs.constEnd())
            it = m_tabs.insert(tab, QAccessible::registerAccessibleInterface(new TabInterface(bar(), tab)));
        return QAccessible::accessibleInterface(*it);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const QList<int> tabs = shown();
        for (int i = 0; i < tabs.size(); ++i) {
            const auto it = m_tabs.constFind(tabs.at(i));
            if (it != m_tabs.constEnd() && QAccessible::accessibleInterface(*it) == child)
                return i;
        }
        const int other = QAccessibleWidget::indexOfChild(child);
        // Shifted past the tabs, the reverse of the subtraction in child().
        return other < 0 ? -1 : other + int(tabs.size());
    }

private:
    QTabBar *bar() const { return static_cast<QTabBar *>(widget()); }
    QList<int> shown() const
    {
        QList<int> out;
        for (int i = 0; i < bar()->count(); ++i)
            if (bar()->isTabVisible(i))
                out << i;
        return out;
    }
    // Mutable because the const child() fills it. A hidden tab's entry stays for when it is shown
    // again.
    mutable QHash<int, QAccessible::Id> m_tabs;
};

QAccessibleInterface *visibleTabsFactory(const QString &className, QObject *object)
{
    // Qt tries the object's class name and then its base classes', so subclasses match too; null
    // lets it look further.
    if (className == QLatin1String(VisibleTabBar::staticMetaObject.className()) && object && object->isWidgetType())
        return new BarInterface(static_cast<QTabBar *>(object));
    return nullptr;
}
}

VisibleTabBar::VisibleTabBar(QWidget *parent) : QTabBar(parent)
{
    // A static local is initialised once, so many bars still install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(&visibleTabsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
