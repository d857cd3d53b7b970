#pragma once
#include <QString>

class QTextDocument;
class QTextBlock;
class RVStyle;

// The one way a question is shown: "موضوع: " and the subject path, a rule, "پرسش:" and the
// question's lines, a rule, "پاسخ:" and the answer's lines; every paragraph right-aligned and
// right to left.
namespace QuestionDocument {
struct Content
{
    QString path;
    QString question;
    QString answer;
};
void compose(QTextDocument *document, const RVStyle &style, const Content &content);
// Marks the paragraphs that are rules.
bool isRule(const QTextBlock &block);
}
