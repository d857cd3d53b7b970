/*
 * Translates between a colour's text, its packed number and a QColor. In a packed number red is
 * the lowest byte, then green, then blue, while a top byte of 0xFF marks the rest as an index into
 * the system colours. Text goes through tryFromText() to a number and through toQColor() to a
 * colour; fromQColor() and toText() lead back. The one table of names serves both directions and
 * also gives the Persian names. Two special values, Default and None, stand for an invalid and a
 * fully transparent QColor.
 */
#include "core/colortext.h"
#include "core/errors.h"
#include "core/persiandigits.h"

#include <array>

namespace {
// Lookups by value take the first match, so an entry that repeated an earlier value would never be
// named by toText() or persianName().
struct NamedColor
{
    const char *name;
    ColorValue value;
    const char16_t *persian;  // what a reader is shown
};

// Sets the marker byte: index 0x0F becomes 0xFF00000F, which no plain colour equals because its
// top byte is zero.
constexpr ColorValue sys(ColorValue index)
{
    return 0xFF000000u | index;
}

// Fixed order: the 20 plain colours, then the system colours and the two special values.
constexpr std::array<NamedColor, 52> kNamed{{
    {"clBlack", 0x000000, u"سیاه"},
    {"clMaroon", 0x000080, u"زرشکی"},
    {"clGreen", 0x008000, u"سبز"},
    {"clOlive", 0x008080, u"زیتونی"},
    {"clNavy", 0x800000, u"سرمه‌ای"},
    {"clPurple", 0x800080, u"بنفش"},
    {"clTeal", 0x808000, u"سبزآبی تیره"},
    {"clGray", 0x808080, u"خاکستری"},
    {"clSilver", 0xC0C0C0, u"نقره‌ای"},
    {"clRed", 0x0000FF, u"قرمز"},
    {"clLime", 0x00FF00, u"سبز روشن"},
    {"clYellow", 0x00FFFF, u"زرد"},
    {"clBlue", 0xFF0000, u"آبی"},
    {"clFuchsia", 0xFF00FF, u"سرخابی"},
    {"clAqua", 0xFFFF00, u"فیروزه‌ای"},
    {"clWhite", 0xFFFFFF, u"سفید"},
    {"clMoneyGreen", 0xC0DCC0, u"سبز کم‌رنگ"},
    {"clSkyBlue", 0xF0CAA6, u"آبی آسمانی"},
    {"clCream", 0xF0FBFF, u"کرم"},
    {"clMedGray", 0xA4A0A0, u"خاکستری میانه"},
    {"clActiveBorder", sys(0x0A), u"حاشیه پنجره فعال"},
    {"clActiveCaption", sys(0x02), u"عنوان پنجره فعال"},
    {"clAppWorkSpace", sys(0x0C), u"زمینه کار برنامه"},
    {"clBackground", sys(0x01), u"زمینه میز کار"},
    {"clBtnFace", sys(0x0F), u"رویه دکمه"},
    {"clBtnHighlight", sys(0x14), u"روشنی دکمه"},
    {"clBtnShadow", sys(0x10), u"سایه دکمه"},
    {"clBtnText", sys(0x12), u"نوشته دکمه"},
    {"clCaptionText", sys(0x09), u"نوشته عنوان پنجره"},
    {"clDefault", ColorText::Default, u"پیش‌فرض"},
    {"clGradientActiveCaption", sys(0x1B), u"شیب عنوان پنجره فعال"},
    {"clGradientInactiveCaption", sys(0x1C), u"شیب عنوان پنجره غیرفعال"},
    {"clGrayText", sys(0x11), u"نوشته کم‌رنگ"},
    {"clHighlight", sys(0x0D), u"زمینه برگزیده"},
    {"clHighlightText", sys(0x0E), u"نوشته برگزیده"},
    {"clHotLight", sys(0x1A), u"پیوند"},
    {"clInactiveBorder", sys(0x0B), u"حاشیه پنجره غیرفعال"},
    {"clInactiveCaption", sys(0x03), u"عنوان پنجره غیرفعال"},
    {"clInactiveCaptionText", sys(0x13), u"نوشته عنوان غیرفعال"},
    {"clInfoBk", sys(0x18), u"زمینه راهنما"},
    {"clInfoText", sys(0x17), u"نوشته راهنما"},
    {"clMenu", sys(0x04), u"منو"},
    {"clMenuBar", sys(0x1E), u"نوار منو"},
    {"clMenuHighlight", sys(0x1D), u"برگزیده منو"},
    {"clMenuText", sys(0x07), u"نوشته منو"},
    {"clNone", ColorText::None, u"بی‌رنگ"},
    {"clScrollBar", sys(0x00), u"نوار لغزش"},
    {"cl3DDkShadow", sys(0x15), u"سایه تیره برجسته"},
    {"cl3DLight", sys(0x16), u"روشنی برجسته"},
    {"clWindow", sys(0x05), u"زمینه پنجره"},
    {"clWindowFrame", sys(0x06), u"قاب پنجره"},
    {"clWindowText", sys(0x08), u"نوشته پنجره"},
}};

// The usual desktop values of the system colours, as 0xRRGGBB, by index.
constexpr std::array<unsigned, 31> kSystemRgb{{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000, 0xB4B4B4,
    0xF4F7FC, 0xABABAB, 0x0078D7, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969,
    0xE3E3E3, 0x000000, 0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
}};

// Only the ASCII hexadecimal digits: no other script's digits, and no C locale lookup.
bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Reads "$" with hexadecimal digits, or a signed decimal number. Nothing is written to *value
// unless the whole text is valid.
bool parseWholeNumber(const QString &text, ColorValue *value)
{
    if (text.startsWith(QLatin1Char('$'))) {
        const QString digits = text.mid(1);
        // Eight digits fill 32 bits exactly. Leading zeros count towards the limit, so "$000000FF"
        // is read and "$0000000FF" is refused.
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        // Checked beforehand because toUInt() would also accept spaces around the number.
        for (QChar c : digits)
            if (!isHexDigit(c))
                return false;
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        *value = v;
        return true;
    }
    int i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Catches empty text as well as a sign with nothing after it.
    if (i == text.size())
        return false;
    for (int j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    // Decimal text is held to the signed 32-bit range, so system colours are written as negative
    // numbers: -16777201 becomes 0xFF00000F, the value of clBtnFace.
    if (!ok || v < -2147483648LL || v > 2147483647LL)
        return false;
    *value = ColorValue(std::int32_t(v));
    return true;
}
}

namespace ColorText {

// Built at the first call, in table order; a position in this list is the index valueOfName()
// expects.
const QStringList &names()
{
    static const QStringList list = [] {
        QStringList l;
        for (const auto &n : kNamed)
            l << QString::fromLatin1(n.name);
        return l;
    }();
    return list;
}

ColorValue valueOfName(int index)
{
    // at() throws std::out_of_range for a bad index, including a negative one, which becomes a
    // huge number in the cast to size_t.
    return kNamed.at(size_t(index)).value;
}

QString persianName(ColorValue value)
{
    for (const auto &n : kNamed)
        if (n.value == value)
            return QString::fromUtf16(n.persian);
    // A colour without a name: its red, green and blue in Persian digits.
    const QColor c = toQColor(value);
    return QStringLiteral("سفارشی %1، %2، %3")
        .arg(persianNumber(c.red()), persianNumber(c.green()), persianNumber(c.blue()));
}

QString toText(ColorValue value)
{
    for (const auto &n : kNamed)
        if (n.value == value)
            return QString::fromLatin1(n.name);
    // Padded to eight digits, so 0x123456 becomes "$00123456", which tryFromText() reads back to
    // the same value.
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

bool tryFromText(const QString &text, ColorValue *value)
{
    // Names are tried first, in any letter case. If neither a name nor a number fits, *value keeps
    // what the caller put there.
    for (const auto &n : kNamed) {
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            *value = n.value;
            return true;
        }
    }
    return parseWholeNumber(text, value);
}

ColorValue fromText(const QString &text)
{
    ColorValue v = 0;
    if (!tryFromText(text, &v))
        throw ConversionError(QStringLiteral("'%1' is not a valid color value").arg(text));
    return v;
}

QColor toQColor(ColorValue value)
{
    // The special values are handled first, since the byte arithmetic below would treat them as
    // ordinary numbers.
    if (value == None)
        return QColor(Qt::transparent);
    if (value == Default)
        return QColor();
    // 0xFF00000F gives index 15 and so 0xF0F0F0. The table is already in the red-first order QRgb
    // uses, so no bytes are swapped. An index beyond the table gives black.
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const unsigned index = value & 0xFFu;
        const unsigned rgb = index < kSystemRgb.size() ? kSystemRgb[index] : 0;
        return QColor::fromRgb(QRgb(0xFF000000u | rgb));
    }
    // For 0xF0CAA6 this takes red 0xA6, green 0xCA and blue 0xF0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

ColorValue fromQColor(const QColor &color)
{
    if (!color.isValid())
        return Default;
    if (color.alpha() == 0)
        return None;
    // Partial transparency is lost, as the packed number has no room for it.
    return ColorValue(color.red()) | (ColorValue(color.green()) << 8) | (ColorValue(color.blue()) << 16);
}

QColor parse(const QString &text)
{
    return toQColor(fromText(text));
}

QColor parseOr(const QString &text, const QColor &fallback)
{
    // The fallback covers only unreadable text. "clNone" and "clDefault" are readable and give a
    // transparent and an invalid colour, which backgroundOr() can replace.
    ColorValue value = 0;
    return tryFromText(text, &value) ? toQColor(value) : fallback;
}

QString format(const QColor &color)
{
    // The name of a system colour does not survive a trip through QColor: "clWindow" parses to
    // white and is written back as "clWhite".
    return toText(fromQColor(color));
}

QColor backgroundOr(const QColor &stored, const QColor &ordinary)
{
    // A partly transparent colour is kept; only an invalid or fully transparent one gives way to
    // the ordinary colour.
    return stored.isValid() && stored.alpha() != 0 ? stored : ordinary;
}

}
