#pragma once
#include <QByteArray>
#include <QString>

class QTextDocument;

// Reads RTF into a document: paragraphs with their alignment and direction, fonts, sizes,
// colours, bold, italic and underline, line breaks and tabs, PNG and JPEG pictures. Text is
// decoded by the code page of \ansicpg or of the current font's \fcharset, or taken from \uN.
// Destinations it does not show (\info, \stylesheet, headers, \* groups) leave no text behind.
// \ql and \qr are absolute in RTF and are read with Qt::AlignAbsolute; a paragraph without
// \q keeps Qt's default, the leading edge of its direction.
namespace RtfReader {
// False, leaving the document empty, when the bytes do not start an RTF group.
bool read(const QByteArray &rtf, QTextDocument *document);
// False, leaving the document empty, when the file cannot be read or is not RTF.
bool readFile(const QString &path, QTextDocument *document);
}
