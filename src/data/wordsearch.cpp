#include "wordsearch.h"
#include "branchscope.h"
#include "database.h"
#include "errors.h"
#include "query.h"
#include "uDM.h"

namespace {
SqlText noHits()
{
    SqlText sql;
    sql.lines << QStringLiteral("SELECT ID FROM Main WHERE 0");
    return sql;
}
}

SqlText WordSearch::statement(const SearchExpression &expression, SearchColumns columns,
                              const std::optional<QVector<qint64>> &scope)
{
    if (columns == SearchColumns::Keyword || (scope && scope->isEmpty()))
        return noHits();
    const SqlText condition = searchCondition(expression, columns);
    SqlText sql;
    sql.lines << QStringLiteral("SELECT ID FROM Main") << QStringLiteral("WHERE");
    sql.lines << condition.lines;
    sql.values << condition.values;
    if (scope)
        sql.lines << QStringLiteral("AND (P IN (%1))").arg(branchListText(*scope));
    sql.lines << QStringLiteral("ORDER BY ID");
    return sql;
}

int WordSearch::run(Query &query, Database &db, const QString &text, int column,
                    std::optional<qint64> scopeBranch, QString *par)
{
    if (text.isEmpty())
        return -1;
    if (column < 0 || column > int(SearchColumns::Keyword))
        throw AppError(QStringLiteral("Unknown search column %1").arg(column));
    std::optional<QVector<qint64>> scope;
    if (scopeBranch) {
        scope = branchWithDescendants(db, *scopeBranch);
        if (par)
            *par = branchListText(*scope);
    }
    const SqlText sql = statement(SearchExpression::parse(text), SearchColumns(column), scope);
    query.close();
    query.setKeyedTable(QStringLiteral("Main"), QStringLiteral("ID"));
    query.clearSql();
    for (const QString &line : sql.lines)
        query.addLine(line);
    query.setBindValues(sql.values);
    query.open();
    return query.recordCount();
}

int WordSearch::run(TDM &dm, const QString &text, int column, std::optional<qint64> scopeBranch, QString *par)
{
    return run(*dm.QrySearch, *dm.Database, text, column, scopeBranch, par);
}
