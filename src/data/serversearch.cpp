#include "data/serversearch.h"
#include "data/branchscope.h"
#include "core/textfolding.h"

namespace ServerSearch {

namespace {
QString folded(const QString &column)
{
    return QStringLiteral("qakb_lower(qakb_fold(%1))").arg(column);
}

// The terms joined as SQLite's condition joins them, so that SQL's precedence decides alike.
// indexed false: an operand no index has (the same value), for the plain scan.
QString columnCondition(const SearchExpression &expression, const QString &columnName, bool indexed, QVariantList &values)
{
    const QString column = indexed ? columnName : QStringLiteral("(%1 || '')").arg(columnName);
    const QString operand = expression.letters() == Letters::Tolerant ? folded(column)
                                                                        : QStringLiteral("qakb_lower(%1)").arg(column);
    QString sql;
    const QVector<SearchExpression::Term> &terms = expression.terms();
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0)
            sql += QLatin1Char(' ') + QLatin1String(joinerSql(terms[i].joiner)) + QLatin1Char(' ');
        sql += QStringLiteral("(%1 LIKE qakb_like(?))").arg(operand);
        values << containsPattern(terms[i].text);
    }
    return QLatin1Char('(') + sql + QLatin1Char(')');
}

// Rows that can hold an exact match: every Or group's terms that must hold, on the folded index.
QString narrowing(const SearchExpression &expression, const QString &column, QVariantList &values)
{
    QStringList groups;
    for (const QVector<SearchExpression::Term> &group : expression.orGroups()) {
        QStringList must;
        for (int i = 0; i < group.size(); ++i) {
            if (i > 0 && group[i].joiner == SearchExpression::AndNot)
                continue;
            must << QStringLiteral("%1 LIKE qakb_like(?)").arg(folded(column));
            values << narrowingPattern(group[i].text);
        }
        groups << QLatin1Char('(') + must.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return QLatin1Char('(') + groups.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString columnClause(const SearchExpression &expression, const QString &column, bool indexed, QVariantList &values)
{
    if (expression.letters() == Letters::Tolerant || !indexed)
        return columnCondition(expression, column, indexed, values);
    const QString narrow = narrowing(expression, column, values);
    return QLatin1Char('(') + narrow + QStringLiteral(" AND ") + columnCondition(expression, column, true, values) + QLatin1Char(')');
}
}

QString narrowingPattern(const QString &term)
{
    // Folding maps or drops each character alone, so the folded text holds the folded run.
    QString pattern = QStringLiteral("%");
    QString run;
    for (int i = 0; i <= term.size(); ++i) {
        if (i == term.size() || term[i] == QLatin1Char('%') || term[i] == QLatin1Char('_')) {
            const QString f = foldForSearch(run);
            if (!f.isEmpty())
                pattern += f + QLatin1Char('%');
            run.clear();
        } else {
            run.append(term[i]);
        }
    }
    return pattern;
}

SqlText wordStatement(const SearchExpression &expression, SearchColumns columns,
                      const std::optional<QVector<qint64>> &scope, bool indexed)
{
    SqlText sql;
    if (columns == SearchColumns::Keyword || (scope && scope->isEmpty())) {
        sql.lines << QStringLiteral("SELECT ID FROM Main WHERE 1 = 0");
        return sql;
    }
    sql.lines << QStringLiteral("SELECT ID FROM Main");
    QString where;
    switch (columns) {
    case SearchColumns::Question:
        where = columnClause(expression, QStringLiteral("Q"), indexed, sql.values);
        break;
    case SearchColumns::Answer:
        where = columnClause(expression, QStringLiteral("A"), indexed, sql.values);
        break;
    default:
        where = QLatin1Char('(') + columnClause(expression, QStringLiteral("Q"), indexed, sql.values) + QStringLiteral(" OR ")
            + columnClause(expression, QStringLiteral("A"), indexed, sql.values) + QLatin1Char(')');
        break;
    }
    sql.lines << QStringLiteral("WHERE ") + where;
    if (scope)
        sql.lines << QStringLiteral("AND P IN (%1)").arg(branchListText(*scope));
    sql.lines << QStringLiteral("ORDER BY ID");
    return sql;
}

QString titleStatement()
{
    // SQLite gives the hits in key order; here the order is asked for.
    return QStringLiteral("SELECT SubID FROM Subject\r\nWHERE qakb_lower(qakb_fold(Title)) LIKE qakb_like(?)\r\nORDER BY SubID");
}

}
