#pragma once
#include <QChar>

// The Windows single-byte code pages RTF text is written in: 1250 to 1257, any other read as
// 1252. Bytes a code page leaves undefined read as the C1 control of the same value.
namespace RtfCodePages {

// The character of a byte in the code page; bytes below 0x80 are ASCII.
QChar decodeByte(uchar byte, int codePage);
// The code page of a font's \fcharset; 0 means the document's own code page (DEFAULT_CHARSET and
// charsets without a table).
int codePageOfCharset(int charset);

}
