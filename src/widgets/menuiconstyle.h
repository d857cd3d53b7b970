#pragma once
#include <QProxyStyle>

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
