#include "wordsearch.h"
#include "branchscope.h"
#include "database.h"
#include "errors.h"
#include "query.h"
#include "uDM.h"

namespace {
// The index folds the case of every script; LIKE folds only A-Z. A character with no case at
// all (Persian letters, digits, punctuation, spaces) matches the same texts either way.
bool caseless(QChar c)
{
    if (c.isSurrogate())
        return false;
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
        return false;
    default:
        return c.toLower() == c && c.toUpper() == c && c.toCaseFolded() == c;
    }
}

QString quotedToken(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The trigrams of a run of literal characters, all of them for a short run and an even
// spread (first and last included) for a long one: any of them narrows the candidates.
QStringList runTrigrams(const QString &run)
{
    constexpr int kMaxTrigrams = 12;
    const int n = run.size() - 2;
    QStringList tokens;
    if (n <= 0)
        return tokens;
    const int take = qMin(n, kMaxTrigrams);
    int last = -1;
    for (int i = 0; i < take; ++i) {
        const int at = take == 1 ? 0 : int(qint64(i) * (n - 1) / (take - 1));
        if (at == last)
            continue;
        last = at;
        tokens << quotedToken(run.mid(at, 3));
    }
    return tokens;
}

// Trigram tokens every text that holds the term must contain: those of each run between
// the wildcards "%" and "_". Empty when no run has three characters.
QStringList termTokens(const QString &term)
{
    QStringList tokens;
    QString run;
    for (int i = 0; i <= term.size(); ++i) {
        if (i == term.size() || term[i] == QLatin1Char('%') || term[i] == QLatin1Char('_')) {
            tokens << runTrigrams(run);
            run.clear();
        } else {
            run.append(term[i]);
        }
    }
    tokens.removeDuplicates();
    return tokens;
}

bool exactTerm(const QString &term)
{
    if (term.size() != 3)
        return false;
    for (const QChar c : term)
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || !caseless(c))
            return false;
    return true;
}

SqlText noHits()
{
    SqlText sql;
    sql.lines << QStringLiteral("SELECT ID FROM Main WHERE 0");
    return sql;
}
}

QString WordSearch::indexQuery(const SearchExpression &expression, bool *exact)
{
    bool allExact = true;
    for (const SearchExpression::Term &t : expression.terms())
        allExact = allExact && exactTerm(t.text);
    QStringList groups;
    for (const QVector<SearchExpression::Term> &group : expression.orGroups()) {
        QStringList must;
        QStringList mustNot;
        for (int i = 0; i < group.size(); ++i) {
            const bool negative = i > 0 && group[i].joiner == SearchExpression::AndNot;
            if (allExact) {
                (negative ? mustNot : must) << quotedToken(group[i].text);
            } else if (!negative) {
                // A term that must hold narrows the group; one that must not cannot.
                must << termTokens(group[i].text);
            }
        }
        if (must.isEmpty()) {
            if (exact)
                *exact = false;
            return QString();
        }
        QString g = QLatin1Char('(') + must.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        for (const QString &n : mustNot)
            g += QStringLiteral(" NOT ") + n;
        groups << QLatin1Char('(') + g + QLatin1Char(')');
    }
    if (exact)
        *exact = allExact;
    return groups.join(QStringLiteral(" OR "));
}

SqlText WordSearch::statement(const SearchExpression &expression, SearchColumns columns,
                              const std::optional<QVector<qint64>> &scope, Plan plan)
{
    if (columns == SearchColumns::Keyword || (scope && scope->isEmpty()))
        return noHits();
    bool exact = false;
    const QString match = plan == Plan::Indexed ? indexQuery(expression, &exact) : QString();
    SqlText sql;
    sql.lines << QStringLiteral("SELECT ID FROM Main");
    if (match.isEmpty()) {
        sql.lines << QStringLiteral("WHERE");
    } else {
        sql.lines << QStringLiteral("WHERE ID IN (");
        if (columns != SearchColumns::Answer) {
            sql.lines << QStringLiteral("SELECT rowid FROM QText WHERE QText MATCH ?");
            sql.values << match;
        }
        if (columns == SearchColumns::Both)
            sql.lines << QStringLiteral("UNION");
        if (columns != SearchColumns::Question) {
            sql.lines << QStringLiteral("SELECT rowid FROM AText WHERE AText MATCH ?");
            sql.values << match;
        }
        sql.lines << QStringLiteral(")");
    }
    if (!match.isEmpty() && scope)
        sql.lines << QStringLiteral("AND (P IN (%1))").arg(branchListText(*scope));
    if (!exact) {
        const SqlText condition = searchCondition(expression, columns);
        if (!match.isEmpty())
            sql.lines << QStringLiteral("AND");
        sql.lines << condition.lines;
        sql.values << condition.values;
        if (match.isEmpty() && scope)
            sql.lines << QStringLiteral("AND (P IN (%1))").arg(branchListText(*scope));
    }
    sql.lines << QStringLiteral("ORDER BY ID");
    return sql;
}

int WordSearch::run(Query &query, Database &db, const QString &text, int column,
                    std::optional<qint64> scopeBranch, QString *par, Plan plan)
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
    const SqlText sql = statement(SearchExpression::parse(text), SearchColumns(column), scope, plan);
    query.close();
    query.setKeyedTable(QStringLiteral("Main"), QStringLiteral("ID"));
    query.clearSql();
    for (const QString &line : sql.lines)
        query.addLine(line);
    query.setBindValues(sql.values);
    query.open();
    return query.recordCount();
}

int WordSearch::run(TDM &dm, const QString &text, int column, std::optional<qint64> scopeBranch, QString *par,
                    Plan plan)
{
    return run(*dm.QrySearch, *dm.Database, text, column, scopeBranch, par, plan);
}
