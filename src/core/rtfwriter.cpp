/*
 * Turns a QTextDocument into RTF bytes in two passes over its blocks. The first pass fills the
 * font and colour tables; the second builds the body in a buffer of its own, referring to those
 * tables by index. The lookups append whatever they do not find, so the header, which holds the
 * tables, is printed only once the body is complete. Helpers ahead of the writer settle what a
 * format leaves unset, falling back to the document's defaults.
 */
#include "core/rtfwriter.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QVector>

#include <utility>

namespace {

bool isArabicScript(char16_t u)
{
    return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF)
        || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

// One strong right-to-left letter or embedding mark is enough. Arabic-Indic digits do not count: a
// run of U+0660 alone is false here, yet true in hasArabicScript().
bool hasRightToLeft(const QString &text)
{
    for (QChar c : text) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI)
            return true;
    }
    return false;
}

// Kept apart from direction because it picks the font's charset: Hebrew runs right to left but
// must not mark a font as Arabic.
bool hasArabicScript(const QString &text)
{
    for (QChar c : text)
        if (isArabicScript(c.unicode()))
            return true;
    return false;
}

// The family list wins over the single family property, and only its first name is used, since a
// font table entry is written with one name.
QString familyOf(const QTextCharFormat &format, const QString &fallback)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    const QString family = format.stringProperty(QTextFormat::FontFamily);
    if (!family.isEmpty())
        return family;
    return fallback;
}

// \fs counts half points, so 10.5 pt gives 21 and 16 px gives 24. A document font sized in pixels
// reports no point size and ends at the last default, 12 pt.
int halfPoints(const QTextCharFormat &format, const QFont &fallback)
{
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return qRound(format.fontPointSize() * 2);
    if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        return qRound(format.intProperty(QTextFormat::FontPixelSize) * 1.5);  // 96 dpi: 1 px = 3/4 pt
    if (fallback.pointSizeF() > 0)
        return qRound(fallback.pointSizeF() * 2);
    return 24;
}

// Qt mirrors AlignLeft and AlignRight in a right-to-left block; RTF's alignments are absolute.
Qt::Alignment shownAlignment(const QTextBlock &block, const QTextDocument &document)
{
    const QTextBlockFormat format = block.blockFormat();
    Qt::Alignment align = format.hasProperty(QTextFormat::BlockAlignment) ? format.alignment()
                                                                          : document.defaultTextOption().alignment();
    // The horizontal mask includes AlignAbsolute, so that flag survives for the test below.
    align &= Qt::AlignHorizontal_Mask;
    if (!(align & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify)))
        align |= Qt::AlignLeft;
    // Exactly one of the two bits is set here, so the XOR swaps them. A right-to-left block with
    // no alignment becomes left above, then right, and is written as \qr.
    if (!(align & Qt::AlignAbsolute) && (align & (Qt::AlignLeft | Qt::AlignRight))
        && block.textDirection() == Qt::RightToLeft)
        align ^= Qt::AlignLeft | Qt::AlignRight;
    return align & ~Qt::AlignAbsolute;
}

// Left is spelled out too: read back without a \q word, a right-to-left paragraph would go to its
// leading edge, the right.
QByteArray alignmentWord(Qt::Alignment align)
{
    if (align & Qt::AlignJustify)
        return "\\qj";
    if (align & Qt::AlignHCenter)
        return "\\qc";
    if (align & Qt::AlignRight)
        return "\\qr";
    return "\\ql";
}

