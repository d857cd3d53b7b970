#pragma once
#include <QByteArray>

class QTextDocument;

// Writes a whole document as RTF: right-to-left paragraphs stay right to left, every non-ASCII
// character goes out as \uN with a fallback, fonts and colours come from the document.
namespace RtfWriter {
QByteArray write(const QTextDocument &document);
}
