#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>

// A stored colour: 0x00BBGGRR for a plain colour, 0xFF0000nn for a system colour,
// 0x1FFFFFFF for "no colour" and 0x20000000 for the control's default.
using ColorValue = std::uint32_t;

namespace ColorText {
constexpr ColorValue None = 0x1FFFFFFF;
constexpr ColorValue Default = 0x20000000;

// The 52 names in their fixed order.
const QStringList &names();
ColorValue valueOfName(int index);

// The colour as a reader is told it: a Persian name, or a colour without one by its parts.
QString persianName(ColorValue value);
QString toText(ColorValue value);
// Throws ConversionError for anything that is not a name or a whole number.
ColorValue fromText(const QString &text);
bool tryFromText(const QString &text, ColorValue *value);

QColor toQColor(ColorValue value);
ColorValue fromQColor(const QColor &color);
// The colour text read and turned into a screen colour in one step; throws ConversionError.
QColor parse(const QString &text);
// The colour text as a screen colour, or fallback when it cannot be read: a stored colour that
// is unreadable never keeps a window from showing.
QColor parseOr(const QString &text, const QColor &fallback);
QString format(const QColor &color);
// A stored background: "no colour" and the default colour (an invalid or fully transparent
// screen colour) mean the window's ordinary background.
QColor backgroundOr(const QColor &stored, const QColor &ordinary);
}
