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
