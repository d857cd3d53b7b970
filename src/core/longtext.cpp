#include "core/longtext.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

namespace LongText {

namespace {
constexpr int kRunProperty = QTextFormat::UserProperty + 40;
// Runs end at a space at most this long after the last boundary; room is left for the
// boundaries Qt counts from that are not format changes.
constexpr int kRunLength = kShapedPieceLength - 512;

bool isBreak(QChar c)
{
    return c.isSpace() || c == QChar::ObjectReplacementCharacter;
}
}

void keepWordsWhole(QTextDocument *document)
{
    struct Run { int from; int to; };
    QVector<Run> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= kRunLength)
            continue;
        const QString text = block.text();
        int start = 0;
        while (text.size() - start > kRunLength) {
            int end = start + kRunLength;
            while (end > start + kRunLength / 2 && !isBreak(text[end - 1]))
                --end;
            if (end == start + kRunLength / 2)
                end = start + kRunLength; // a "word" this long is broken anyway
            // Never between the two halves of a surrogate pair.
            if (text[end - 1].isHighSurrogate())
                --end;
            runs.append({block.position() + start, block.position() + end});
            start = end;
        }
        runs.append({block.position() + start, block.position() + int(text.size())});
    }
    if (runs.isEmpty())
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (int i = 0; i < runs.size(); ++i) {
        cursor.setPosition(runs[i].from);
        cursor.setPosition(runs[i].to, QTextCursor::KeepAnchor);
        QTextCharFormat mark;
        mark.setProperty(kRunProperty, i % 2);
        cursor.mergeCharFormat(mark);
    }
    cursor.endEditBlock();
}

}
