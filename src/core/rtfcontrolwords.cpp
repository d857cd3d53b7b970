/*
 * Holds the two fixed lookup tables for RTF control words: what a word means, and which single
 * character it stands for. Several spellings share one meaning, so the parser needs only one case
 * for all the underline styles, for example. The parser looks in words() first and in
 * characterWords() only for a word not found there, so a word listed in both would never give its
 * character. Both tables are built on first use and only read afterwards.
 */
#include "core/rtfcontrolwords.h"

namespace RtfControlWords {

// Each call returns the same table, which the parser relies on when it compares an iterator from
// one call with constEnd() from another. Keys are case-sensitive and hold neither the backslash
// nor the number: \fs28 is looked up as fs.
const QHash<QByteArray, Word> &words()
{
    // The lambda runs once, so the words that share a meaning can be added in loops to the
    // one-to-one list. insert() replaces an existing key: a word repeated in a later loop would
    // lose its first meaning.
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
        // Borders that are not drawn. They are listed so that a \brdrnone after them is taken for
        // their side and leaves the bottom border alone.
        for (const char *w : {"brdrt", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box"})
            t.insert(w, Word::BorderOther);
        // These clear the rule only when the last side named was the bottom one.
        for (const char *w : {"brdrnone", "brdrnil"})
            t.insert(w, Word::BorderNone);
        // Picture kinds that are not decoded: the parser reads past their data and leaves the
        // picture out.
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
        // shppict and ud must stay out of the skip list above, since the parser shows those
        // groups. nonshppict has to be in it, or a picture stored in both forms could appear
        // twice; so does falt, or an unstarred second font name would run into the first.
        return t;
    }();
    return table;
}

// Values are single UTF-16 units, so a character beyond U+FFFF has no place here.
const QHash<QByteArray, char16_t> &characterWords()
{
    static const QHash<QByteArray, char16_t> table{
        {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003}, {"enspace", 0x2002},   {"qmspace", 0x2005},
        {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"zwj", 0x200D},    {"zwnj", 0x200C},   {"ltrmark", 0x200E}, {"rtlmark", 0x200F},   {"zwbo", 0x200B},
    };
    return table;
}

}
