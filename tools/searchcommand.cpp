#include "tools/searchcommand.h"
#include "tools/commandline.h"
#include "core/appfolders.h"
#include "core/errors.h"
#include "core/subjectpath.h"
#include "data/uDM.h"
#include "data/wordsearch.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

namespace {
QString searchUsage()
{
    return Tool::tr(
        "usage: qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--exact] [--context N]\n"
        "                         [--count] [--json] [--dir DIR]\n"
        "  prints the number of hits, then one line per hit: key, branch, subject path, list title,\n"
        "  separated by tabs. EXPR uses + (and), - or \u0640 (and not) and \u00D7 or * (or); put -- before\n"
        "  an EXPR that starts with --. Letters and marks are folded (\u064A finds \u06CC, "
        "\u0646\u064E\u0645\u0627\u0632 finds \u0646\u0645\u0627\u0632)\n"
        "  unless --exact is given. --context N: after each hit line, a tab and the first match in the\n"
        "  answer with N characters on each side, the match between \u00AB and \u00BB (empty: none).\n"
        "  --json: {\"count\": N, \"hits\": [{\"key\", \"branch\", \"path\", \"title\"[, \"context\"]}, ...]}.\n");
}

// The first match of the search in a text with up to context characters on each side.
QString snippet(const QString &text, const SearchExpression &expression, int context)
{
    const auto ranges = matchRanges(text, expression);
    if (ranges.isEmpty())
        return QString();
    const auto [start, end] = ranges.first();
    // Counted in characters: a surrogate pair is one, and never cut.
    int from = start;
    for (int n = 0; n < context && from > 0; ++n)
        from -= from >= 2 && text[from - 1].isLowSurrogate() && text[from - 2].isHighSurrogate() ? 2 : 1;
    int to = end;
    for (int n = 0; n < context && to < text.size(); ++n)
        to += to + 1 < text.size() && text[to].isHighSurrogate() && text[to + 1].isLowSurrogate() ? 2 : 1;
    return text.mid(from, start - from) + QChar(0x00AB) + text.mid(start, end - start) + QChar(0x00BB)
        + text.mid(end, to - end);
}

// One hit a line: tabs and line breaks inside a title would split it.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}
}

int runSearchCommand(const QStringList &args, const QString &dir, AdminIo &io)
{
    CommandLine line(io, searchUsage());
    line.option({QStringLiteral("in")}, QStringLiteral("WHERE"))
        .option({QStringLiteral("branch")}, QStringLiteral("SUBID"))
        .option({QStringLiteral("count")})
        .option({QStringLiteral("exact")})
        .option({QStringLiteral("context")}, QStringLiteral("N"))
        .option({QStringLiteral("json")})
        .dashWords();
    if (const auto ended = line.parse(args))
        return *ended;
    int column = int(SearchColumns::Question);
    if (line.isSet(QStringLiteral("in"))) {
        const QString where = line.value(QStringLiteral("in"));
        if (where == QLatin1String("question"))
            column = int(SearchColumns::Question);
        else if (where == QLatin1String("answer"))
            column = int(SearchColumns::Answer);
        else if (where == QLatin1String("both"))
            column = int(SearchColumns::Both);
        else
            return line.mistake(Tool::tr("--in takes question, answer or both"));
    }
    std::optional<qint64> branch;
    if (line.isSet(QStringLiteral("branch"))) {
        bool ok = false;
        branch = line.value(QStringLiteral("branch")).toLongLong(&ok);
        if (!ok)
            return line.mistake(Tool::tr("--branch takes a branch number"));
    }
    int context = -1;
    if (line.isSet(QStringLiteral("context"))) {
        bool ok = false;
        context = line.value(QStringLiteral("context")).toInt(&ok);
        if (!ok || context < 0)
            return line.mistake(Tool::tr("--context takes a number of characters"));
    }
    const bool countOnly = line.isSet(QStringLiteral("count"));
    const bool exact = line.isSet(QStringLiteral("exact"));
    const bool json = line.isSet(QStringLiteral("json"));
    if (line.words().size() > 1)
        return line.mistake(Tool::tr("more than one search text"));
    const QString expression = line.words().value(0);
    if (SearchExpression::isBlank(expression))
        return line.mistake(Tool::tr("the search text is missing"));

    try {
        TDM dm;
        openKnowledgeBase(dm.database(), dir, io);
        // Titles and parents of every branch, read once for the paths of all hits.
        QHash<qint64, BranchLink> branches;
        QSqlQuery q = dm.database().exec(QStringLiteral("SELECT SubID, Title, COALESCE(Parent, 0) FROM Subject"));
        while (q.next())
            branches.insert(q.value(0).toLongLong(), BranchLink{q.value(1).toString(), q.value(2).toLongLong()});
        if (branch && !branches.contains(*branch)) {
            io.err << "qakb-admin: " << Tool::tr("no branch %1").arg(*branch) << "\n";
            return 1;
        }
        const Letters letters = exact ? Letters::Exact : Letters::Tolerant;
        int count = 0;
        try {
            count = WordSearch::run(dm, expression, column, branch, nullptr, WordSearch::Plan::Indexed, letters);
        } catch (const AppError &e) {
            const QString refusal = WordSearch::refusalMessage(e.text());
            if (refusal.isEmpty())
                throw;
            // The window's sentence, in the locale's language.
            io.err << "qakb-admin: "
                   << Tool::tr("The search text is too long or too complex to search. Please write a shorter one, "
                               "or one with fewer operators.")
                   << "\n";
            return 1;
        }
        if (!json)
            io.out << count << "\n";
        QJsonArray found;
        const auto done = [&] {
            if (json) {
                QJsonObject result{{QStringLiteral("count"), count}};
                if (!countOnly)
                    result.insert(QStringLiteral("hits"), found);
                printJson(io, result);
            }
            return 0;
        };
        if (countOnly)
            return done();
        Query &hits = dm.searchHits();
        const SearchExpression parsed = SearchExpression::parse(expression, letters);
        const auto lookup = [&branches](qint64 id) -> std::optional<BranchLink> {
            const auto it = branches.constFind(id);
            if (it == branches.constEnd())
                return std::nullopt;
            return *it;
        };
        for (int row = 0; row < hits.recordCount(); ++row) {
            const qint64 p = hits.valueAt(row, QStringLiteral("P")).toLongLong();
            if (json) {
                QJsonObject hit{{QStringLiteral("key"), hits.keyAt(row)},
                                {QStringLiteral("branch"), p},
                                {QStringLiteral("path"), subjectPath(p, lookup)},
                                {QStringLiteral("title"), hits.valueAt(row, QStringLiteral("Q2")).toString()}};
                if (context >= 0)
                    hit.insert(QStringLiteral("context"),
                               snippet(hits.valueAt(row, QStringLiteral("A")).toString(), parsed, context));
                found.append(hit);
                continue;
            }
            io.out << hits.keyAt(row) << '\t' << p << '\t' << oneLine(subjectPath(p, lookup)) << '\t'
                   << oneLine(hits.valueAt(row, QStringLiteral("Q2")).toString()) << "\n";
            if (context >= 0)
                io.out << '\t' << oneLine(snippet(hits.valueAt(row, QStringLiteral("A")).toString(), parsed, context))
                       << "\n";
        }
        return done();
    } catch (const AppError &e) {
        return reportFailure(io, e);
    }
}
