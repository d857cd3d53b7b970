#pragma once
#include <QByteArray>
#include <QString>

// Texts as a knowledge base stores them, byte for byte. One made elsewhere may hold bytes that
// are not UTF-8, or the NUL character, neither of which the program ever writes and neither of
// which an export may carry (the import refuses both).
namespace StoredText {

enum Flaw {
    Sound = 0,
    Malformed = 0x1,  // a byte sequence that is not well-formed UTF-8 (Unicode, table 3-7)
    Nul = 0x2,        // the character U+0000
};

// The flaws of the bytes, or Sound.
int flaws(const QByteArray &bytes);

// The text the bytes stand for, mended: every malformed sequence becomes one U+FFFD (each
// maximal subpart, as Unicode recommends), every NUL character is left out. Sound bytes come
// back exactly.
QString mended(const QByteArray &bytes);

}
