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
// What a reader is shown of a stored question in the language `lang`: a Persian ("Fa")
// question and answer in Persian letter forms, others as stored. The path is the tree's own.
Content forReaders(Content stored, const QString &lang);
void compose(QTextDocument *document, const RVStyle &style, const Content &content);
// Marks the paragraphs that are rules.
bool isRule(const QTextBlock &block);
}
