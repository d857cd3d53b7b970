#include "data/wordsearch.h"
#include "data/branchscope.h"
#include "data/serversearch.h"
#include "store/database.h"
#include "core/errors.h"
#include "store/query.h"
#include "store/storeerror.h"
#include "core/textfolding.h"
#include "data/uDM.h"

#include <QSqlQuery>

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
    case QChar::Letter_Titlecase: return false;
    default: return c.toLower() == c && c.toUpper() == c && c.toCaseFolded() == c;
    }
}

QString quotedToken(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// The characters of a text, a surrogate pair as one: the index cuts trigrams by code points.
QStringList codePoints(const QString &text)
{
    QStringList points;
    for (int i = 0; i < text.size(); ++i) {
        const int width = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        points << text.mid(i, width);
        i += width - 1;
    }
    return points;
}

// The trigrams of a run of literal characters, all of them for a short run and an even
// spread (first and last included) for a long one: any of them narrows the candidates.
QStringList runTrigrams(const QString &text)
{
    constexpr int kMaxTrigrams = 12;
    // The index holds the folded texts: a run matched exactly is found by its folded form.
    const QStringList run = codePoints(foldForSearch(text));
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
        tokens << quotedToken(run.mid(at, 3).join(QString()));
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

// A folded term of three characters without letter case is one token of the index: the
// folded texts that hold it are exactly those the index finds for it.
bool exactTerm(const QString &term)
{
    const QStringList points = codePoints(term);
    if (points.size() != 3)
        return false;
    for (const QString &p : points)
        if (p.size() != 1 || p[0] == QLatin1Char('%') || p[0] == QLatin1Char('_') || !caseless(p[0]))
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

namespace {
// The full-text query for one Or group: the trigram tokens of the terms that must hold, or, for
// a group of three-character caseless terms searched tolerantly, the terms themselves, which
// then find exactly the group's rows (*exact). Empty when no term of the group can narrow it.
QString groupQuery(const QVector<SearchExpression::Term> &group, Letters letters, bool *exact)
{
    // An exact search is checked with its own condition: the index only narrows it.
    bool allExact = letters == Letters::Tolerant;
    for (const SearchExpression::Term &t : group)
        allExact = allExact && exactTerm(t.text);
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
    *exact = allExact;
    if (must.isEmpty())
        return QString();
    QString g = QLatin1Char('(') + must.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    for (const QString &n : mustNot)
        g += QStringLiteral(" NOT ") + n;
    return QLatin1Char('(') + g + QLatin1Char(')');
}

// The keys of the rows whose column (QText or AText) the full-text query finds. Within a scope
// every column's candidates are gathered first and kept to the scope's questions in one step: the
// scope's keys (read from the branch index alone) are then put in order once a statement, not
// once a column. The unary plus keeps the key list from becoming one full-text lookup a key.
class Candidates
{
public:
    Candidates(const std::optional<QVector<qint64>> &scope, bool byLookup) : m_scope(scope), m_byLookup(byLookup) {}

    // Adds to sql the statement of a column's candidates.
    void add(SqlText &sql, const QString &table, const QString &match)
    {
        if (!m_scope) {
            sql.lines << QStringLiteral("SELECT rowid AS ID FROM %1 WHERE %1 MATCH ?").arg(table);
            sql.values << match;
            return;
        }
        const int part = int(m_sources.size()) + 1;
        m_sources << QStringLiteral("SELECT rowid, %2 FROM %1 WHERE %1 MATCH ?").arg(table).arg(part);
        m_values << match;
        sql.lines << QStringLiteral("SELECT ID FROM found WHERE part = %1").arg(part);
    }
    // Puts the gathering of the candidates before the statement.
    void finish(SqlText &sql) const
    {
        if (!m_scope || m_sources.isEmpty())
            return;
        sql.lines.prepend(
            (m_byLookup ? QStringLiteral("found(ID, part) AS MATERIALIZED (SELECT c.ID, c.part FROM candidate c "
                                         "CROSS JOIN Main m ON m.ID = c.ID WHERE m.P IN (%1))")
                        : QStringLiteral("found(ID, part) AS MATERIALIZED (SELECT ID, part FROM candidate "
                                         "WHERE +ID IN (SELECT ID FROM Main WHERE P IN (%1)))"))
                .arg(branchListText(*m_scope)));
        sql.lines.prepend(QStringLiteral("WITH candidate(ID, part) AS MATERIALIZED (%1),")
                              .arg(m_sources.join(QStringLiteral(" UNION ALL "))));
        sql.values = m_values + sql.values;
    }

private:
    const std::optional<QVector<qint64>> &m_scope;
    const bool m_byLookup;
    QStringList m_sources;
    QVariantList m_values;
};
}

QString WordSearch::indexQuery(const SearchExpression &expression, bool *exact)
{
    bool allExact = true;
    QStringList groups;
    for (const QVector<SearchExpression::Term> &group : expression.orGroups()) {
        bool groupExact = false;
        const QString g = groupQuery(group, expression.letters(), &groupExact);
        if (g.isEmpty()) {
            if (exact)
                *exact = false;
            return QString();
        }
        allExact = allExact && groupExact;
        groups << g;
    }
    if (exact)
        *exact = allExact;
    return groups.join(QStringLiteral(" OR "));
}

namespace {
int g_scopeLookupLimit = 5000;

// The columns a word search reads, each with its word index table.
struct IndexedColumn
{
    SearchColumns column;
    QString name;
    QString table;
};

QVector<IndexedColumn> indexedColumns(SearchColumns columns)
{
    QVector<IndexedColumn> list;
    if (columns == SearchColumns::Keyword)
        return list;
    if (columns != SearchColumns::Answer)
        list.append({SearchColumns::Question, QStringLiteral("Q"), QStringLiteral("QText")});
    if (columns != SearchColumns::Question)
        list.append({SearchColumns::Answer, QStringLiteral("A"), QStringLiteral("AText")});
    return list;
}

// Whether the index offers at most limit candidates for the expression in the columns, read no
// further than that.
bool fewCandidates(Database &db, const SearchExpression &expression, SearchColumns columns, int limit)
{
    const QString match = WordSearch::indexQuery(expression, nullptr);
    if (match.isEmpty())
        return false;
    qint64 count = 0;
    try {
        for (const IndexedColumn &part : indexedColumns(columns)) {
            const QString &table = part.table;
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT %2)").arg(table).arg(limit + 1),
                {match});
            count += q.next() ? q.value(0).toLongLong() : qint64(limit) + 1;
        }
    } catch (const StoreError &) {
        // The search itself will say what is wrong; the count only chooses its form.
        return false;
    }
    return count <= limit;
}
}

int WordSearch::scopeLookupLimit()
{
    return g_scopeLookupLimit;
}

void WordSearch::setScopeLookupLimit(int candidates)
{
    g_scopeLookupLimit = candidates;
}

SqlText WordSearch::statement(const SearchExpression &expression, SearchColumns columns,
                              const std::optional<QVector<qint64>> &scope, Plan plan, bool scopeByLookup)
{
    if (columns == SearchColumns::Keyword || (scope && scope->isEmpty()))
        return noHits();
    // The Or groups the index answers alone, and those whose candidates are checked.
    QVector<QVector<SearchExpression::Term>> checkedGroups;
    QStringList exactQueries, checkedQueries;
    bool indexed = plan == Plan::Indexed;
    for (const QVector<SearchExpression::Term> &group : expression.orGroups()) {
        if (!indexed)
            break;
        bool exact = false;
        const QString g = groupQuery(group, expression.letters(), &exact);
        indexed = !g.isEmpty();
        if (exact) {
            exactQueries << g;
        } else {
            checkedQueries << g;
            checkedGroups << group;
        }
    }
    SqlText sql;
    if (!indexed) {
        // The plain scan: the condition over every row.
        const SqlText condition = searchCondition(expression, columns);
        sql.lines << QStringLiteral("SELECT ID FROM Main") << QStringLiteral("WHERE") << condition.lines;
        sql.values << condition.values;
        if (scope)
            sql.lines << QStringLiteral("AND (P IN (%1))").arg(branchListText(*scope));
        sql.lines << QStringLiteral("ORDER BY ID");
        return sql;
    }
    // A row is a hit when some group holds for it in some column: each column's candidates
    // are checked on that column only, so a long answer is read only where the index found the
    // group's trigrams in it.
    const QVector<IndexedColumn> parts = indexedColumns(columns);
    Candidates candidates(scope, scopeByLookup);
    if (!checkedGroups.isEmpty()) {
        const SearchExpression checked = SearchExpression::ofGroups(checkedGroups, expression.letters());
        for (const auto &part : parts) {
            if (!sql.lines.isEmpty())
                sql.lines << QStringLiteral("UNION");
            sql.lines << QStringLiteral("SELECT ID FROM Main WHERE ID IN (");
            candidates.add(sql, part.table, checkedQueries.join(QStringLiteral(" OR ")));
            sql.lines << QStringLiteral(") AND");
            // The candidates are checked by a function that folds each text once.
            const SqlText condition = searchCondition(checked, part.column, true);
            sql.lines << condition.lines;
            sql.values << condition.values;
        }
    }
    for (const auto &part : parts) {
        if (exactQueries.isEmpty())
            break;
        if (!sql.lines.isEmpty())
            sql.lines << QStringLiteral("UNION");
        candidates.add(sql, part.table, exactQueries.join(QStringLiteral(" OR ")));
    }
    sql.lines << QStringLiteral("ORDER BY ID");
    candidates.finish(sql);
    return sql;
}

QVector<WordSearch::CheckedPart> WordSearch::checkedParts(const SearchExpression &expression, SearchColumns columns)
{
    QVector<CheckedPart> parts;
    if (columns == SearchColumns::Keyword)
        return parts;
    QStringList checked;
    for (const QVector<SearchExpression::Term> &group : expression.orGroups()) {
        bool exact = false;
        const QString g = groupQuery(group, expression.letters(), &exact);
        if (g.isEmpty())
            return parts;
        if (!exact)
            checked << g;
    }
    if (checked.isEmpty())
        return parts;
    const QString match = checked.join(QStringLiteral(" OR "));
    for (const IndexedColumn &part : indexedColumns(columns))
        parts.append({part.name, part.table, match});
    return parts;
}

bool WordSearch::hasFoldedIndex(Database &db)
{
    return db.schemaVersion() >= Database::SchemaVersion;
}

std::optional<SqlText> WordSearch::prepare(Database &db, const QString &text, int column,
                                           std::optional<qint64> scopeBranch, QString *par, Plan plan, Letters letters)
{
    if (SearchExpression::isBlank(text))
        return std::nullopt;
    if (column < 0 || column > int(SearchColumns::Keyword))
        throw AppError(QStringLiteral("Unknown search column %1").arg(column));
    std::optional<QVector<qint64>> scope;
    if (scopeBranch) {
        scope = branchWithDescendants(db, *scopeBranch);
        if (par)
            *par = branchListText(*scope);
    }
    if (db.isServer()) {
        // The server's trigram indexes need what SQLite's need: a run of three characters in
        // every Or group. Without one the index would be read whole, slower than the scan.
        const SearchExpression expression = SearchExpression::parse(text, letters);
        bool exact = false;
        const bool indexed = plan == Plan::Indexed && !indexQuery(expression, &exact).isEmpty();
        return ServerSearch::wordStatement(expression, SearchColumns(column), scope, indexed);
    }
    // A knowledge base opened read-only before it was upgraded has an exact index or none.
    if (plan == Plan::Indexed && !hasFoldedIndex(db))
        plan = Plan::Scan;
    const SearchExpression expression = SearchExpression::parse(text, letters);
    const bool byLookup = scope && !scope->isEmpty() && plan == Plan::Indexed
        && SearchColumns(column) != SearchColumns::Keyword
        && fewCandidates(db, expression, SearchColumns(column), g_scopeLookupLimit);
    return statement(expression, SearchColumns(column), scope, plan, byLookup);
}

// The search's statement set on QrySearch, ready to be opened.
static void setStatement(Query &query, const SqlText &sql)
{
    query.close();
    query.setKeyedTable(QStringLiteral("Main"), QStringLiteral("ID"));
    query.clearSql();
    for (const QString &line : sql.lines)
        query.addLine(line);
    query.setBindValues(sql.values);
}

void WordSearch::showKeys(Query &query, const SqlText &sql, const QVector<qint64> &keys)
{
    setStatement(query, sql);
    query.openKeys(keys);
}

int WordSearch::run(Query &query, Database &db, const QString &text, int column, std::optional<qint64> scopeBranch,
                    QString *par, Plan plan, Letters letters)
{
    const std::optional<SqlText> prepared = prepare(db, text, column, scopeBranch, par, plan, letters);
    if (!prepared)
        return -1;
    setStatement(query, *prepared);
    query.open();
    return query.recordCount();
}

int WordSearch::run(TDM &dm, const QString &text, int column, std::optional<qint64> scopeBranch, QString *par,
                    Plan plan, Letters letters)
{
    return run(dm.searchHits(), dm.database(), text, column, scopeBranch, par, plan, letters);
}

QString WordSearch::refusalMessage(const QString &engineText)
{
    for (const char *sign :
         {"pattern too complex", "expression tree is too large", "too many terms", "parser stack overflow",
          "string or blob too big", "too many SQL variables", "LIKE or GLOB pattern too complex"})
        if (engineText.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return QStringLiteral(
                "عبارت جستجو برای جستجو بیش از اندازه بلند یا پیچیده است. "
                "لطفاً عبارت کوتاه‌تر یا با عملگرهای کمتری بنویسید.");
    return QString();
}
