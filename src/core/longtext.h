#pragma once
#include <QObject>

class QTextDocument;

namespace LongText {
// Qt's text layout shapes a paragraph in pieces of at most 4,096 characters counted from the
// last change of script or format, so a word that straddles a piece's end loses its joining
// ("ن‌ماز"). Marks the text of long paragraphs in runs that end at a space well before that
// length (an invisible format property), so that every piece ends between words. Run again
// after formats are replaced wholesale.
void keepWordsWhole(QTextDocument *document);

// The same for a document being typed into: after each change the long paragraphs it touched
// are marked again, joined to the edit that made the change, so that one undo takes back both.
// Marking the text as it is loaded leaves no undo step and keeps the modified state.
class WholeWordsWhileTyping : public QObject
{
public:
    explicit WholeWordsWhileTyping(QTextDocument *document);

private:
    void changed(int position, int removed, int added);
    void mark();
    QTextDocument *m_document;
    int m_from = -1;  // the changed span waiting to be marked, in document positions
    int m_to = -1;
    bool m_marking = false;
};

// The length of the pieces Qt shapes separately.
constexpr int kShapedPieceLength = 4096;
}
