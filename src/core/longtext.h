#pragma once

class QTextDocument;

namespace LongText {
// Qt's text layout shapes a paragraph in pieces of at most 4,096 characters counted from the
// last change of script or format, so a word that straddles a piece's end loses its joining
// ("ن‌ماز"). Marks the text of long paragraphs in runs that end at a space well before that
// length (an invisible format property), so that every piece ends between words. Run again
// after formats are replaced wholesale.
void keepWordsWhole(QTextDocument *document);

// The length of the pieces Qt shapes separately.
constexpr int kShapedPieceLength = 4096;
}
