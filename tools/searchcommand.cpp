#include "searchcommand.h"
#include "appfolders.h"
#include "errors.h"
#include "subjectpath.h"
#include "uDM.h"
#include "wordsearch.h"

#include <QHash>

namespace {
const char *const kSearchUsage =
    "usage: qakb-admin search EXPR [--in question|answer|both] [--branch SUBID] [--count] [--dir DIR]\n"
    "  prints the number of hits, then one line per hit: key, branch, subject path, list title,\n"
    "  separated by tabs. EXPR uses + (and), - (and not) and \u00D7 (or); put -- before an EXPR\n"
    "  that starts with --.\n";


// One hit a line: tabs and line breaks inside a title would split it.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}
}

int runSearchCommand(const QStringList &args, const QString &programDir, AdminIo &io)
{
    QString dir = programDir;
    QString expression;
    bool haveExpression = false;
    int column = int(SearchColumns::Question);
    std::optional<qint64> branch;
    bool countOnly = false;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        QString problem;
        if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && takeDirOption(args, i, dir, &problem)) {
            if (!problem.isEmpty())
                return usageError(io, problem, kSearchUsage);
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
            const qint64 id = hasValue ? args[++i].toLongLong(&ok) : 0;
            if (!ok)
                return usageError(io, QStringLiteral("--branch takes a branch number"), kSearchUsage);
            branch = id;
        } else if (!optionsEnded && a == QLatin1String("--count")) {
            countOnly = true;
        } else if (!optionsEnded && a.startsWith(QLatin1String("--"))) {
            return usageError(io, QStringLiteral("unknown option %1").arg(a), kSearchUsage);
        } else if (!haveExpression) {
            expression = a;
            haveExpression = true;
        } else {
            return usageError(io, QStringLiteral("more than one search text"), kSearchUsage);
        }
    }
    if (!haveExpression || expression.isEmpty())
        return usageError(io, QStringLiteral("the search text is missing"), kSearchUsage);

    try {
        TDM dm;
        dm.Database->setDirectory(AppFolders(dir).databaseDir());
        dm.Database->open();
        // Titles and parents of every branch, read once for the paths of all hits.
        QHash<qint64, BranchLink> branches;
        QSqlQuery q = dm.Database->exec(QStringLiteral("SELECT SubID, Title, COALESCE(Parent, 0) FROM Subject"));
        while (q.next())
            branches.insert(q.value(0).toLongLong(), BranchLink{q.value(1).toString(), q.value(2).toLongLong()});
        if (branch && !branches.contains(*branch)) {
            io.err << "qakb-admin: no branch " << *branch << "\n";
            return 1;
        }
        const int count = WordSearch::run(dm, expression, column, branch);
        io.out << count << "\n";
        if (countOnly)
            return 0;
        Query &hits = *dm.QrySearch;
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
        }
        return 0;
    } catch (const AppError &e) {
        io.err << "qakb-admin: " << e.text() << "\n";
        return 1;
    }
}
