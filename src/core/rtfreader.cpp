#include "core/rtfreader.h"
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

// Upper halves (0x80..0xFF) of the Windows single-byte code pages. Bytes that a code page
// leaves undefined map to the C1 control of the same value, as Windows does.
const char16_t kCp1250[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
const char16_t kCp1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
const char16_t kCp1253[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x008A, 0x2039, 0x008C,
    0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x0384, 0x00B5, 0x00B6, 0x00B7, 0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F, 0x0390,
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D,
    0x039E, 0x039F, 0x03A0, 0x03A1, 0x00D2, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9, 0x03AA,
    0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, 0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7,
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4,
    0x03C5, 0x03C6, 0x03C7, 0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, 0x00FF,
};
const char16_t kCp1254[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,
};
const char16_t kCp1255[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x008A, 0x2039, 0x008C,
    0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x009A, 0x203A, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x05B0,
    0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, 0x05B8, 0x05B9, 0x00CA, 0x05BB, 0x05BC, 0x05BD,
    0x05BE, 0x05BF, 0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3, 0x05F4, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF, 0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4,
    0x05E5, 0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x00FF,
};
const char16_t kCp1256[128] = {
    0x20AC, 0x067E, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0679, 0x2039, 0x0152,
    0x0686, 0x0698, 0x0688, 0x06AF, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x06A9, 0x2122,
    0x0691, 0x203A, 0x0153, 0x200C, 0x200D, 0x06BA, 0x00A0, 0x060C, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x06BE, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x061B, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x061F, 0x06C1,
    0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627, 0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D,
    0x062E, 0x062F, 0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x00D7, 0x0637, 0x0638, 0x0639,
    0x063A, 0x0640, 0x0641, 0x0642, 0x0643, 0x00E0, 0x0644, 0x00E2, 0x0645, 0x0646, 0x0647, 0x0648, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0649, 0x064A, 0x00EE, 0x00EF, 0x064B, 0x064C, 0x064D, 0x064E, 0x00F4,
    0x064F, 0x0650, 0x00F7, 0x0651, 0x00F9, 0x0652, 0x00FB, 0x00FC, 0x200E, 0x200F, 0x06D2,
};
const char16_t kCp1257[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x008A, 0x2039, 0x008C,
    0x00A8, 0x02C7, 0x00B8, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x009A, 0x203A, 0x009C, 0x00AF, 0x02DB, 0x009F, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00D8, 0x00A9, 0x0156, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00C6, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00F8, 0x00B9, 0x0157, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00E6, 0x0104,
    0x012E, 0x0100, 0x0106, 0x00C4, 0x00C5, 0x0118, 0x0112, 0x010C, 0x00C9, 0x0179, 0x0116, 0x0122, 0x0136,
    0x012A, 0x013B, 0x0160, 0x0143, 0x0145, 0x00D3, 0x014C, 0x00D5, 0x00D6, 0x00D7, 0x0172, 0x0141, 0x015A,
    0x016A, 0x00DC, 0x017B, 0x017D, 0x00DF, 0x0105, 0x012F, 0x0101, 0x0107, 0x00E4, 0x00E5, 0x0119, 0x0113,
    0x010D, 0x00E9, 0x017A, 0x0117, 0x0123, 0x0137, 0x012B, 0x013C, 0x0161, 0x0144, 0x0146, 0x00F3, 0x014D,
    0x00F5, 0x00F6, 0x00F7, 0x0173, 0x0142, 0x015B, 0x016B, 0x00FC, 0x017C, 0x017E, 0x02D9,
};

const char16_t *codePageTable(int codePage)
{
    switch (codePage) {
    case 1250: return kCp1250;
    case 1251: return kCp1251;
    case 1253: return kCp1253;
    case 1254: return kCp1254;
    case 1255: return kCp1255;
    case 1256: return kCp1256;
    case 1257: return kCp1257;
    default: return kCp1252;  // also the stand-in for code pages without a table
    }
}

QChar decodeByte(uchar byte, int codePage)
{
    return byte < 0x80 ? QChar(byte) : QChar(codePageTable(codePage)[byte - 0x80]);
}

// 0 means "the document's code page" (DEFAULT_CHARSET and charsets without a table).
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
    case 2: return 1252;
    case 161: return 1253;
    case 162: return 1254;
    case 177:
    case 181: return 1255;
    case 178:
    case 179:
    case 180: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 0;
    }
}

enum class Dest {
    Text,
    Skip,
    FontTable,
    ColourTable,
    Picture,
    UnicodePair,  // \upr: an ANSI group followed by a {\*\ud} group with the same text in Unicode
    UnicodeAnsi,  // a child of \upr before its \ud: the ANSI copy, not shown
};

