/*
 * Finds the matches of a search in a composed question document and paints them over a text view.
 * Label lines lead to sections, each section is matched as one string, and the ranges found are
 * turned back into cursors on the document. Marks keeps those cursors and the index of the current
 * one, and each step paints the whole set again, because setExtraSelections replaces what was
 * there. The cursors fit the document as it stood, so show must run again after the view is
 * composed anew.
 */
#include "search/searchhighlight.h"
#include "core/questiondocument.h"

#include <QTextBlock>
#include <algorithm>
#include <QScrollBar>
#include <QTextDocument>

namespace SearchHighlight {

namespace {
// The question's and the answer's paragraphs: those after the "پرسش:" and "پاسخ:" labels, up to
// the next rule. Each section is matched as one text, its lines joined by line breaks as stored.
void findInSection(QTextDocument *document, QTextBlock block, const SearchExpression &expression,
                   QList<QTextCursor> &out)
{
    QString text;
    QVector<int> starts;   // document position of each line's first character
    QVector<int> offsets;  // offset of each line in text
    for (; block.isValid() && !QuestionDocument::isRule(block); block = block.next()) {
        // Testing offsets too gives an empty first line its line break: for the lines "" and "ab"
        // the offsets are 0 and 1.
        if (!text.isEmpty() || !offsets.isEmpty())
            text += QLatin1Char('\n');
        offsets << text.size();
        starts << block.position();
        text += block.text();
    }
    auto toDocument = [&](int offset) {
        // The last line starting at or before the offset holds it. For "ab" and "cde" the offsets
        // are 0 and 3, so offset 4 is one character into the second line.
        int line = int(std::upper_bound(offsets.begin(), offsets.end(), offset) - offsets.begin()) - 1;
        line = qMax(0, line);
        return starts[line] + (offset - offsets[line]);
    };
    for (const auto &range : matchRanges(text, expression)) {
        QTextCursor c(document);
        c.setPosition(toDocument(range.first));
        c.setPosition(toDocument(range.second), QTextCursor::KeepAnchor);
        out << c;
    }
}
}

QList<QTextCursor> find(QTextDocument *document, const SearchExpression &expression)
{
    QList<QTextCursor> matches;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        const QString label = b.text();
        if (label == QStringLiteral("پرسش:") || label == QStringLiteral("پاسخ:")) {
            QTextBlock first = b.next();
            QList<QTextCursor> section;
            if (first.isValid())
                findInSection(document, first, expression, section);
            matches << section;
        }
    }
    return matches;
}

QList<QTextEdit::ExtraSelection> selections(const QList<QTextCursor> &matches, int current)
{
    QList<QTextEdit::ExtraSelection> list;
    for (int i = 0; i < matches.size(); ++i) {
        QTextEdit::ExtraSelection s;
        s.cursor = matches[i];
        s.format.setBackground(i == current ? QColor(255, 160, 60) : QColor(255, 232, 120));
        list << s;
    }
    return list;
}

}

namespace SearchHighlight {

void Marks::show(const SearchExpression *expression)
{
    m_matches = expression ? find(m_view->document(), *expression) : QList<QTextCursor>();
    m_current = -1;
    m_view->setExtraSelections(selections(m_matches, -1));
    if (!m_matches.isEmpty())
        go(0);
}

void Marks::clear()
{
    show(nullptr);
}

void Marks::next()
{
    go(m_current + 1);
}

void Marks::prior()
{
    go(m_current < 0 ? -1 : m_current - 1);
}

void Marks::go(int index)
{
    if (m_matches.isEmpty())
        return;
    // Adding the size wraps negative steps: of 5 matches, -1 becomes 4 and 5 becomes 0.
    m_current = (index % m_matches.size() + m_matches.size()) % m_matches.size();
    m_view->setExtraSelections(selections(m_matches, m_current));
    // Brings the match into view without selecting it (the view keeps no caret).
    QTextCursor at(m_view->document());
    at.setPosition(m_matches[m_current].selectionStart());
    const QRect rect = m_view->cursorRect(at);
    QScrollBar *bar = m_view->verticalScrollBar();
    const int height = m_view->viewport()->height();
    // A match out of view is scrolled to a third of the height: with the bar at 200, top 500 and
    // height 300, the bar goes to 600 and the match to 100.
    if (rect.top() < 0 || rect.bottom() > height)
        bar->setValue(bar->value() + rect.top() - height / 3);
}

}
