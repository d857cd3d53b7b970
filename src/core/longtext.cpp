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

struct Run
{
    int from;
    int to;
};

// The runs of a paragraph longer than a run, each ending at a space; none for a shorter one.
QVector<Run> runsOf(const QString &text)
{
    QVector<Run> runs;
    if (text.size() <= kRunLength)
        return runs;
    int start = 0;
    while (text.size() - start > kRunLength) {
        int end = start + kRunLength;
        while (end > start + kRunLength / 2 && !isBreak(text[end - 1]))
            --end;
        if (end == start + kRunLength / 2)
            end = start + kRunLength;  // a "word" this long is broken anyway
        // Never between the two halves of a surrogate pair.
        if (text[end - 1].isHighSurrogate())
            --end;
        runs.append({start, end});
        start = end;
    }
    runs.append({start, int(text.size())});
    return runs;
}
}

namespace {
// Marks the runs of the long paragraphs from the block at position from to the one at to.
void markBlocks(QTextDocument *document, int from, int to, bool joinPrevious)
{
    QVector<Run> runs;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.length() <= kRunLength)
            continue;
        for (const Run &run : runsOf(block.text()))
            runs.append({block.position() + run.from, block.position() + run.to});
    }
    if (runs.isEmpty())
        return;
    QTextCursor cursor(document);
    if (joinPrevious)
        cursor.joinPreviousEditBlock();
    else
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

void keepWordsWhole(QTextDocument *document)
{
    markBlocks(document, 0, document->characterCount(), false);
}

WholeWordsWhileTyping::WholeWordsWhileTyping(QTextDocument *document) : QObject(document), m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &WholeWordsWhileTyping::changed);
}

void WholeWordsWhileTyping::changed(int position, int, int added)
{
    // A removal cuts no word that was whole; the marks' own change needs no marks.
    if (added == 0 || m_marking)
        return;
    const bool waiting = m_from >= 0;
    m_from = waiting ? qMin(m_from, position) : position;
    m_to = qMax(m_to, position + added);
    // The document may not be changed while it reports a change: mark once the edit is over.
    if (!waiting)
        QMetaObject::invokeMethod(this, &WholeWordsWhileTyping::mark, Qt::QueuedConnection);
}

void WholeWordsWhileTyping::mark()
{
    const int from = qMin(m_from, m_document->characterCount() - 1);
    const int to = qMin(m_to, m_document->characterCount() - 1);
    m_from = m_to = -1;
    if (from < 0)
        return;
    const bool loaded = !m_document->isUndoAvailable();
    const bool modified = m_document->isModified();
    m_marking = true;
    markBlocks(m_document, from, to, !loaded);
    m_marking = false;
    if (loaded) {
        // Text just loaded: marking it is no step the user could undo.
        m_document->clearUndoRedoStacks();
        m_document->setModified(modified);
    }
}

}
