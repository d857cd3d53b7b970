#pragma once
#include <QByteArray>

class QTextDocument;

// Writes a whole document as RTF: one paragraph per block, right-to-left paragraphs stay right
// to left, every non-ASCII character goes out as \uN with a fallback, fonts and colours come
// from the document. Alignments are written as they are shown: Qt mirrors left and right in a
// right-to-left block unless Qt::AlignAbsolute is set, while RTF's \ql and \qr are absolute.
// Blocks that carry a horizontal rule become empty paragraphs with a bottom border.
namespace RtfWriter {
QByteArray write(const QTextDocument &document);
}
