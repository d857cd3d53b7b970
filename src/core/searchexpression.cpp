#include "searchexpression.h"
#include "letterfolding.h"

namespace {
constexpr char16_t kAnd = u'+';
constexpr char16_t kAndNot = u'-';
constexpr char16_t kOr = u'\u00D7';

const char *joinerSql(SearchExpression::Joiner joiner)
{
    switch (joiner) {
    case SearchExpression::And: return "AND";
    case SearchExpression::AndNot: return "AND NOT";
    case SearchExpression::Or: return "OR";
    }
    return "AND";
}

// One column's group of lines: a term a line, a joiner a line, the way the condition reads.
void addColumnGroup(SqlText &sql, const SearchExpression &expression, const QString &column,
                    const QString &open, const QString &close)
{
    const QVector<SearchExpression::Term> &terms = expression.terms();
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0)
            sql.lines << QLatin1String(joinerSql(terms[i].joiner));
        QString line = QStringLiteral("(%1 LIKE ?)").arg(column);
        if (i == 0)
            line.prepend(open);
        if (i == terms.size() - 1)
            line.append(close);
        sql.lines << line;
        sql.values << containsPattern(terms[i].text);
    }
}
}

bool SearchExpression::isOperator(QChar c)
{
    return c == QChar(kAnd) || c == QChar(kAndNot) || c == QChar(kOr);
}

QChar SearchExpression::operatorChar(Joiner joiner)
{
    switch (joiner) {
    case And: return QChar(kAnd);
    case AndNot: return QChar(kAndNot);
    case Or: return QChar(kOr);
    }
    return QChar(kAnd);
}

SearchExpression SearchExpression::parse(const QString &text)
{
    SearchExpression e;
    const QString folded = foldPersianLetters(text);
    Term current;
    for (const QChar c : folded) {
        if (!isOperator(c)) {
            current.text.append(c);
            continue;
        }
        e.m_terms << current;
        current = Term();
        current.joiner = c == QChar(kAnd) ? And : c == QChar(kAndNot) ? AndNot : Or;
    }
    e.m_terms << current;
    return e;
}

QVector<QVector<SearchExpression::Term>> SearchExpression::orGroups() const
{
    QVector<QVector<Term>> groups(1);
    for (int i = 0; i < m_terms.size(); ++i) {
        if (i > 0 && m_terms[i].joiner == Or)
            groups.append(QVector<Term>());
        groups.last() << m_terms[i];
    }
    return groups;
}

QString containsPattern(const QString &term)
{
    return QLatin1Char('%') + term + QLatin1Char('%');
}

SqlText searchCondition(const SearchExpression &expression, SearchColumns columns)
{
    SqlText sql;
    switch (columns) {
    case SearchColumns::Question:
        addColumnGroup(sql, expression, QStringLiteral("Q"), QStringLiteral("("), QStringLiteral(")"));
        break;
    case SearchColumns::Answer:
        addColumnGroup(sql, expression, QStringLiteral("A"), QStringLiteral("("), QStringLiteral(")"));
        break;
    case SearchColumns::Both:
        // Both groups in one further pair of parentheses, so a scope after them limits either.
        addColumnGroup(sql, expression, QStringLiteral("Q"), QStringLiteral("(("), QStringLiteral(")"));
        sql.lines << QStringLiteral("OR");
        addColumnGroup(sql, expression, QStringLiteral("A"), QStringLiteral("("), QStringLiteral("))"));
        break;
    case SearchColumns::Keyword:
        break;
    }
    return sql;
}
