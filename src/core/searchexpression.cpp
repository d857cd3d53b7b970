/*
 * Turns a typed word search into terms, then into an SQL condition that finds rows and into ranges
 * that mark the hits in a stored text. parse cuts and folds the terms, and the letters mode it
 * records later selects both the SQL test and the text matchRanges looks in. searchCondition adds
 * one bound pattern for each question mark, in the same order. matchRanges imitates LIKE with
 * regular expressions, so a change to how one of them matches needs the same change in the other.
 */
#include "core/searchexpression.h"
#include "core/letterfolding.h"
#include "core/textfolding.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

const char *joinerSql(SearchExpression::Joiner joiner)
{
    switch (joiner) {
    case SearchExpression::And: return "AND";
    case SearchExpression::AndNot: return "AND NOT";
    case SearchExpression::Or: return "OR";
    }
    return "AND";
}

namespace {
std::optional<SearchExpression::Joiner> joinerOf(QChar c)
{
    switch (c.unicode()) {
    case u'+': return SearchExpression::And;
    case u'-':
    // Tatweel has to be recognised here, on the text as typed, because tolerant folding removes
    // it.
    case 0x0640: return SearchExpression::AndNot;
    case 0x00D7:
    case u'*': return SearchExpression::Or;
    default: return std::nullopt;
    }
}

// One column's group of lines: a term a line, a joiner a line, the way the condition reads.
void addColumnGroup(SqlText &sql, const SearchExpression &expression, const QString &column, const QString &open,
                    const QString &close, bool foldOnce)
{
    const QVector<SearchExpression::Term> &terms = expression.terms();
    const bool tolerant = expression.letters() == Letters::Tolerant;
    // Each form holds exactly one question mark, so a single value per term is enough whichever is
    // chosen. The function forms take the pattern first and the column second.
    const QString test = tolerant && foldOnce ? QStringLiteral("(qakb_fold_like(?, %1))").arg(column)
        : tolerant                            ? QStringLiteral("(qakb_fold(%1) LIKE ?)").arg(column)
        : foldOnce                            ? QStringLiteral("(qakb_text_like(?, %1))").arg(column)
                                              : QStringLiteral("(%1 LIKE ?)").arg(column);
    for (int i = 0; i < terms.size(); ++i) {
        if (i > 0)
            sql.lines << QLatin1String(joinerSql(terms[i].joiner));
        QString line = test;
        // The group's parentheses sit on its first and last term. Two terms on Q joined by And
        // give "((Q LIKE ?)", "AND", "(Q LIKE ?))"; a single term gets both on its one line.
        if (i == 0)
            line.prepend(open);
        if (i == terms.size() - 1)
            line.append(close);
        sql.lines << line;
        sql.values << containsPattern(terms[i].text);
    }
}

// A-Z as a-z, unit for unit, the only case LIKE ignores.
QString asciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return text;
}

// The LIKE pattern of a term as a regular expression: "%" any run (shortest), "_" one character.
QRegularExpression termPattern(const QString &term)
{
    // Literal characters are gathered and escaped as a run, so only the two wildcards have a
    // special meaning: "a.b_c" becomes "a\.b.c". As "%" is matched lazily, "a%b" in "axbxb" covers
    // just "axb".
    QString re;
    QString literal;
    auto flush = [&] {
        re += QRegularExpression::escape(literal);
        literal.clear();
    };
    for (const QChar c : term) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            flush();
            re += c == QLatin1Char('%') ? QStringLiteral(".*?") : QStringLiteral(".");
        } else {
            literal += c;
        }
    }
    flush();
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
}

bool removedMark(QChar c)
{
    // The category test leaves out tatweel and ZWNJ, which also fold to nothing but are not marks
    // on the letter before them.
    return foldUnit(c.unicode()) == 0 && c.category() == QChar::Mark_NonSpacing;
}
}

bool SearchExpression::isOperator(QChar c)
{
    return joinerOf(c).has_value();
}

QChar SearchExpression::operatorChar(Joiner joiner)
{
    switch (joiner) {
    case And: return QLatin1Char('+');
    case AndNot: return QLatin1Char('-');
    case Or: return QChar(0x00D7);
    }
    return QLatin1Char('+');
}

SearchExpression SearchExpression::parse(const QString &text, Letters letters)
{
    SearchExpression e;
    e.m_letters = letters;
    Term current;
    // Closes the current term and starts a fresh one. Since every operator calls it once and the
    // end of the text once more, "a++b" gives three terms, the middle one empty, and an empty text
    // gives one empty term.
    auto finish = [&] {
        // Blanks at the ends are how people type around an operator ("a + b"), never part of
        // the term; folding may bare more of them (a ZWNJ before a blank).
        current.text =
            (letters == Letters::Tolerant ? foldForSearch(current.text) : foldPersianLetters(current.text)).trimmed();
        e.m_terms << current;
        current = Term();
    };
    for (const QChar c : text) {
        if (const auto joiner = joinerOf(c)) {
            finish();
            // Set after finish, because the operator belongs to the term that follows it: in "a-b"
            // the AndNot is stored with "b".
            current.joiner = *joiner;
        } else {
            current.text.append(c);
        }
    }
    finish();
    return e;
}

