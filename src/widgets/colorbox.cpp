/*
 * Fills a combo box with named colours, each storing its value as item data, and a last entry that
 * stores none and opens the colour dialog. Choices by the user and by code both end in
 * currentIndexChanged, which remembers the last real selection and emits colorChanged. A colour
 * from the dialog comes back through setColorValue.
 */
#include "widgets/colorbox.h"
#include "platform/platform.h"

#include <QPainter>
#include <QPixmap>

namespace {
// addItem keeps its user data under Qt::UserRole.
constexpr int kValueRole = Qt::UserRole;

QIcon swatch(const QColor &color)
{
    QPixmap pix(18, 12);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setPen(QColor(96, 96, 96));
    p.setBrush(color.isValid() ? color : QColor(Qt::transparent));
    // The one-pixel outline reaches past the given size, so 17 by 11 just fits the 18 by 12
    // pixmap.
    p.drawRect(0, 0, pix.width() - 1, pix.height() - 1);
    return QIcon(pix);
}
}

ColorBox::ColorBox(Platform &platform, QWidget *parent) : QComboBox(parent), m_platform(platform)
{
    setMaxVisibleItems(16);
    // A scrolling list of that many rows, not one as tall as the screen.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    const QStringList &names = ColorText::names();
    for (int i = 0; i < names.size(); ++i) {
        const ColorValue v = ColorText::valueOfName(i);
        // "No colour" and "default" say nothing about how a text should look.
        if (v == ColorText::None || v == ColorText::Default)
            continue;
        addItem(swatch(ColorText::toQColor(v)), ColorText::persianName(v), QVariant::fromValue<uint>(v));
    }
    addItem(QStringLiteral("رنگ دیگر..."));
    // Adding the first item to an empty box selects it; this undoes that before the signals are
    // connected.
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &ColorBox::onActivated);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index != otherColorIndex())
            m_lastIndex = index;
        emit colorChanged();
    });
}

bool ColorBox::hasColor() const
{
    return currentIndex() >= 0 && currentIndex() != otherColorIndex();
}

ColorValue ColorBox::colorValue() const
{
    return currentData(kValueRole).value<uint>();
}

void ColorBox::setColorValue(ColorValue value)
{
    const int found = findData(QVariant::fromValue<uint>(value), kValueRole);
    // A match on the custom entry falls through, so it is rewritten and selected below.
    if (found >= 0 && found != m_customIndex) {
        setCurrentIndex(found);
        return;
    }
    // One entry holds the colour without a name; it is reused for the next such colour.
    if (m_customIndex < 0) {
        // Taken before the insertion: with the dialog entry at 20, the new entry becomes 20 and
        // the dialog entry moves to 21, still last.
        m_customIndex = otherColorIndex();
        insertItem(m_customIndex, QString());
    }
    setItemText(m_customIndex, ColorText::persianName(value));
    setItemIcon(m_customIndex, swatch(ColorText::toQColor(value)));
    setItemData(m_customIndex, QVariant::fromValue<uint>(value), kValueRole);
    // Rewriting the entry already selected changes no index, so the signal must be sent by hand.
    if (currentIndex() == m_customIndex)
        emit colorChanged();
    else
        setCurrentIndex(m_customIndex);
}

void ColorBox::clearColor()
{
    setCurrentIndex(-1);
}

void ColorBox::onActivated(int index)
{
    if (index != otherColorIndex())
        return;
    const int previous = m_lastIndex;
    const QColor initial = previous >= 0 ? ColorText::toQColor(itemData(previous, kValueRole).value<uint>())
                                         : QColor(Qt::black);
    // The dialog entry is current by now; going back first means a cancelled dialog leaves the
    // earlier colour, or no selection, in place.
    setCurrentIndex(previous);
    if (const auto chosen = m_platform.chooseColor(this, initial))
        setColorValue(ColorText::fromQColor(*chosen));
}
