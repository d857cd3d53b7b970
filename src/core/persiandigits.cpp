/*
 * Shifts each digit, one UTF-16 unit at a time, by its distance from the zero of its block, so '7'
 * becomes U+06F7 and back and the length stays the same.
 */
#include "core/persiandigits.h"

QString toPersianDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9')
            c = QChar(0x06F0 + (u - '0'));
    }
    return out;
}

QString persianNumber(qint64 value)
{
    // A minus sign stays as it is.
    return toPersianDigits(QString::number(value));
}

QString toAsciiDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar('0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar('0' + (u - 0x0660));
    }
    return out;
}
