#pragma once
#include "core/searchexpression.h"

#include <QTextEdit>

class QTextDocument;

// Where a search found: every match of its terms in the question and the answer of a composed
// question document, as extra selections of a view (the document itself is not changed, so
// copy, RTF and print are as before). current is drawn stronger than the rest.
namespace SearchHighlight {
// The matches in document order, as cursors selecting each one.
QList<QTextCursor> find(QTextDocument *document, const SearchExpression &expression);
QList<QTextEdit::ExtraSelection> selections(const QList<QTextCursor> &matches, int current);
}

namespace SearchHighlight {
// The matches marked in one view: each one shown, one of them current and brought into view.
// F3 and Shift+F3 step through them, round the ends.
class Marks
{
public:
    explicit Marks(QTextEdit *view) : m_view(view) {}
    // Marks the expression's matches in the view's document as it stands, the first one
    // current; none when expression is null.
    void show(const SearchExpression *expression);
    void clear();
    void next();
    void prior();
    const QList<QTextCursor> &matches() const { return m_matches; }
    int current() const { return m_current; }

private:
    void go(int index);
    QTextEdit *m_view;
    QList<QTextCursor> m_matches;
    int m_current = -1;
};
}
