/*
 * Supplies the built-in look as fixed values; baseFont() combines the family and point size that
 * the two functions before it return.
 */
#include "core/appearance.h"

namespace Appearance {

QString baseFontFamily()
{
    return QStringLiteral("Tahoma");
}

int baseFontPointSize()
{
    return 8;
}

QFont baseFont()
{
    QFont font(baseFontFamily());
    font.setPointSize(baseFontPointSize());
    return font;
}

QColor initialTreeColour()
{
    return QColor(Qt::white);
}

QColor initialMainColour()
{
    return QColor(219, 220, 222);
}

QColor initialLoginColour()
{
    return QColor(40, 78, 120);
}

}
