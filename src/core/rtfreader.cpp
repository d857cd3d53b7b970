/*
 * Turns RTF bytes into a QTextDocument in one forward pass. The parser's loop hands on each brace,
 * control sequence and text byte; braces save and restore a State, control words change it, and
 * the state's destination decides whether characters become page text, a font name, colour
 * entries, picture data or nothing. Shown text gathers in a buffer while its format stays the same
 * and reaches the document through flushText(), which has to run before a picture or a paragraph
 * mark is placed. Formats are resolved while reading, so the font and colour tables must come
 * before the text that uses them.
 */
#include "core/rtfreader.h"
#include "core/rtfcodepages.h"
#include "core/rtfcontrolwords.h"
#include "core/longtext.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVector>

#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace RtfControlWords;
using RtfCodePages::codePageOfCharset;
using RtfCodePages::decodeByte;

// What a group inherits and may change for itself: '{' saves a copy, '}' brings it back. Whatever
// has to outlive a group, such as the fonts, the colours and the default font, is kept in the
// parser instead.
struct State
{
    Dest dest = Dest::Text;
    int uc = 1;

    int font = -1;  // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int colour = 0;
    bool rtlChars = false;
    // In these four, -1 means not given, so a right-to-left run uses the plain property; bold and
    // italic otherwise hold 0 or 1.
    int assocFont = -1;
    int assocHalfPoints = -1;
    int assocBold = -1;
    int assocItalic = -1;

    Qt::Alignment align;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    bool borderBelow = false;
    bool bottomBorderWords = false;  // border words that follow apply to the bottom border

    void plain()
    {
        const State defaults;
        font = defaults.font;
        halfPoints = defaults.halfPoints;
        bold = italic = underline = strike = false;
        colour = 0;
        rtlChars = false;
        assocFont = assocHalfPoints = assocBold = assocItalic = -1;
    }
    // The paragraph counterpart of plain(): character properties survive it, so text after \pard
    // keeps its font and size.
    void pard()
    {
        align = {};
        direction = Qt::LayoutDirectionAuto;
        borderBelow = bottomBorderWords = false;
    }
};

struct FontEntry
{
    QString name;
    int charset = -1;
    int codePage = 0;
};

// The data comes as hex digits or as a \bin block, and the binary form wins when both are present.
// Goals are in twips, 0 for not given; scales are in per cent.
struct Picture
{
    enum Kind { Other, Png, Jpeg } kind = Other;
    QByteArray hex;
    QByteArray binary;
    int widthGoal = 0;
    int heightGoal = 0;
    int scaleX = 100;
    int scaleY = 100;
};

constexpr int kMaxDepth = 512;

// What a page may ask of the layout and of memory. Qt's text layout never ends once a document
// grows past about 8.4 million pixels (its page height without paging), so the text is cut
// where an estimate of its height at a narrow width passes a bound well below that; pictures
// are decoded smaller, or left out, once a page's pictures would pass a number of pixels.
constexpr int kMinHalfPoints = 2;        // 1 pt
constexpr int kMaxHalfPoints = 3276;     // 1638 pt, the word processors' largest size
constexpr int kMaxGoalTwips = 31680;     // 22 inches, the largest page word processors make
constexpr qreal kEstimateWidth = 400;    // narrower than the page window
constexpr qreal kMaxHeight = 1000000;    // pixels of estimated height
constexpr qint64 kMaxPixels = 16 << 20;  // decoded picture pixels on one page (64 MB)
constexpr qint64 kMinPixels = 64 * 64;   // a picture that would be smaller is left out

// A missing, zero or negative size gives 24, which is 12 pt; others are clamped, so 1 becomes 2
// and 5000 becomes 3276.
int halfPointsOf(int param)
{
    return param > 0 ? qBound(kMinHalfPoints, param, kMaxHalfPoints) : 24;
}

