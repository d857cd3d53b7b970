#include "rtfwriter.h"

#include <QTextBlock>
#include <QTextDocument>

namespace RtfWriter {
QByteArray write(const QTextDocument &document)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1256\\deff0{\\fonttbl{\\f0\\fnil Tahoma;}}\n";
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        out += "\\pard\\rtlpar\\qr ";
        for (QChar c : b.text()) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}')
                out += '\\' + QByteArray(1, char(u));
            else if (u < 128)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
        out += "\\par\n";
    }
    out += "}\n";
    return out;
}
}