QVector<QVector<SearchExpression::Term>> SearchExpression::orGroups() const
{
    // Starts with one group so that the first term has somewhere to go, whatever its joiner.
    // "a+b×c" gives {a, b} and {c}.
    QVector<QVector<Term>> groups(1);
    for (int i = 0; i < m_terms.size(); ++i) {
        if (i > 0 && m_terms[i].joiner == Or)
            groups.append(QVector<Term>());
        groups.last() << m_terms[i];
    }
    return groups;
}

SearchExpression SearchExpression::ofGroups(const QVector<QVector<Term>> &groups, Letters letters)
{
    SearchExpression e;
    e.m_letters = letters;
    // The reverse of orGroups: the first term of each group gets Or, whatever it carried, and the
    // others keep their joiners. {a, b} and {c} become a, And b, Or c. Empty groups add nothing.
    for (const QVector<Term> &group : groups) {
        for (int i = 0; i < group.size(); ++i) {
            e.m_terms << group[i];
            if (i == 0)
                e.m_terms.last().joiner = Or;
        }
    }
    // Keeps the rule that terms() is never empty, even when no group holds a term.
    if (e.m_terms.isEmpty())
        e.m_terms << Term();
    return e;
}

QString containsPattern(const QString &term)
{
    return QLatin1Char('%') + term + QLatin1Char('%');
}

SqlText searchCondition(const SearchExpression &expression, SearchColumns columns, bool foldOnce)
{
    SqlText sql;
    switch (columns) {
    case SearchColumns::Question:
        addColumnGroup(sql, expression, QStringLiteral("Q"), QStringLiteral("("), QStringLiteral(")"), foldOnce);
        break;
    case SearchColumns::Answer:
        addColumnGroup(sql, expression, QStringLiteral("A"), QStringLiteral("("), QStringLiteral(")"), foldOnce);
        break;
    case SearchColumns::Both:
        // Both groups in one further pair of parentheses, so a scope after them limits either.
        addColumnGroup(sql, expression, QStringLiteral("Q"), QStringLiteral("(("), QStringLiteral(")"), foldOnce);
        // The second call adds the same patterns again, so the values run through all terms for Q
        // and then all for A, as the question marks do.
        sql.lines << QStringLiteral("OR");
        addColumnGroup(sql, expression, QStringLiteral("A"), QStringLiteral("("), QStringLiteral("))"), foldOnce);
        break;
    case SearchColumns::Keyword: break;
    }
    return sql;
}

QVector<QPair<int, int>> matchRanges(const QString &stored, const SearchExpression &expression)
{
    const bool tolerant = expression.letters() == Letters::Tolerant;
    FoldedText folded;
    if (tolerant) {
        folded = foldWithPositions(stored);
    } else {
        folded.text = stored;
        folded.source.resize(stored.size());
        // Exact letters are not folded, so each unit maps to itself and the code below can treat
        // both modes alike.
        for (int i = 0; i < stored.size(); ++i)
            folded.source[i] = i;
    }
    // Lowering keeps the length, so offsets in the haystack still index folded.source.
    const QString haystack = asciiLower(folded.text);
    QVector<QPair<int, int>> ranges;
    const QVector<SearchExpression::Term> &terms = expression.terms();
    for (int t = 0; t < terms.size(); ++t) {
        // The first term's joiner has no meaning, so it is marked even if it says AndNot.
        if (terms[t].text.isEmpty() || (t > 0 && terms[t].joiner == SearchExpression::AndNot))
            continue;
        const QRegularExpression re = termPattern(asciiLower(terms[t].text));
        for (auto it = re.globalMatch(haystack); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // A term such as "%" matches an empty run, which has no last unit to map back.
            if (m.capturedLength() == 0)
                continue;
            const int start = folded.source[m.capturedStart()];
            // Maps the last matched unit and adds one, rather than mapping the unit after the
            // match, which may not exist and would draw in removed characters lying between, such
            // as a ZWNJ.
            int end = folded.source[m.capturedEnd() - 1] + 1;
            while (tolerant && end < stored.size() && removedMark(stored[end]))
                ++end;
            ranges.append({start, end});
        }
    }
    // Merging compares each range only with the last one kept, so they must be in order of start.
    // Touching ranges join too: [0, 3) and [3, 5) become [0, 5).
    std::sort(ranges.begin(), ranges.end());
    QVector<QPair<int, int>> merged;
    for (const auto &r : ranges) {
        if (!merged.isEmpty() && r.first <= merged.last().second)
            merged.last().second = qMax(merged.last().second, r.second);
        else
            merged.append(r);
    }
    return merged;
}
