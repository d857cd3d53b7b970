#pragma once
#include <QString>
#include <QVector>

// The search's letter folding: what makes a word typed on one keyboard find the same word stored
// from another. Removed: Arabic and Quranic marks (U+0610-061A, U+064B-065F, U+0670,
// U+06D6-06DC, U+06DF-06E8, U+06EA-06ED), tatweel U+0640, ZWNJ, ZWJ, LRM, RLM (U+200C-200F)
// and U+061C. Mapped: ي ى ئ to ی; ك to ک; آ أ إ ٱ to ا; ؤ to و; ة ۀ to ه; Arabic-Indic and
// Persian digits to 0-9. Everything else stays. The same function folds the stored texts (for
// the word index and the scan) and the typed terms.
//
// Unlike foldPersianLetters (what the editor applies before storing), this never changes what is
// stored; it only decides what matches.
QString foldForSearch(const QString &text);

// The folding of one UTF-16 unit: the unit it becomes, or 0 when it is removed. Every rule is
// about units of the Basic Multilingual Plane, so surrogates stay as they are.
char16_t foldUnit(char16_t c);

// A folded text with, for each of its units, the position of the stored unit it came from.
struct FoldedText
{
    QString text;
    QVector<int> source;
};
FoldedText foldWithPositions(const QString &text);

// UTF-8 in, UTF-8 out: the same folding without a round trip through UTF-16, for the database.
// Any bytes are read as SQLite's LIKE reads them (a lead byte takes every continuation byte
// after it; what is no character reads as U+FFFD, a lone continuation byte as the character of
// its value), and out holds those characters folded, each written whole, so that LIKE and the
// word index read from out exactly the folded characters LIKE reads from in.
// Returns whether the input was plain: well-formed UTF-8 without NUL, surrogates or
// U+FFFD-FFFF, so that SQLite's LIKE reads each character of it back as its bytes.
bool foldUtf8(const char *in, int length, std::string &out);

// Whether bytes are plain UTF-8 in the sense of foldUtf8 (well-formed, without NUL, surrogates
// or U+FFFD-FFFF): then SQLite's LIKE reads each character of them back as its bytes, and a run
// of plain characters found by its bytes is found by LIKE at the same place.
bool plainUtf8(const char *in, int length);
