/*
 * Builds the page of one question in a fixed order through a single cursor: headings and text
 * paragraphs, with a rule between the parts. The flag `first` travels through the helpers, so that
 * every paragraph, rules included, is opened by newParagraph(). forReaders() is a separate step to
 * take before compose(), which shows its content as given.
 */
#include "core/questiondocument.h"
#include "core/letterfolding.h"
#include "core/longtext.h"
#include "core/rvstyle.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace QuestionDocument {

namespace {
// The mark isRule() looks for, kept apart from the property that draws the line.
constexpr int kRuleProperty = QTextFormat::UserProperty + 2;

// A cleared document already holds one empty block; the first paragraph takes it over, or the page
// would begin with a blank line.
void newParagraph(QTextCursor &cursor, const QTextBlockFormat &format, bool &first)
{
    if (first) {
        cursor.setBlockFormat(format);
        first = false;
    } else {
        cursor.insertBlock(format);
    }
}

void addLines(QTextCursor &cursor, const QTextBlockFormat &format, const RVStyle &style, const QString &text,
              bool &first)
{
    // Every line break starts a further paragraph; CR LF, CR and LF all count as one break.
    QString normalized = text;
    // The pair goes first: the other way round, a CR LF would turn into two breaks and add an
    // empty paragraph.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalized.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        newParagraph(cursor, format, first);
        cursor.setCharFormat(style.charFormat(RVStyle::NormalText));
        if (!line.isEmpty())
            cursor.insertText(line, style.charFormat(RVStyle::NormalText));
    }
}

void addRule(QTextCursor &cursor, const QTextBlockFormat &paragraph, bool &first)
{
    // The ruler and the mark go on a copy, so the format used for the text paragraphs stays
    // without them.
    QTextBlockFormat rule = paragraph;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    rule.setProperty(kRuleProperty, true);
    newParagraph(cursor, rule, first);
}
}

Content forReaders(Content stored, const QString &lang)
{
    if (lang.trimmed().compare(QLatin1String("Fa"), Qt::CaseInsensitive) == 0) {
        stored.question = persianLetterForms(stored.question);
        stored.answer = persianLetterForms(stored.answer);
    }
    return stored;
}

void compose(QTextDocument *document, const RVStyle &style, const Content &content)
{
    document->clear();
    QTextCursor cursor(document);
    const QTextBlockFormat paragraph = style.blockFormat(RVStyle::RightToLeftParagraph);
    bool first = true;

    newParagraph(cursor, paragraph, first);
    cursor.insertText(QStringLiteral("موضوع: "), style.charFormat(RVStyle::Keywords));
    cursor.insertText(content.path, style.charFormat(RVStyle::JumpStyle));

    addRule(cursor, paragraph, first);

    newParagraph(cursor, paragraph, first);
    cursor.insertText(QStringLiteral("پرسش:"), style.charFormat(RVStyle::Heading));
    addLines(cursor, paragraph, style, content.question, first);

    addRule(cursor, paragraph, first);

    newParagraph(cursor, paragraph, first);
    cursor.insertText(QStringLiteral("پاسخ:"), style.charFormat(RVStyle::Heading));
    addLines(cursor, paragraph, style, content.answer, first);
    // Comes after the last insertion, so that it sees the whole text.
    LongText::keepWordsWhole(document);
}

bool isRule(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(kRuleProperty);
}

}
