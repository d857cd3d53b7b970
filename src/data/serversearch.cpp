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

// MainSearch's column for Main's column Q or A: tolerant, the folded text (QFolded, AFolded),
// exact, the lowered one (QLower, ALower).
QString searchColumn(const SearchExpression &expression, const QString &name)
{
    return name + (expression.letters() == Letters::Tolerant ? QStringLiteral("Folded") : QStringLiteral("Lower"));
}

// The plain scan's condition on one column, read through an operand no index has.
QString scanClause(const SearchExpression &expression, const QString &name, QVariantList &values)
{
    return columnCondition(expression, QStringLiteral("(%1 || '')").arg(searchColumn(expression, name)), values);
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
    const QString inScope = scope ? QStringLiteral(" AND P IN (%1)").arg(branchListText(*scope)) : QString();
    if (indexed) {
        // One select for each Or group in each column, whose condition is the group's terms
        // alone: the index finds the rows of the terms that must hold and each candidate is
        // read for its own group only. One condition over everything would be checked whole
        // on every candidate of every group, and again after the index's own check.
        QStringList names;
        if (columns != SearchColumns::Answer)
            names << searchColumn(expression, QStringLiteral("Q"));
        if (columns != SearchColumns::Question)
            names << searchColumn(expression, QStringLiteral("A"));
        const QVector<QVector<SearchExpression::Term>> groups = expression.orGroups();
        for (const QString &column : names) {
            for (const QVector<SearchExpression::Term> &group : groups) {
                QStringList terms;
                for (int i = 0; i < group.size(); ++i) {
                    const bool negative = i > 0 && group[i].joiner == SearchExpression::AndNot;
                    terms << QStringLiteral("%1(%2 LIKE qakb_like(?))")
                                 .arg(negative ? QStringLiteral("NOT ") : QString(), column);
                    sql.values << containsPattern(group[i].text);
                }
                if (!sql.lines.isEmpty())
                    sql.lines << QStringLiteral("UNION");
                sql.lines << QStringLiteral("SELECT ID FROM MainSearch WHERE ") + terms.join(QStringLiteral(" AND "))
                        + inScope;
            }
        }
        sql.lines << QStringLiteral("ORDER BY ID");
        return sql;
    }
    sql.lines << QStringLiteral("SELECT ID FROM MainSearch");
    QString where;
    switch (columns) {
    case SearchColumns::Question: where = scanClause(expression, QStringLiteral("Q"), sql.values); break;
    case SearchColumns::Answer: where = scanClause(expression, QStringLiteral("A"), sql.values); break;
    default:
        where = QLatin1Char('(') + scanClause(expression, QStringLiteral("Q"), sql.values) + QStringLiteral(" OR ")
            + scanClause(expression, QStringLiteral("A"), sql.values) + QLatin1Char(')');
        break;
    }
    sql.lines << QStringLiteral("WHERE ") + where + inScope;
    sql.lines << QStringLiteral("ORDER BY ID");
    // Read in key order as the rows are found, not sorted once the whole table is read.
    sql.firstRowsFirst = true;
    return sql;
}

QString titleStatement()
{
    // SQLite gives the hits in key order; here the order is asked for.
    return QStringLiteral(
        "SELECT SubID FROM Subject\r\nWHERE qakb_lower(qakb_fold(Title)) LIKE qakb_like(?)\r\nORDER BY SubID");
}

}
