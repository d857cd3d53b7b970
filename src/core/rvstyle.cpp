/*
 * Keeps the fixed tables of text and paragraph styles and turns their entries into Qt formats.
 * charFormat stamps each character format with its table index, and styleNumber reads that stamp
 * back, so text already shown can be matched to its style again. setTextStyle alters an entry and
 * then emits changed; formats made earlier keep their old look until they are built anew.
 */
#include "core/rvstyle.h"

namespace {
constexpr int kStyleNumberProperty = QTextFormat::UserProperty + 1;
}

RVStyle::RVStyle(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("RVStyle1"));
    // The order must follow TextStyleNumber, since its values index this table: Keywords is 3, the
    // fourth entry.
    m_text = {
        {QStringLiteral("Normal text"), QStringLiteral("B Koodak"), 13, QColor(), false},
        {QStringLiteral("Heading"), QStringLiteral("B Davat"), 13, QColor(Qt::blue), true},
        {QStringLiteral("Subheading"), QStringLiteral("Arial"), 9, QColor(Qt::black), false},
        {QStringLiteral("Keywords"), QStringLiteral("Tahoma"), 9, QColor(128, 0, 0), false},
        {QStringLiteral("Jump Style"), QStringLiteral("B Koodak"), 12, QColor(0, 128, 0), false},
    };
    // Also indexed by number, through ParaStyleNumber. Without AlignAbsolute, Qt would mirror
    // AlignRight to the left in this right-to-left paragraph.
    m_para = {
        {QStringLiteral("Paragraph Style"), Qt::AlignRight | Qt::AlignAbsolute, Qt::RightToLeft},
        {QStringLiteral("Centered"), Qt::AlignHCenter, Qt::LayoutDirectionAuto},
        {QStringLiteral("Paragraph Style"), Qt::AlignLeft, Qt::LayoutDirectionAuto},
    };
}

void RVStyle::setTextStyle(int index, const QString &fontName, int size, const QColor &color)
{
    // The index must lie inside the table. Name and weight stay as they were.
    TextStyle &s = m_text[index];
    s.fontName = fontName;
    s.size = size;
    s.color = color;
    emit changed();
}

QTextCharFormat RVStyle::charFormat(int index) const
{
    const TextStyle &s = m_text.at(index);
    QTextCharFormat f;
    f.setFontFamilies({s.fontName});
    f.setFontPointSize(s.size);
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setForeground(s.color.isValid() ? s.color : QColor(Qt::black));
    f.setProperty(kStyleNumberProperty, index);
    return f;
}

QTextBlockFormat RVStyle::blockFormat(int index) const
{
    const ParaStyle &p = m_para.at(index);
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    // Auto leaves the property unset, so the direction is not fixed by the style.
    if (p.direction != Qt::LayoutDirectionAuto)
        f.setLayoutDirection(p.direction);
    return f;
}

int RVStyle::styleNumber(const QTextCharFormat &format)
{
    return format.hasProperty(kStyleNumberProperty) ? format.intProperty(kStyleNumberProperty) : -1;
}
