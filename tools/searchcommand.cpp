/*
 * Searches a knowledge base from the command line and prints the hits as tab-separated text. The
 * arguments are read first, and a mistake in them ends the run before the database is opened. Then
 * every branch is loaded into a hash, the word search fills the data module's result query, and
 * each of its rows is printed with its subject path and, on request, a piece of the answer. Count
 * and hits go to io.out and refusals to io.err, so a script can read the output alone.
 */
#include "tools/searchcommand.h"
#include "core/appfolders.h"
#include "core/errors.h"
#include "core/subjectpath.h"
#include "data/uDM.h"
#include "data/wordsearch.h"

#include <QHash>

namespace {
const char *const kSearchUsage =
    "usage: qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--exact] [--context N]\n"
    "                         [--count] [--dir DIR]\n"
    "  prints the number of hits, then one line per hit: key, branch, subject path, list title,\n"
    "  separated by tabs. EXPR uses + (and), - or \u0640 (and not) and \u00D7 or * (or); put -- before\n"
    "  an EXPR that starts with --. Letters and marks are folded (\u064A finds \u06CC, \u0646\u064E\u0645\u0627\u0632 finds \u0646\u0645\u0627\u0632)\n"
    "  unless --exact is given. --context N: after each hit line, a tab and the first match in the\n"
    "  answer with N characters on each side, the match between \u00AB and \u00BB (empty: none).\n";

// The first match of the search in a text with up to context characters on each side.
QString snippet(const QString &text, const SearchExpression &expression, int context)
{
    // The ranges are offsets into text itself, with the end excluded, which is why the match is
    // end - start long.
    const auto ranges = matchRanges(text, expression);
    if (ranges.isEmpty())
        return QString();
    const auto [start, end] = ranges.first();
    // Counted in characters: a surrogate pair is one, and never cut.
    int from = start;
    // Stops at 0, so a match near the start gets fewer characters; from >= 2 keeps the look at
    // from - 2 inside the text.
    for (int n = 0; n < context && from > 0; ++n)
        from -= from >= 2 && text[from - 1].isLowSurrogate() && text[from - 2].isHighSurrogate() ? 2 : 1;
    int to = end;
    // A high surrogate that is the last unit of the text counts as one character, because to + 1
    // is compared with the size before it is read.
    for (int n = 0; n < context && to < text.size(); ++n)
        to += to + 1 < text.size() && text[to].isHighSurrogate() && text[to + 1].isLowSurrogate() ? 2 : 1;
    // For the text abcdef, a match on cd (2 to 4) and a context of 1, from is 1 and to is 5, which
    // gives b«cd»e.
    return text.mid(from, start - from) + QChar(0x00AB) + text.mid(start, end - start) + QChar(0x00BB)
        + text.mid(end, to - end);
}

// One hit a line: tabs and line breaks inside a title would split it.
QString oneLine(QString text)
{
    // Replaces one for one, so a CR LF pair becomes two spaces; text is the function's own copy
    // and the caller's string stays as it was.
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}
}

int runSearchCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    QString expression;
    bool haveExpression = false;
    int column = int(SearchColumns::Question);
    // Stays unset without --branch, so no number has to stand for the whole knowledge base.
    std::optional<qint64> branch;
    bool countOnly = false;
    bool exact = false;
    // -1 means --context was not given; 0 is a valid value and prints the match with nothing
    // around it.
    int context = -1;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Guards every args[++i] below. The ++i also steps over the value, so that it is not read
        // again as an option or as the search text.
        const bool hasValue = i + 1 < args.size();
        // From here on every argument is search text, so "-- --exact" searches for --exact.
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && a == QLatin1String("--in")) {
            const QString where = hasValue ? args[++i] : QString();
            if (where == QLatin1String("question"))
                column = int(SearchColumns::Question);
            else if (where == QLatin1String("answer"))
                column = int(SearchColumns::Answer);
            else if (where == QLatin1String("both"))
                column = int(SearchColumns::Both);
            else
                return usageError(io, QStringLiteral("--in takes question, answer or both"), kSearchUsage);
        } else if (!optionsEnded && a == QLatin1String("--branch")) {
            bool ok = false;
            // A missing value leaves ok false and so meets the same refusal as a text that is no
            // number.
            const qint64 id = hasValue ? args[++i].toLongLong(&ok) : 0;
            if (!ok)
                return usageError(io, QStringLiteral("--branch takes a branch number"), kSearchUsage);
            branch = id;
        } else if (!optionsEnded && a == QLatin1String("--count")) {
            countOnly = true;
        } else if (!optionsEnded && a == QLatin1String("--exact")) {
            exact = true;
        } else if (!optionsEnded && a == QLatin1String("--context")) {
            bool ok = false;
            context = hasValue ? args[++i].toInt(&ok) : -1;
            if (!ok || context < 0)
                return usageError(io, QStringLiteral("--context takes a number of characters"), kSearchUsage);
        } else if (!optionsEnded && a.startsWith(QLatin1String("--"))) {
            // Only two hyphens make an option; a text such as -word goes on to the next case as
            // search text.
            return usageError(io, QStringLiteral("unknown option %1").arg(a), kSearchUsage);
        } else if (!haveExpression) {
            expression = a;
            haveExpression = true;
        } else {
            return usageError(io, QStringLiteral("more than one search text"), kSearchUsage);
        }
    }
    if (!haveExpression || SearchExpression::isBlank(expression))
        return usageError(io, QStringLiteral("the search text is missing"), kSearchUsage);

    try {
        TDM dm;
        openKnowledgeBase(*dm.Database, dir, io);
        // Titles and parents of every branch, read once for the paths of all hits.
        QHash<qint64, BranchLink> branches;
        QSqlQuery q = dm.Database->exec(QStringLiteral("SELECT SubID, Title, COALESCE(Parent, 0) FROM Subject"));
        while (q.next())
            branches.insert(q.value(0).toLongLong(), BranchLink{q.value(1).toString(), q.value(2).toLongLong()});
        // Tested before the search, so that a wrong number is reported as such and not as zero
        // hits.
        if (branch && !branches.contains(*branch)) {
            io.err << "qakb-admin: no branch " << *branch << "\n";
            return 1;
        }
        const Letters letters = exact ? Letters::Exact : Letters::Tolerant;
        int count = 0;
        try {
            count = WordSearch::run(dm, expression, column, branch, nullptr, WordSearch::Plan::Indexed, letters);
        } catch (const AppError &e) {
            // An error that refusalMessage has words for is printed in those words; one without is
            // thrown on to the outer catch and reportFailure.
            const QString refusal = WordSearch::refusalMessage(e.text());
            if (refusal.isEmpty())
                throw;
            io.err << "qakb-admin: " << refusal << "\n";
            return 1;
        }
        io.out << count << "\n";
        if (countOnly)
            return 0;
        Query &hits = *dm.QrySearch;
        // Parsed with the same letters as the search, so that a snippet is matched as tolerantly
        // or exactly as the hit was.
        const SearchExpression parsed = SearchExpression::parse(expression, letters);
        const auto lookup = [&branches](qint64 id) -> std::optional<BranchLink> {
            const auto it = branches.constFind(id);
            if (it == branches.constEnd())
                return std::nullopt;
            return *it;
        };
        for (int row = 0; row < hits.recordCount(); ++row) {
            const qint64 p = hits.valueAt(row, QStringLiteral("P")).toLongLong();
            io.out << hits.keyAt(row) << '\t' << p << '\t' << oneLine(subjectPath(p, lookup)) << '\t'
                   << oneLine(hits.valueAt(row, QStringLiteral("Q2")).toString()) << "\n";
            // Written even when the answer holds no match, so with --context every hit takes
            // exactly two lines.
            if (context >= 0)
                io.out << '\t' << oneLine(snippet(hits.valueAt(row, QStringLiteral("A")).toString(), parsed, context))
                       << "\n";
        }
        return 0;
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
