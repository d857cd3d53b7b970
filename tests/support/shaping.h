#pragma once
// Whether long paragraphs are shaped whole: the words Qt's layout cut where it starts a new
// piece of a paragraph, found by comparing each word's glyphs with the word shaped alone.
#include "core/longtext.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace Shaping {

// "نماز " repeated puts a word across every multiple of 4,096 characters from the paragraph's
// start (4,095 = 5 x 819), the place where Qt's layout cut it.
inline QString longAnswer(int length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("نماز ");
    return text;
}

inline QList<quint32> sortedGlyphs(const QList<QGlyphRun> &runs)
{
    QList<quint32> glyphs;
    for (const QGlyphRun &run : runs)
        glyphs += run.glyphIndexes();
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

// Lays the document out and returns the words whose glyphs in the paragraph differ from the
// word shaped on its own in the same font: the words the layout cut.
inline QStringList cutWords(QTextDocument &doc, int *checked)
{
    doc.setTextWidth(600);
    doc.documentLayout()->documentSize();
    QStringList cut;
    *checked = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= LongText::kShapedPieceLength)
            continue;
        QTextLayout *layout = block.layout();
        if (layout->lineCount() == 0) {
            // A plain-text layout lays blocks out only when they are shown: lay it out here.
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
                line.setLineWidth(600);
            layout->endLayout();
        }
        int from = 0;
        while (from < text.size()) {
            int to = from;
            while (to < text.size() && !text[to].isSpace())
                ++to;
            // Only the words near a piece's end can be cut; checking them all would be slow.
            const bool near = (from % LongText::kShapedPieceLength) > LongText::kShapedPieceLength - 16
                || (to % LongText::kShapedPieceLength) < 16;
            if (to > from && near) {
                QTextCursor at(&doc);
                at.setPosition(block.position() + from + 1);
                QTextLayout alone(text.mid(from, to - from), at.charFormat().font().resolve(doc.defaultFont()));
                alone.beginLayout();
                alone.createLine();
                alone.endLayout();
                if (sortedGlyphs(layout->glyphRuns(from, to - from)) != sortedGlyphs(alone.glyphRuns()))
                    cut << QStringLiteral("%1 at %2").arg(text.mid(from, to - from)).arg(from);
                ++*checked;
            }
            from = to + 1;
        }
    }
    return cut;
}

}