enum class Word {
    SkipGroup,
    FontTable,
    ColourTable,
    Picture,
    Upr,
    Ud,
    AnsiCodePage,
    Ansi,
    DefaultFont,
    Uc,
    U,
    Par,
    Line,
    Tab,
    Cell,
    Row,
    Plain,
    Pard,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Colour,
    AssocFont,
    AssocFontSize,
    AssocBold,
    AssocItalic,
    RtlChars,
    LtrChars,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    RtlPar,
    LtrPar,
    BorderBottom,
    BorderOther,
    BorderNone,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicWidthGoal,
    PicHeightGoal,
    PicScaleX,
    PicScaleY,
    Bin,
};

const QHash<QByteArray, Word> &words()
{
    static const QHash<QByteArray, Word> table = [] {
        QHash<QByteArray, Word> t{
            {"fonttbl", Word::FontTable},
            {"colortbl", Word::ColourTable},
            {"pict", Word::Picture},
            {"upr", Word::Upr},
            {"ud", Word::Ud},
            {"ansicpg", Word::AnsiCodePage},
            {"ansi", Word::Ansi},
            {"deff", Word::DefaultFont},
            {"uc", Word::Uc},
            {"u", Word::U},
            {"par", Word::Par},
            {"line", Word::Line},
            {"tab", Word::Tab},
            {"cell", Word::Cell},
            {"nestcell", Word::Cell},
            {"row", Word::Row},
            {"nestrow", Word::Row},
            {"plain", Word::Plain},
            {"pard", Word::Pard},
            {"f", Word::Font},
            {"fs", Word::FontSize},
            {"b", Word::Bold},
            {"i", Word::Italic},
            {"ulnone", Word::UnderlineNone},
            {"strike", Word::Strike},
            {"cf", Word::Colour},
            {"af", Word::AssocFont},
            {"afs", Word::AssocFontSize},
            {"ab", Word::AssocBold},
            {"ai", Word::AssocItalic},
            {"rtlch", Word::RtlChars},
            {"ltrch", Word::LtrChars},
            {"ql", Word::AlignLeft},
            {"qc", Word::AlignCentre},
            {"qr", Word::AlignRight},
            {"qj", Word::AlignJustify},
            {"rtlpar", Word::RtlPar},
            {"ltrpar", Word::LtrPar},
            {"brdrb", Word::BorderBottom},
            {"fcharset", Word::FontCharset},
            {"cpg", Word::FontCodePage},
            {"red", Word::Red},
            {"green", Word::Green},
            {"blue", Word::Blue},
            {"pngblip", Word::PngBlip},
            {"jpegblip", Word::JpegBlip},
            {"picwgoal", Word::PicWidthGoal},
            {"pichgoal", Word::PicHeightGoal},
            {"picscalex", Word::PicScaleX},
            {"picscaley", Word::PicScaleY},
            {"bin", Word::Bin},
        };
        for (const char *w :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
              "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.insert(w, Word::Underline);
        for (const char *w : {"brdrt", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box"})
            t.insert(w, Word::BorderOther);
        for (const char *w : {"brdrnone", "brdrnil"})
            t.insert(w, Word::BorderNone);
        for (const char *w : {"emfblip", "wmetafile", "macpict", "pmmetafile", "dibitmap", "wbitmap"})
            t.insert(w, Word::OtherBlip);
        // Destinations whose text is never shown, starred or not.
        for (const char *w : {"info",
                              "stylesheet",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "annotation",
                              "fldinst",
                              "pn",
                              "listtable",
                              "listoverridetable",
                              "revtbl",
                              "rsidtbl",
                              "filetbl",
                              "generator",
                              "xmlnstbl",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "pgdsctbl",
                              "nonshppict",
                              "objdata",
                              "objclass",
                              "objname",
                              "template",
                              "docvar",
                              "bkmkstart",
                              "bkmkend",
                              "xe",
                              "tc",
                              "txe",
                              "rxe",
                              "atnid",
                              "atnauthor",
                              "atndate",
                              "atnref",
                              "private",
                              "comment",
                              "title",
                              "subject",
                              "author",
                              "operator",
                              "keywords",
                              "doccomm",
                              "company",
                              "category",
                              "manager",
                              "hlinkbase",
                              "userprops",
                              "panose",
                              "falt",
                              "fontemb",
                              "fontfile",
                              "ftnsep",
                              "ftnsepc",
                              "ftncn",
                              "aftnsep",
                              "aftnsepc",
                              "aftncn",
                              "background",
                              "shpinst",
                              "shprslt",
                              "mmathPr",
                              "protusertbl",
                              "wgrffmtfilter",
                              "passwordhash"})
            t.insert(w, Word::SkipGroup);
        return t;
    }();
    return table;
}

// Control words that produce one character.
const QHash<QByteArray, char16_t> &characterWords()
{
    static const QHash<QByteArray, char16_t> table{
        {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003}, {"enspace", 0x2002},   {"qmspace", 0x2005},
        {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"zwj", 0x200D},    {"zwnj", 0x200C},   {"ltrmark", 0x200E}, {"rtlmark", 0x200F},   {"zwbo", 0x200B},
    };
    return table;
}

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

int halfPointsOf(int param)
{
    return param > 0 ? qBound(kMinHalfPoints, param, kMaxHalfPoints) : 24;
}

class Parser
{
public:
    Parser(const QByteArray &rtf, QTextDocument *document) : m_in(rtf), m_doc(document), m_cursor(document) {}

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
        if (m_stack.size() <= 1) {  // the document's own group
            finish();
            return;
        }
        const State leaving = std::exchange(m_state, m_stack.back());
        m_stack.pop_back();
        m_formatDirty = true;
        if (leaving.dest == Dest::FontTable)
            commitFont();
        if (leaving.dest == Dest::Picture && m_state.dest != Dest::Picture)
            insertPicture();
    }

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
        const QByteArray word = m_in.mid(start, qMin(m_pos - start, 32));
        bool hasParam = false;
        qint64 param = 0;
        const bool negative = m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1]);
        if (negative)
            ++m_pos;
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParam = true;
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

    void controlWord(const QByteArray &word, bool hasParam, int param)
    {
        const bool ignorable = std::exchange(m_ignorable, false);
        const auto found = words().constFind(word);
        const bool known = found != words().constEnd();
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
        case Word::PicWidthGoal: m_picture.widthGoal = qBound(0, param, kMaxGoalTwips); break;
        case Word::PicHeightGoal: m_picture.heightGoal = qBound(0, param, kMaxGoalTwips); break;
        case Word::PicScaleX: m_picture.scaleX = qBound(1, param, 1000); break;
        case Word::PicScaleY: m_picture.scaleY = qBound(1, param, 1000); break;
        default: break;
        }
    }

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
        case Word::AlignLeft: s.align = Qt::AlignLeft | Qt::AlignAbsolute; return;
        case Word::AlignCentre: s.align = Qt::AlignHCenter; return;
        case Word::AlignRight: s.align = Qt::AlignRight | Qt::AlignAbsolute; return;
        case Word::AlignJustify: s.align = Qt::AlignJustify; return;
        case Word::RtlPar: s.direction = Qt::RightToLeft; return;
        case Word::LtrPar: s.direction = Qt::LeftToRight; return;
        case Word::BorderBottom: s.borderBelow = s.bottomBorderWords = true; return;
        case Word::BorderOther: s.bottomBorderWords = false; return;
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

    void skipBinary(int length)
    {
        const int n = qMin(length, int(m_in.size()) - m_pos);
        if (m_state.dest == Dest::Picture)
            m_picture.binary += m_in.mid(m_pos, n);
        m_pos += n;
        consumeFallback();
    }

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

    void commitFont()
    {
        if (m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty())
            m_fonts[m_fontEntry].name = m_fontName.trimmed();
        m_fontName.clear();
    }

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

    void appendText(const QString &text)
    {
        refreshFormat();
        if (m_full)
            return;
        for (const QChar c : text) {
            if (c == QChar::LineSeparator) {
                endLine();
            } else if (!c.isLowSurrogate()) {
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
        if (!m_breakPending)
            m_cursor.setBlockFormat(blockFormat());
    }

    // The height taken so far by the lines before the current one, and what the current one holds.
    void endLine()
    {
        m_height += qMax(1.25 * m_lineTall, m_lineArea / kEstimateWidth);
        m_lineArea = 0;
        m_lineTall = m_sizePx;
    }

    // Once a page would be too tall to lay out, nothing more of it is shown.
    bool fits()
    {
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
            const qreal scale = std::sqrt(qreal(left) / qreal(pixels));
            const QSize scaled(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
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
        const QString name = QStringLiteral("rtf-picture-%1").arg(++m_pictures);
        m_doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat f;
        f.setName(name);
        f.setWidth(width);
        f.setHeight(height);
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
bool read(const QByteArray &rtf, QTextDocument *document)
{
    document->clear();
    if (!looksLikeRtf(rtf))
        return false;
    const bool undo = document->isUndoRedoEnabled();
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