// Keeps a reference to the bytes, not a copy, so they must outlive it. One object reads one
// document, as run() does not reset the position or the tables.
class Parser
{
public:
    Parser(const QByteArray &rtf, QTextDocument *document) : m_in(rtf), m_doc(document), m_cursor(document) {}

    // Raw CR and LF only wrap the file and are passed over; a paragraph break is a control word or
    // an escaped line end. The handlers move m_pos on past whatever they read beyond this one
    // byte.
    void run()
    {
        while (!m_done && m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlSequence(); break;
            case '\r':
            case '\n': break;
            default: byte(uchar(c), false); break;
            }
        }
        if (!m_done)
            finish();  // a truncated file keeps what was read
    }

private:
    // Beyond kMaxDepth nothing is saved, only counted, so that each '}' still meets its own '{'.
    // Changes made in such a group stay in force in the deepest saved one.
    void openGroup()
    {
        m_fallback = 0;
        if (m_stack.size() >= size_t(kMaxDepth)) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_state);
        if (m_state.dest == Dest::UnicodePair)
            m_state.dest = Dest::UnicodeAnsi;
        m_formatDirty = true;
    }

    void closeGroup()
    {
        m_fallback = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // The outermost state is not restored, as finish() still needs its paragraph properties;
        // anything after this brace is ignored.
        if (m_stack.size() <= 1) {  // the document's own group
            finish();
            return;
        }
        // The destination being left decides what to complete, so the old state is kept aside
        // while the outer one comes back.
        const State leaving = std::exchange(m_state, m_stack.back());
        m_stack.pop_back();
        m_formatDirty = true;
        if (leaving.dest == Dest::FontTable)
            commitFont();
        // Groups nested in a picture inherit its destination; only the brace that leaves the
        // picture itself inserts it.
        if (leaving.dest == Dest::Picture && m_state.dest != Dest::Picture)
            insertPicture();
    }

    // Reads one sequence after its backslash: letters, an optional signed number, and one space
    // that belongs to the word. "\fs28 Hi" gives fs with 28 and leaves "Hi"; a second space would
    // be text.
    void controlSequence()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const int start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos;
        // 32 letters are more than any listed word has, so a word cut here stays unknown.
        const QByteArray word = m_in.mid(start, qMin(m_pos - start, 32));
        bool hasParam = false;
        qint64 param = 0;
        const bool negative = m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1]);
        if (negative)
            ++m_pos;
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParam = true;
            // Stops at 2^30, so that a long row of digits cannot overflow and the value fits an
            // int with either sign.
            param = qMin<qint64>(param * 10 + (m_in[m_pos] - '0'), 1 << 30);
            ++m_pos;
        }
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        controlWord(word, hasParam, int(negative ? -param : param));
    }

    void controlSymbol(char c)
    {
        if (c == '*') {
            m_ignorable = true;
            return;
        }
        // Two hex digits give one byte: \'41 is A. With anything else only the escape is dropped,
        // and what follows is read as ordinary input.
        if (c == '\'') {
            int value = -1;
            if (m_pos + 1 < m_in.size()) {
                bool ok = false;
                value = m_in.mid(m_pos, 2).toInt(&ok, 16);
                if (ok)
                    m_pos += 2;
                else
                    value = -1;
            }
            // byte() counts the fallback itself, so this branch returns before the
            // consumeFallback() below, or the escape would count twice.
            if (value >= 0)
                byte(uchar(value), true);
            return;
        }
        if (consumeFallback())
            return;
        switch (c) {
        case '\\':
        case '{':
        case '}': emitText(QString(QLatin1Char(c))); break;
        case '~': emitText(QString(QChar(0x00A0))); break;
        case '-': emitText(QString(QChar(0x00AD))); break;
        case '_': emitText(QString(QChar(0x2011))); break;
        case '\r':
        case '\n':
            if (m_state.dest == Dest::Text)
                paragraph();
            break;
        default: break;
        }
    }

    // The order of the tests matters: binary data first, then the fallback count, then groups that
    // are not shown, then words that act in every remaining destination, and last those of the one
    // destination.
    void controlWord(const QByteArray &word, bool hasParam, int param)
    {
        const bool ignorable = std::exchange(m_ignorable, false);
        const auto found = words().constFind(word);
        const bool known = found != words().constEnd();
        // Comes before everything else, even in skipped groups: the raw bytes may hold braces or
        // backslashes that would upset the parsing.
        if (known && *found == Word::Bin) {
            skipBinary(hasParam ? qMax(param, 0) : 0);
            return;
        }
        if (consumeFallback())
            return;
        switch (m_state.dest) {
        case Dest::Skip: return;
        case Dest::UnicodeAnsi:
            if (known && *found == Word::Ud)
                m_state.dest = Dest::Text;
            return;
        default: break;
        }
        // An ignorable destination is skipped unless it is one that is shown.
        if ((ignorable && !(word == "shppict" || word == "ud")) || (known && *found == Word::SkipGroup)) {
            // Set in the group's own state, so the skipping ends with its closing brace.
            m_state.dest = Dest::Skip;
            return;
        }
        if (known && *found == Word::U) {
            // Negative values stand for the upper half of the 16-bit range.
            emitText(QString(param >= -32768 && param <= 0xFFFF ? QChar(char16_t(param))
                                                                : QChar(QChar::ReplacementCharacter)));
            m_fallback = m_state.uc;
            return;
        }
        if (known && *found == Word::Uc) {
            m_state.uc = qBound(0, param, 16);
            return;
        }
        switch (m_state.dest) {
        case Dest::FontTable:
            if (known)
                fontTableWord(*found, param);
            break;
        case Dest::ColourTable:
            if (known)
                colourTableWord(*found, param);
            break;
        case Dest::Picture:
            if (known)
                pictureWord(*found, param);
            break;
        default:
            if (known)
                textWord(*found, hasParam, param);
            else if (const auto c = characterWords().constFind(word); c != characterWords().constEnd())
                emitText(QString(QChar(*c)));
            break;
        }
    }

    void fontTableWord(Word word, int param)
    {
        switch (word) {
        case Word::Font:
            // The name gathered so far is stored under its own font number before the number
            // changes.
            commitFont();
            m_fontEntry = param;
            m_fonts.insert(param, FontEntry());
            break;
        case Word::FontCharset:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].charset = param;
            break;
        case Word::FontCodePage:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].codePage = param;
            break;
        default: break;
        }
    }

    void colourTableWord(Word word, int param)
    {
        const int value = qBound(0, param, 255);
        switch (word) {
        case Word::Red: m_red = value; break;
        case Word::Green: m_green = value; break;
        case Word::Blue: m_blue = value; break;
        default: break;
        }
    }

    void pictureWord(Word word, int param)
    {
        switch (word) {
        case Word::PngBlip: m_picture.kind = Picture::Png; break;
        case Word::JpegBlip: m_picture.kind = Picture::Jpeg; break;
        case Word::OtherBlip: m_picture.kind = Picture::Other; break;
        // The bounds keep the drawn size in reach: a goal gives at most 31680 / 15 pixels, and at
        // 1000 per cent 21120.
        case Word::PicWidthGoal: m_picture.widthGoal = qBound(0, param, kMaxGoalTwips); break;
        case Word::PicHeightGoal: m_picture.heightGoal = qBound(0, param, kMaxGoalTwips); break;
        case Word::PicScaleX: m_picture.scaleX = qBound(1, param, 1000); break;
        case Word::PicScaleY: m_picture.scaleY = qBound(1, param, 1000); break;
        default: break;
        }
    }

    // Cases that change how characters look or are decoded end in break and reach the dirty mark
    // at the end; the others return.
    void textWord(Word word, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        State &s = m_state;
        switch (word) {
        case Word::FontTable:
            s.dest = Dest::FontTable;
            m_fontEntry = -1;
            return;
        case Word::ColourTable:
            s.dest = Dest::ColourTable;
            m_colours.clear();
            m_red = m_green = m_blue = -1;
            return;
        case Word::Picture:
            s.dest = Dest::Picture;
            m_picture = Picture();
            return;
        case Word::Upr: s.dest = Dest::UnicodePair; return;
        case Word::AnsiCodePage: m_ansiCodePage = param; break;
        case Word::Ansi: m_ansiCodePage = 1252; break;
        case Word::DefaultFont: m_defaultFont = param; break;
        case Word::Par: paragraph(); return;
        // A table is shown as text: its cells end in a tab, its rows in a paragraph break.
        case Word::Row: paragraph(); return;
        case Word::Line: emitText(QString(QChar::LineSeparator)); return;
        case Word::Tab:
        case Word::Cell: emitText(QStringLiteral("\t")); return;
        case Word::Plain: s.plain(); break;
        case Word::Pard: s.pard(); return;
        case Word::Font: s.font = param; break;
        case Word::FontSize: s.halfPoints = halfPointsOf(param); break;
        case Word::Bold: s.bold = on; break;
        case Word::Italic: s.italic = on; break;
        case Word::Underline: s.underline = on; break;
        case Word::UnderlineNone: s.underline = false; break;
        case Word::Strike: s.strike = on; break;
        case Word::Colour: s.colour = param; break;
        case Word::AssocFont: s.assocFont = param; break;
        case Word::AssocFontSize: s.assocHalfPoints = param > 0 ? halfPointsOf(param) : -1; break;
        case Word::AssocBold: s.assocBold = on; break;
        case Word::AssocItalic: s.assocItalic = on; break;
        case Word::RtlChars: s.rtlChars = true; break;
        case Word::LtrChars: s.rtlChars = false; break;
        // Qt swaps left and right in a right-to-left paragraph unless the alignment is absolute.
        case Word::AlignLeft: s.align = Qt::AlignLeft | Qt::AlignAbsolute; return;
        case Word::AlignCentre: s.align = Qt::AlignHCenter; return;
        case Word::AlignRight: s.align = Qt::AlignRight | Qt::AlignAbsolute; return;
        case Word::AlignJustify: s.align = Qt::AlignJustify; return;
        case Word::RtlPar: s.direction = Qt::RightToLeft; return;
        case Word::LtrPar: s.direction = Qt::LeftToRight; return;
        case Word::BorderBottom: s.borderBelow = s.bottomBorderWords = true; return;
        case Word::BorderOther: s.bottomBorderWords = false; return;
        // Removes the rule only when the last side named was the bottom: after \brdrb \brdrt
        // \brdrnone the rule stays.
        case Word::BorderNone: s.borderBelow = s.borderBelow && !s.bottomBorderWords; return;
        default: return;
        }
        m_formatDirty = true;
    }

    // After \uN the next uc characters are the fallback for readers without Unicode.
    bool consumeFallback()
    {
        if (m_fallback <= 0)
            return false;
        --m_fallback;
        return true;
    }

    // The length is cut to the bytes that are left. The whole block counts as one fallback
    // character.
    void skipBinary(int length)
    {
        const int n = qMin(length, int(m_in.size()) - m_pos);
        if (m_state.dest == Dest::Picture)
            m_picture.binary += m_in.mid(m_pos, n);
        m_pos += n;
        consumeFallback();
    }

    // `escaped` tells a byte written as \'xx from a raw one: a raw semicolon ends a font name or a
    // colour, an escaped one does not. In shown text, raw control bytes other than the tab are
    // dropped.
    void byte(uchar b, bool escaped)
    {
        if (consumeFallback())
            return;
        switch (m_state.dest) {
        case Dest::Text:
        case Dest::UnicodePair:
            if (b >= 0x20 || escaped)
                appendText(QString(decodeByte(b, currentCodePage())));
            else if (b == '\t')
                appendText(QStringLiteral("\t"));
            break;
        case Dest::FontTable:
            if (b == ';' && !escaped)
                commitFont();
            else if (m_fontEntry >= 0 && (b >= 0x20 || escaped))
                m_fontName += decodeByte(b, codePageOfFont(m_fontEntry));
            break;
        case Dest::ColourTable:
            if (b == ';' && !escaped) {
                // A colour's index is its place in the list: {\colortbl;\red255;} gives no colour
                // at 0 and pure red at 1.
                m_colours << (m_red < 0 && m_green < 0 && m_blue < 0
                                  ? QColor()
                                  : QColor(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0)));
                m_red = m_green = m_blue = -1;
            }
            break;
        case Dest::Picture:
            if (!escaped && isxdigit(b))
                m_picture.hex += char(b);
            break;
        default: break;
        }
    }

    void emitText(const QString &text)
    {
        switch (m_state.dest) {
        case Dest::Text:
        case Dest::UnicodePair: appendText(text); break;
        case Dest::FontTable:
            if (m_fontEntry >= 0)
                m_fontName += text;
            break;
        default: break;
        }
    }

    // Clears the buffer even when nothing is stored, so a second call for the same font changes
    // nothing and no name runs into the next.
    void commitFont()
    {
        if (m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty())
            m_fonts[m_fontEntry].name = m_fontName.trimmed();
        m_fontName.clear();
    }

    // The font's own \cpg comes first, then its charset, then the document's code page, which also
    // serves a font missing from the table.
    int codePageOfFont(int font) const
    {
        const auto it = m_fonts.constFind(font);
        if (it != m_fonts.constEnd()) {
            if (it->codePage > 0)
                return it->codePage;
            if (const int cp = codePageOfCharset(it->charset))
                return cp;
        }
        return m_ansiCodePage;
    }

    // Right-to-left runs take font, size, bold and italic from the associated properties.
    int effectiveFont() const
    {
        if (m_state.rtlChars && m_state.assocFont >= 0)
            return m_state.assocFont;
        return m_state.font >= 0 ? m_state.font : m_defaultFont;
    }

    int currentCodePage()
    {
        refreshFormat();
        return m_codePage;
    }

    // Rebuilds the character format, the code page and the pixel size from the state. Control
    // words only set the dirty mark, so a row of them costs one rebuild, at the next character.
    void refreshFormat()
    {
        if (!m_formatDirty)
            return;
        m_formatDirty = false;
        const State &s = m_state;
        const bool assoc = s.rtlChars;
        const int font = effectiveFont();
        m_codePage = codePageOfFont(font);
        QTextCharFormat f;
        const QString family = m_fonts.value(font).name;
        if (!family.isEmpty())
            f.setFontFamilies(QStringList{family});
        const int halfPoints = assoc && s.assocHalfPoints > 0 ? s.assocHalfPoints : s.halfPoints;
        f.setFontPointSize(halfPoints / 2.0);
        // Half-points to pixels at 96 dpi: 24 is 12 pt, or 16 pixels.
        m_sizePx = halfPoints / 2.0 * 96 / 72;
        if (assoc && s.assocBold >= 0 ? s.assocBold == 1 : s.bold)
            f.setFontWeight(QFont::Bold);
        if (assoc && s.assocItalic >= 0 ? s.assocItalic == 1 : s.italic)
            f.setFontItalic(true);
        if (s.underline)
            f.setFontUnderline(true);
        if (s.strike)
            f.setFontStrikeOut(true);
        if (s.colour > 0 && s.colour < m_colours.size() && m_colours[s.colour].isValid())
            f.setForeground(m_colours[s.colour]);
        m_format = f;
    }

    // Adds the text to the height estimate first and drops it if the page is then full.
    // Consecutive text in an equal format stays one run, so the braces in a{b}c do not split it.
    void appendText(const QString &text)
    {
        refreshFormat();
        if (m_full)
            return;
        for (const QChar c : text) {
            if (c == QChar::LineSeparator) {
                endLine();
            } else if (!c.isLowSurrogate()) {
                // A character is taken as 0.6 em wide and 1 em tall: at 16 pixels that is 153.6,
                // so 100 of them need 15360 / 400 = 38.4 pixels of height. A surrogate pair counts
                // once.
                m_lineArea += 0.6 * m_sizePx * m_sizePx;
                m_lineTall = qMax(m_lineTall, m_sizePx);
            }
        }
        if (!fits())
            return;
        if (!m_text.isEmpty() && m_format != m_textFormat)
            flushText();
        if (m_text.isEmpty())
            m_textFormat = m_format;
        m_text += text;
    }

    // Opens the block that the last paragraph mark left pending. It has to run before anything is
    // inserted, or the content would join the paragraph already closed.
    void startContent()
    {
        if (m_breakPending) {
            m_cursor.insertBlock();
            m_breakPending = false;
        }
    }

    void flushText()
    {
        if (m_text.isEmpty())
            return;
        startContent();
        m_cursor.insertText(m_text, m_textFormat);
        m_text.clear();
    }

    // Callers flush the text first: the test for an empty paragraph looks at the document, where a
    // block of length 1 holds only its separator, and does not see m_text.
    QTextBlockFormat blockFormat() const
    {
        QTextBlockFormat f;
        if (m_state.align)
            f.setAlignment(m_state.align);
        if (m_state.direction != Qt::LayoutDirectionAuto)
            f.setLayoutDirection(m_state.direction);
        // Word processors draw a rule as the bottom border of an empty paragraph.
        if (m_state.borderBelow && m_cursor.block().length() <= 1)
            f.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                          QTextLength(QTextLength::PercentageLength, 100));
        return f;
    }

    // A paragraph is only opened when something follows its mark, so that the \par closing
    // the last paragraph does not leave an empty one behind.
    void paragraph()
    {
        if (m_full)
            return;
        // Buffered text belongs to the paragraph ending here. startContent() then makes a pending
        // block even without text, so two marks in a row give an empty paragraph.
        flushText();
        startContent();
        m_cursor.setBlockFormat(blockFormat());
        endLine();
        m_breakPending = fits();
    }

    void finish()
    {
        m_done = true;
        flushText();
        // With a break pending, the cursor still stands in a paragraph that paragraph() has
        // formatted, and the state may have changed since.
        if (!m_breakPending)
            m_cursor.setBlockFormat(blockFormat());
    }

    // The height taken so far by the lines before the current one, and what the current one holds.
    void endLine()
    {
        // A line is at least 1.25 times as high as its tallest part; one that wraps is as high as
        // its area needs at kEstimateWidth.
        m_height += qMax(1.25 * m_lineTall, m_lineArea / kEstimateWidth);
        m_lineArea = 0;
        m_lineTall = m_sizePx;
    }

    // Once a page would be too tall to lay out, nothing more of it is shown.
    bool fits()
    {
        // The current line counts too, so one endless line also reaches the bound. Once set,
        // m_full stays set.
        if (!m_full && m_height + qMax(1.25 * m_lineTall, m_lineArea / kEstimateWidth) > kMaxHeight)
            m_full = true;
        return !m_full;
    }

    // Decodes at most the pixels left in the page's budget, scaled down when the picture holds more.
    QImage decodePicture(const QByteArray &data, const char *format)
    {
        QBuffer buffer;
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return QImage();
        const qint64 left = kMaxPixels - m_pixels;
        const qint64 pixels = qint64(size.width()) * size.height();
        if (pixels > left) {
            // The root spreads the cut over both sides: 8000 x 6000 with the full budget of
            // 16777216 pixels is scaled by about 0.5912 to 4729 x 3547.
            const qreal scale = std::sqrt(qreal(left) / qreal(pixels));
            const QSize scaled(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
            // Only scaled pictures are held to the minimum; a small one within the budget passes.
            // With no budget left the scale is 0, which gives 1 x 1 and ends here.
            if (qint64(scaled.width()) * scaled.height() < kMinPixels)
                return QImage();
            reader.setScaledSize(scaled);
        }
        m_naturalSize = size;
        QImage image = reader.read();
        if (!image.isNull())
            m_pixels += qint64(image.width()) * image.height();
        return image;
    }

    void insertPicture()
    {
        const char *format = m_picture.kind == Picture::Png ? "PNG"
            : m_picture.kind == Picture::Jpeg               ? "JPEG"
                                                            : nullptr;
        if (!format)
            return;
        if (m_full)
            return;
        const QByteArray data = m_picture.binary.isEmpty() ? QByteArray::fromHex(m_picture.hex) : m_picture.binary;
        // Measured before decoding, so that a picture that cannot be shown costs nothing.
        const QImage image = decodePicture(data, format);
        if (image.isNull())
            return;
        // Goal sizes are in twips; at 96 dpi a pixel is 15 twips. A picture decoded smaller
        // keeps the size it was drawn at.
        const qreal width = (m_picture.widthGoal > 0 ? m_picture.widthGoal / 15.0 : m_naturalSize.width())
            * m_picture.scaleX / 100.0;
        const qreal height = (m_picture.heightGoal > 0 ? m_picture.heightGoal / 15.0 : m_naturalSize.height())
            * m_picture.scaleY / 100.0;
        m_lineTall = qMax(m_lineTall, height);
        if (!fits())
            return;
        // Each picture gets a fresh name, as a resource of the same name would replace the earlier
        // one.
        const QString name = QStringLiteral("rtf-picture-%1").arg(++m_pictures);
        m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(width);
        f.setHeight(height);
        // Text read before the picture has to be placed before it.
        flushText();
        startContent();
        m_cursor.insertImage(f);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const QByteArray &m_in;
    int m_pos = 0;
    bool m_done = false;
    QTextDocument *m_doc;
    QTextCursor m_cursor;

    std::vector<State> m_stack;
    State m_state;
    int m_overflow = 0;
    bool m_ignorable = false;
    int m_fallback = 0;

    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontEntry = -1;
    QString m_fontName;
    QVector<QColor> m_colours;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;
    Picture m_picture;
    int m_pictures = 0;
    qint64 m_pixels = 0;  // decoded so far
    QSize m_naturalSize;  // of the picture last decoded

    // The height estimate: lines ended so far, and the current line's text area and tallest part.
    qreal m_height = 0;
    qreal m_lineArea = 0;
    qreal m_lineTall = 16;
    qreal m_sizePx = 16;
    bool m_full = false;

    bool m_formatDirty = true;
    // The format for the next character; m_textFormat belongs to the run still waiting in m_text.
    QTextCharFormat m_format;
    int m_codePage = 1252;
    QString m_text;
    QTextCharFormat m_textFormat;
    bool m_breakPending = false;
};

bool looksLikeRtf(const QByteArray &bytes)
{
    int i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

}  // namespace

namespace RtfReader {
// The document is cleared before the check, so it is left empty when the bytes are refused.
bool read(const QByteArray &rtf, QTextDocument *document)
{
    document->clear();
    if (!looksLikeRtf(rtf))
        return false;
    const bool undo = document->isUndoRedoEnabled();
    // Undo is off while the document is built, keepWordsWhole() included, so none of it is
    // recorded as steps; the caller's setting is put back at the end.
    document->setUndoRedoEnabled(false);
    Parser(rtf, document).run();
    LongText::keepWordsWhole(document);
    document->setUndoRedoEnabled(undo);
    return true;
}

bool readFile(const QString &path, QTextDocument *document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document->clear();
        return false;
    }
    return read(file.readAll(), document);
}
}
