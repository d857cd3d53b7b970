#pragma once
#include <QString>

// Numbers shown to a reader use the Persian digits ۰ to ۹; everything else in the text stays.
QString toPersianDigits(const QString &text);
QString persianNumber(qint64 value);

// Persian (U+06F0..) and Arabic-Indic (U+0660..) digits become ASCII digits, so that a number
// typed on either keyboard reads the same; everything else stays.
QString toAsciiDigits(const QString &text);
