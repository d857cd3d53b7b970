/*
 * Narrows the text from both ends with two indices and copies once at the end, so a question of
 * blanks gives an empty title.
 */
#include "core/questiontext.h"

QString questionListTitle(const QString &question)
{
    int start = 0;
    int end = question.size();
    while (start < end && question[start].unicode() <= ' ')
        ++start;
    while (end > start && question[end - 1].unicode() <= ' ')
        --end;
    int length = qMin(end - start, kListTitleLength);
    if (length == kListTitleLength && question[start + length - 1].isHighSurrogate())
        --length;
    return question.mid(start, length);
}
