#pragma once
#include "core/artwork.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <optional>

// Menus draw their pictures at 25 x 25, the size the menu pictures are made for.
class MenuIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override
    {
        if (metric == PM_SmallIconSize && widget && widget->inherits("QMenu"))
            return 25;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A named menu that reads right to left and draws the menu pictures at their size.
inline QMenu *pictureMenu(QWidget *parent, const char *name)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QLatin1String(name));
    menu->setLayoutDirection(Qt::RightToLeft);
    auto *style = new MenuIconStyle;
    style->setParent(menu);
    menu->setStyle(style);
    return menu;
}

inline QIcon menuIconOf(Artwork::MenuIcon which)
{
    return QIcon(QPixmap::fromImage(Artwork::menuIcon(which)));
}

// A named item of a menu, with one of the menu pictures when given.
inline QAction *addMenuItem(QMenu *menu, const char *name, const QString &caption,
                            std::optional<Artwork::MenuIcon> picture = std::nullopt)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (picture)
        a->setIcon(menuIconOf(*picture));
    return a;
}
