/*
 * Swaps single letters for related ones, one for one, so text length and character positions stay
 * the same.
 */
#include "core/letterfolding.h"

QString foldPersianLetters(QString text)
{
    text.replace(QChar(0x0649), QChar(0x064A));
    text.replace(QChar(0x06A9), QChar(0x0643));
    return text;
}

QString persianLetterForms(QString text)
{
    text.replace(QChar(0x064A), QChar(0x06CC));
    text.replace(QChar(0x0649), QChar(0x06CC));
    text.replace(QChar(0x0643), QChar(0x06A9));
    return text;
}
