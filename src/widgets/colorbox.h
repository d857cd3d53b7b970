#pragma once
#include "core/colortext.h"

#include <QComboBox>

// A drop-down of the named colours, each with a swatch. A colour without a name is shown as
// its colour text in one extra entry; the last entry lets the user pick any colour through the
// platform's colour dialog. The box either holds a colour or none (nothing selected).
class Platform;

class ColorBox : public QComboBox
{
    Q_OBJECT
public:
    // The platform answers "other colour..." with its colour dialog.
    explicit ColorBox(Platform &platform, QWidget *parent = nullptr);

    bool hasColor() const;
    // Only meaningful when hasColor().
    ColorValue colorValue() const;
    QString colorText() const { return hasColor() ? ColorText::toText(colorValue()) : QString(); }
    QColor color() const { return hasColor() ? ColorText::toQColor(colorValue()) : QColor(); }

    void setColorValue(ColorValue value);
    void clearColor();
    // Index of the entry that opens the colour dialog.
    int otherColorIndex() const { return count() - 1; }

signals:
    void colorChanged();

private:
    void onActivated(int index);
    int m_customIndex = -1;
    Platform &m_platform;
    int m_lastIndex = -1;
};