bool isRule(const QTextBlock &block)
{
    return block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// Plain text of an RTF group: ASCII as it is, everything else as UTF-16 units in \uN? so that
// characters outside the basic plane become their surrogate pair.
void appendEscaped(QByteArray &out, const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The space ends the control word and is swallowed by the reader; without it a
            // following letter would join the word.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == '\n' || u == '\r') {
            out += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80 && u != QChar::ObjectReplacementCharacter) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

// Keeps a reference to the document, which must outlive the writer.
class Writer
{
public:
    explicit Writer(const QTextDocument &document) : m_doc(document)
    {
        m_defaultFamily = document.defaultFont().family();
        if (m_defaultFamily.isEmpty())
            m_defaultFamily = QStringLiteral("Arial");
        // Registered first so that it gets index 0, the font \deff0 names.
        fontIndex(m_defaultFamily);
    }

    QByteArray write()
    {
        // Needed even though the body registers fonts and colours itself: only this pass sets the
        // Arabic flags behind \fcharset.
        collectTables();
        QByteArray body;
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
            writeBlock(body, block);

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1256\\deff0\\deflang1065\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (m_arabicFont[i] ? "178 " : "0 ");
            QString name = m_fonts[i];
            // A semicolon ends a font table entry, so it cannot stay in the name.
            name.remove(QLatin1Char(';'));
            appendEscaped(out, name);
            out += ";}";
        }
        out += "}\n{\\colortbl;";
        for (QRgb rgb : std::as_const(m_colours))
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
                + QByteArray::number(qBlue(rgb)) + ';';
        out += "}\n\\viewkind4\\uc1\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Returns the family's \f number, adding it if new. Both lists grow together so one index
    // serves for both.
    int fontIndex(const QString &family)
    {
        int i = m_fonts.indexOf(family);
        if (i < 0) {
            i = m_fonts.size();
            m_fonts << family;
            m_arabicFont << false;
        }
        return i;
    }

    int colourIndex(const QTextCharFormat &format)
    {
        if (format.foreground().style() == Qt::NoBrush)
            return 0;
        // Drops the alpha byte, leaving plain RGB values to compare.
        const QRgb rgb = format.foreground().color().rgb() & RGB_MASK;
        int i = m_colours.indexOf(rgb);
        if (i < 0) {
            i = m_colours.size();
            m_colours << rgb;
        }
        return i + 1;  // entry 0 is the automatic colour
    }

    void collectTables()
    {
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int font = fontIndex(familyOf(fragment.charFormat(), m_defaultFamily));
                // One Arabic fragment marks the font for the whole document; nothing clears the
                // flag.
                if (hasArabicScript(fragment.text()))
                    m_arabicFont[font] = true;
                colourIndex(fragment.charFormat());
            }
        }
    }

    void writeBlock(QByteArray &out, const QTextBlock &block)
    {
        // Resets paragraph properties, so a border or alignment does not carry over from the
        // previous block.
        out += "\\pard";
        out += block.textDirection() == Qt::RightToLeft ? "\\rtlpar" : "\\ltrpar";
        out += alignmentWord(shownAlignment(block, m_doc));
        if (isRule(block))
            out += "\\brdrb\\brdrs\\brdrw10\\brsp20";
        out += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                writeImages(out, fragment);
            else
                writeRun(out, fragment.charFormat(), fragment.text());
        }
        out += "\\par\n";
    }

    // The braces confine the formatting to this run, so nothing has to be switched off afterwards.
    // Bold 12 pt text in the default font opens with {\f0\fs24\b\ltrch.
    void writeRun(QByteArray &out, const QTextCharFormat &format, const QString &text)
    {
        const QByteArray font = QByteArray::number(fontIndex(familyOf(format, m_defaultFamily)));
        const QByteArray size = QByteArray::number(halfPoints(format, m_doc.defaultFont()));
        const bool bold = format.fontWeight() > QFont::Medium;
        const bool italic = format.fontItalic();
        out += "{\\f" + font + "\\fs" + size;
        if (bold)
            out += "\\b";
        if (italic)
            out += "\\i";
        if (format.fontUnderline())
            out += "\\ul";
        if (format.fontStrikeOut())
            out += "\\strike";
        // Index 0 writes no \cf, leaving the automatic colour.
        if (const int colour = colourIndex(format))
            out += "\\cf" + QByteArray::number(colour);
        // Word processors take the font of right-to-left runs from the associated properties.
        if (hasRightToLeft(text)) {
            out += "\\rtlch\\af" + font + "\\afs" + size;
            if (bold)
                out += "\\ab";
            if (italic)
                out += "\\ai";
        } else {
            out += "\\ltrch";
        }
        out += ' ';
        appendEscaped(out, text);
        out += '}';
    }

    // A picture that cannot be found, decoded or encoded is left out without failing the export.
    void writeImages(QByteArray &out, const QTextFragment &fragment)
    {
        const QTextImageFormat format = fragment.charFormat().toImageFormat();
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
        QImage image;
        if (resource.canConvert<QImage>())
            image = resource.value<QImage>();
        else if (resource.canConvert<QPixmap>())
            image = resource.value<QPixmap>().toImage();
        else if (resource.userType() == QMetaType::QByteArray)
            image = QImage::fromData(resource.toByteArray());
        if (image.isNull())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return;
        const qreal width = format.width() > 0 ? format.width() : image.width();
        const qreal height = format.height() > 0 ? format.height() : image.height();
        const QByteArray hex = png.toHex();
        // Adjacent images with the same format share one fragment, one character each, so the
        // picture is repeated per character.
        for (int i = 0; i < fragment.length(); ++i) {
            // Goal sizes are in twips, 15 to a pixel at 96 dpi: a 200 px width gives 3000. \picw
            // and \pich keep the image's own pixels.
            out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich"
                + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(qRound(width * 15))
                + "\\pichgoal" + QByteArray::number(qRound(height * 15)) + '\n';
            // Breaks the hex into lines of 64 bytes; mid() shortens the last one.
            for (int at = 0; at < hex.size(); at += 128)
                out += hex.mid(at, 128) + '\n';
            out += '}';
        }
    }

    const QTextDocument &m_doc;
    QString m_defaultFamily;
    QStringList m_fonts;
    // Parallel to m_fonts: true where the font shows Arabic script.
    QVector<bool> m_arabicFont;
    QVector<QRgb> m_colours;
};

}  // namespace

namespace RtfWriter {
QByteArray write(const QTextDocument &document)
{
    return Writer(document).write();
}
}
