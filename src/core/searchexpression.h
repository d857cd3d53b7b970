#pragma once
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// How a term meets the texts. Tolerant: the search folding (foldForSearch) of the term is
// looked for in the folded texts. Exact: the term, with Alef Maksura and Keheh folded as the
// editor stores them, is looked for in the stored texts.
enum class Letters { Tolerant, Exact };

// The word search language: "+" (and), "-" or "ـ" (and not) and "×" or "*" (or) split the text
// into terms; every other character belongs to a term. The operators are found in the text as
// typed, and only then is each term folded and its blanks at both ends dropped (blanks inside a
// term stay). Terms may be empty. There are no parentheses, quotes or escapes.
class SearchExpression
{
public:
    enum Joiner { And, AndNot, Or };

    struct Term
    {
        Joiner joiner = And;  // how the term joins the one before it; unused for the first term
        QString text;
    };

    // Splits the text at the operators, then folds and trims each term as letters says.
    static SearchExpression parse(const QString &text, Letters letters = Letters::Tolerant);
    // A text of blanks alone, or nothing: no search at all.
    static bool isBlank(const QString &text) { return text.trimmed().isEmpty(); }

    static bool isOperator(QChar c);
    static QChar operatorChar(Joiner joiner);

    // Never empty: n operators give n + 1 terms.
    const QVector<Term> &terms() const { return m_terms; }

    // The terms split at every "Or": SQL binds And and And Not tighter than Or, so the
    // expression finds a row when every term of some group holds for it.
    QVector<QVector<Term>> orGroups() const;
    // The expression that finds a row when every term of some of these groups holds for it.
    static SearchExpression ofGroups(const QVector<QVector<Term>> &groups, Letters letters);

    Letters letters() const { return m_letters; }

private:
    QVector<Term> m_terms;
    Letters m_letters = Letters::Tolerant;
};

// The SQL operator of a joiner: "AND", "AND NOT" or "OR".
const char *joinerSql(SearchExpression::Joiner joiner);

// Which columns of Main the word condition reads, in the order of the column list.
enum class SearchColumns { Question = 0, Answer = 1, Both = 2, Keyword = 3 };

// Lines of SQL with "?" marks and the values to bind to them, in order.
struct SqlText
{
    QStringList lines;
    QVariantList values;
    // On a server, read through a cursor planned for its first rows, so that they come as they
    // are found: for a scan, whose plan would otherwise sort every hit before handing over the
    // first. A statement the trigram indexes answer keeps the plan for all its rows.
    bool firstRowsFirst = false;
    QString text() const { return lines.join(QStringLiteral("\r\n")); }
};

// The word condition over Main for one column choice: each term as "(Q LIKE ?)" (tolerant:
// "(qakb_fold(Q) LIKE ?)") with "%" + term + "%" bound, so "%" and "_" typed by the user stay wildcards and a quote is just a
// character. Joiners stay SQL operators, so SQL precedence decides. Returns no lines for the
// keyword entry, which has no column to read.
// foldOnce: tolerant terms as "(qakb_fold_like(?, Q))", the same truth from a function that folds
// a text once for all the terms of its row and finds plain terms faster than LIKE; exact terms
// as "(qakb_text_like(?, Q))", LIKE's truth found the same fast way.
SqlText searchCondition(const SearchExpression &expression, SearchColumns columns, bool foldOnce = false);

// "%" + term + "%": the LIKE pattern that finds the term anywhere in a text.
QString containsPattern(const QString &term);

// Where the terms that must hold (not those after "-") occur in a stored text, as [start, end)
// ranges of its UTF-16 units, in order and not overlapping. A match follows the condition: LIKE's
// "%" and "_" (one character), A-Z as a-z; tolerant, on the folded text, so a range covers the
// stored characters whose folded form matched, with the marks, ZWNJ and tatweel inside it and
// the marks that follow its last letter. Empty terms and empty matches mark nothing.
QVector<QPair<int, int>> matchRanges(const QString &stored, const SearchExpression &expression);
