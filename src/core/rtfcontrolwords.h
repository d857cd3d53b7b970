#pragma once
#include <QByteArray>
#include <QHash>

// The RTF control words the reader acts on, and the destinations (groups) it reads them in.
namespace RtfControlWords {

// What the text of the group being read is for.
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

// Every control word the reader knows, with what it means; a word not listed is passed over.
const QHash<QByteArray, Word> &words();
// Control words that produce one character.
const QHash<QByteArray, char16_t> &characterWords();

}
