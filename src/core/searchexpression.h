#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The word search language: "+" (and), "-" (and not) and "×" (or) split the text into terms;
// every other character, spaces included, belongs to a term. Terms are kept as typed (never
// trimmed) and may be empty. There are no parentheses, quotes or escapes.
class SearchExpression
{
public:
    enum Joiner { And, AndNot, Or };

    struct Term
    {
        Joiner joiner = And;  // how the term joins the one before it; unused for the first term
        QString text;
    };

    // Folds the letters (Alef Maksura, Keheh) of the whole text, then splits it.
    static SearchExpression parse(const QString &text);

    static bool isOperator(QChar c);
    static QChar operatorChar(Joiner joiner);

    // Never empty: n operators give n + 1 terms.
    const QVector<Term> &terms() const { return m_terms; }

    // The terms split at every "Or": SQL binds And and And Not tighter than Or, so the
    // expression finds a row when every term of some group holds for it.
    QVector<QVector<Term>> orGroups() const;

private:
    QVector<Term> m_terms;
};

// Which columns of Main the word condition reads, in the order of the column list.
enum class SearchColumns { Question = 0, Answer = 1, Both = 2, Keyword = 3 };

// Lines of SQL with "?" marks and the values to bind to them, in order.
struct SqlText
{
    QStringList lines;
    QVariantList values;
    QString text() const { return lines.join(QStringLiteral("\r\n")); }
};

// The word condition over Main for one column choice: each term as "(Q LIKE ?)" with
// "%" + term + "%" bound, so "%" and "_" typed by the user stay wildcards and a quote is just a
// character. Joiners stay SQL operators, so SQL precedence decides. Returns no lines for the
// keyword entry, which has no column to read.
SqlText searchCondition(const SearchExpression &expression, SearchColumns columns);

// "%" + term + "%": the LIKE pattern that finds the term anywhere in a text.
QString containsPattern(const QString &term);
