#include "search/searchhighlight.h"
#include "core/questiondocument.h"

#include <QTextBlock>
#include <algorithm>
#include <QTextDocument>

namespace SearchHighlight {

namespace {
// The question's and the answer's paragraphs: those after the "پرسش:" and "پاسخ:" labels, up to
// the next rule. Each section is matched as one text, its lines joined by line breaks as stored.
void findInSection(QTextDocument *document, QTextBlock block, const SearchExpression &expression,
                   QList<QTextCursor> &out)
{
    QString text;
    QVector<int> starts;  // document position of each line's first character
    QVector<int> offsets;  // offset of each line in text
    for (; block.isValid() && !QuestionDocument::isRule(block); block = block.next()) {
        if (!text.isEmpty() || !offsets.isEmpty())
            text += QLatin1Char('\n');
        offsets << text.size();
        starts << block.position();
        text += block.text();
    }
    auto toDocument = [&](int offset) {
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
