#include "data/serversearch.h"
#include "data/branchscope.h"

namespace ServerSearch {

namespace {
// The terms joined as SQLite's condition joins them, so that SQL's precedence decides alike.
QString columnCondition(const SearchExpression &expression, const QString &column, QVariantList &values)
{
    QString sql;
    const QVector<SearchExpression::Term> &terms = expression.terms();
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0)
            sql += QLatin1Char(' ') + QLatin1String(joinerSql(terms[i].joiner)) + QLatin1Char(' ');
        sql += QStringLiteral("(%1 LIKE qakb_like(?))").arg(column);
        values << containsPattern(terms[i].text);
    }
    return QLatin1Char('(') + sql + QLatin1Char(')');
}

// The condition on one of the columns Q and A of Main, over MainSearch: tolerant, on the
// folded texts (QFolded, AFolded), exact, on the lowered ones (QLower, ALower); each has its
// trigram index. The plain scan reads the same column through an operand no index has.
QString columnClause(const SearchExpression &expression, const QString &name, bool indexed, QVariantList &values)
{
    const QString column = name + (expression.letters() == Letters::Tolerant ? QStringLiteral("Folded") : QStringLiteral("Lower"));
    return columnCondition(expression, indexed ? column : QStringLiteral("(%1 || '')").arg(column), values);
}
}

SqlText wordStatement(const SearchExpression &expression, SearchColumns columns,
                      const std::optional<QVector<qint64>> &scope, bool indexed)
{
    SqlText sql;
    if (columns == SearchColumns::Keyword || (scope && scope->isEmpty())) {
        sql.lines << QStringLiteral("SELECT ID FROM Main WHERE 1 = 0");
        return sql;
    }
    sql.lines << QStringLiteral("SELECT ID FROM MainSearch");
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
