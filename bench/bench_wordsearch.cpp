// The benchmark knowledge base and the figures measured on it.
//   bench_wordsearch make DIR [--questions N] [--branches M] [--words FILE] [--seed N]
//                                                         write DIR/kb.jsonl, create DIR/kb and import it
//   bench_wordsearch run DIR [--queries]                  print the figures, one "name: value" a line;
//                                                         --queries: each query's times and hits on stderr
//   bench_wordsearch query DIR TEXT COLUMN [REPEAT] [--exact] [--scope BRANCH]
//                                                         one search again and again, for a profiler;
//                                                         QAKB_BENCH_LOOKUP_LIMIT sets the scope's lookup
//                                                         limit, QAKB_BENCH_MMAP maps the file that far
#include "tools/admincommands.h"
#include "core/appfolders.h"
#include "core/letterfolding.h"
#include "core/questiontext.h"
#include "widgets/datatree.h"
#include "core/deploymentsettings.h"
#include "widgets/shadedgrid.h"
#include "data/uDM.h"
#include "bench/mainwindowrun.h"
#include "main/uMain.h"
#include "data/backgroundsearch.h"
#include "data/titlesearch.h"
#include "data/wordsearch.h"
#include "data/branchscope.h"
#include "store/database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// A branch at this depth is refused as a parent, so the generated tree has at most six levels.
constexpr int kMaxDepth = 6;
const char *const kDefaultWords = "/usr/share/hunspell/fa_IR.dic";

// splitmix64: the same numbers from the same seed on every machine and library.
struct Random
{
    quint64 state;
    quint64 next()
    {
        // Only the state carries over to the next call; the lines below mix a copy of it. The
        // arithmetic is unsigned, so overflow wraps round as intended.
        quint64 z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is 0 or more and
    // stays below 1.
    double uniform() { return double(next() >> 11) / double(1ull << 53); }
    // Both ends are included: range(1, 4) adds 0 to 3 to 1. hi must not be below lo; at hi = lo -
    // 1 the modulus would be zero.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); }
};

// Ranks 1..n drawn with probability proportional to 1 / (rank + shift)^s.
struct Zipf
{
    // Running sums of the weights, rising and not scaled to 1. With s = 1 and shift 2.7 they begin
    // 0.270 (1/3.7), 0.483 (plus 1/4.7).
    std::vector<double> cumulative;
    Zipf(int n, double s, double shift)
    {
        cumulative.resize(size_t(n));
        double sum = 0;
        for (int r = 0; r < n; ++r)
            cumulative[size_t(r)] = (sum += 1.0 / std::pow(r + 1 + shift, s));
    }
    // Returns an index from 0, not a rank from 1, and takes exactly one number from the generator.
    // The table must hold at least one entry.
    int draw(Random &rng) const
    {
        // u stays below the last sum, so upper_bound finds an entry. With sums 0.270 and 0.483
        // first, u = 0.3 gives index 1.
        const double u = rng.uniform() * cumulative.back();
        return int(std::upper_bound(cumulative.begin(), cumulative.end(), u) - cumulative.begin());
    }
};

// The dictionary's words in the forms the editor stores, ranked short words first (as in real
// text, the frequent words are the short ones), ties in an order fixed by the seed.
QStringList rankedWords(const QString &path, quint64 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read the word list %s", qPrintable(path));
    QStringList words;
    QSet<QString> seen;
    f.readLine();  // the count
    while (!f.atEnd()) {
        QString w = QString::fromUtf8(f.readLine()).trimmed();
        // A dictionary line is "word/flags", and only the part before the slash is kept. Folding
        // comes before the duplicate check, so that two spellings that fold to the same word take
        // one rank.
        w = foldPersianLetters(w.section(QLatin1Char('/'), 0, 0));
        if (!w.isEmpty() && !seen.contains(w)) {
            seen.insert(w);
            words << w;
        }
    }
    std::vector<std::pair<quint64, int>> order;
    for (int i = 0; i < words.size(); ++i) {
        Random r{seed ^ qHash(words[i])};
        // The length sits above 48 random bits, so a three-letter word sorts before any
        // four-letter one, and words of equal length fall in an order drawn from the seed and the
        // word itself, not from its place in the file.
        order.push_back({(quint64(words[i].size()) << 48) | (r.next() >> 16), i});
    }
    std::sort(order.begin(), order.end());
    QStringList ranked;
    for (const auto &o : order)
        ranked << words[o.second];
    return ranked;
}

// Joins count drawn words. With lineEvery 0 they are parted by spaces only; otherwise a line break
// stands before each word whose index is a multiple of it: five words with lineEvery 2 break
// before indexes 2 and 4.
QString drawText(Random &rng, const QStringList &words, const Zipf &zipf, int count, int lineEvery)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += (lineEvery > 0 && i % lineEvery == 0) ? QLatin1Char('\n') : QLatin1Char(' ');
        text += words[zipf.draw(rng)];
    }
    return text;
}

void writeLine(QFile &f, const QJsonObject &o)
{
    // Compact JSON writes a line break inside a text as an escape, so every object stays on one
    // line, as JSON lines need.
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    f.write("\n");
}

// Bytes of the files in a folder (the knowledge base and its journals), for the import's disk peak.
qint64 folderBytes(const QString &dir)
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files))
        total += f.size();
    return total;
}

// Writes the input, imports it under measurement and leaves the figures in two files for run. One
// generator feeds the whole input, so a draw added or moved changes everything written after it.
// Returns the import's status when that isn't 0.
int make(const QString &dir, const QString &wordFile, quint64 seed, int questions, int branches)
{
    QDir().mkpath(dir);
    const QStringList words = rankedWords(wordFile, seed);
    const Zipf wordZipf(words.size(), 1.0, 2.7);
    Random rng{seed};
    const QString jsonl = dir + QStringLiteral("/kb.jsonl");
    QFile f(jsonl);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(jsonl));
    writeLine(f, {{"format", "qakb"}, {"version", 1}});
    // Indexed by branch id. Slot 0 stands for the root, so ids can be used as they are.
    std::vector<int> depth(size_t(branches) + 1, 0);
    for (int id = 1; id <= branches; ++id) {
        int parent = 0;
        // Ids 1 to 12 are top branches. Later ones draw a parent among smaller ids, so a parent's
        // line comes before its children's and no cycle can arise.
        if (id > 12) {
            // Drawn again while the parent is already at the depth limit. The loop can end because
            // the twelve top branches, at depth 1, always qualify.
            do
                parent = rng.range(1, id - 1);
            while (depth[size_t(parent)] >= kMaxDepth);
        }
        depth[size_t(id)] = parent ? depth[size_t(parent)] + 1 : 1;
        writeLine(f,
                  {{"table", "Subject"},
                   {"SubID", id},
                   {"Parent", parent},
                   {"ItemOrder", rng.range(0, 20)},
                   {"Title", drawText(rng, words, wordZipf, rng.range(1, 4), 0)}});
    }
    // Branch sizes differ a lot, as in a real tree: a few branches hold thousands of questions.
    std::vector<int> branchOrder(static_cast<size_t>(branches));
    for (int i = 0; i < branches; ++i)
        branchOrder[size_t(i)] = i + 1;
    // A Fisher-Yates shuffle. Without it the lowest ids, which are the top branches, would get the
    // most questions, since the draw below favours low indexes.
    for (int i = branches - 1; i > 0; --i)
        std::swap(branchOrder[size_t(i)], branchOrder[size_t(rng.range(0, i))]);
    // Flatter than the words' distribution: the first two weights are 1/2^0.7 = 0.616 and 1/3^0.7
    // = 0.463.
    const Zipf branchZipf(branches, 0.7, 1.0);
    for (int id = 1; id <= questions; ++id) {
        const QString q = drawText(rng, words, wordZipf, rng.range(15, 40), 0) + QStringLiteral("\u061F");
        // 150 to 400 words; the line length of 40 to 90 words is drawn once for an answer and
        // holds for all its lines.
        const QString a = drawText(rng, words, wordZipf, rng.range(150, 400), rng.range(40, 90));
        writeLine(f,
                  {{"table", "Main"},
                   {"ID", id},
                   {"P", branchOrder[size_t(branchZipf.draw(rng))]},
                   {"Q", q},
                   {"A", a},
                   {"Q2", questionListTitle(q)},
                   {"Lang", "Fa"},
                   {"Mazhab", QStringLiteral("\u062A\u0634\u06CC\u0639")}});
    }
    // Flushes what QFile still buffers; the import opens the file by its path and would otherwise
    // miss the end.
    f.close();

    const QString kb = dir + QStringLiteral("/kb");
    // Starts from an empty folder, so that rows and file sizes of an earlier make don't enter this
    // one's figures.
    QDir(kb).removeRecursively();
    createKnowledgeBase(kb, false);
    QTextStream out(stdout), err(stderr);
    AdminIo io{out, err, [](const QString &, bool) { return QString(); }};
    // The import's wall-clock time swings with the machine's load; its processor time does not.
    // The disk it takes beside its input is sampled while it runs (the file and its journals).
    const QString databaseDir = AppFolders(kb).databaseDir();
    std::atomic<bool> importing{true};
    // Starts at the size before the import. Afterwards only the sampler writes it, so its separate
    // load and store can't lose another thread's value.
    std::atomic<qint64> diskPeak{folderBytes(databaseDir)};
    std::thread sampler([&] {
        while (importing.load()) {
            diskPeak.store(qMax(diskPeak.load(), folderBytes(databaseDir)));
            // A peak that comes and goes between two samples, 100 ms apart, isn't seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // Counts the processor time of all the process's threads, the sampler's included; the figure
    // is the difference of two readings, which leaves out the time spent generating the input.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer timer;
    timer.start();
    const int status = runAdminCommand({QStringLiteral("import"), jsonl, QStringLiteral("--dir"), kb}, QString(), io);
    const double seconds = timer.nsecsElapsed() / 1e9;
    // The flag has to be cleared before join(), or the sampler would never end. Both come before
    // the early return below, because destroying a thread that hasn't been joined terminates the
    // program.
    importing.store(false);
    sampler.join();
    if (status != 0)
        return status;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const rusage &u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    const double loadAverage = [] {
        double l[3] = {0, 0, 0};
        // getloadavg returns how many values it filled in, or -1; on failure the figure is 0.
        return getloadavg(l, 3) > 0 ? l[0] : 0.0;
    }();
    QFile record(dir + QStringLiteral("/import_seconds"));
    if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
        record.write(QByteArray::number(seconds, 'f', 1) + "\n");
    // The rest of what the import cost, read back by run: processor seconds, the disk peak beside
    // the input, the final file and the load average at its end.
    QFile details(dir + QStringLiteral("/import_figures"));
    if (details.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Measured after the import and used as the divisor of the peak ratio: a peak of 300 MB
        // over a final 200 MB gives 1.50. The qMax below keeps an empty folder from dividing by
        // zero.
        const qint64 finalBytes = folderBytes(databaseDir);
        QTextStream d(&details);
        d << "import_cpu_s: " << QString::number(cpu(after) - cpu(before), 'f', 1) << "\n"
          << "import_input_mb: " << QString::number(QFileInfo(jsonl).size() / 1048576.0, 'f', 0) << "\n"
          << "import_disk_peak_mb: " << QString::number(diskPeak.load() / 1048576.0, 'f', 0) << "\n"
          << "import_disk_peak_ratio: "
          << QString::number(double(diskPeak.load()) / double(qMax<qint64>(1, finalBytes)), 'f', 2) << "\n"
          << "import_load_average: " << QString::number(loadAverage, 'f', 1) << "\n";
    }
    return 0;
}

// Interpolates between the two nearest values: for 10, 20, 30, 40 and p = 0.5 the position is 1.5,
// which gives 25. An empty list gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    // Sorts a copy. run depends on that: it later finds a query's times by their position in the
    // same lists.
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const size_t lo = size_t(std::floor(at));
    // For p = 1 the position is already the last one, so the upper neighbour is held inside the
    // list.
    const size_t hi = std::min(v.size() - 1, lo + 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

// Milliseconds from the start of this process to now, read from the kernel's process clock.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so fields
    // are counted from the last closing one. Index 0 is then the state, the third field of the
    // line.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    // Index 19 is the line's 22nd field, the start time in clock ticks since boot: at 100 ticks a
    // second, 500000 means 5000 s. The uptime counts from boot too, so the two can be subtracted.
    const double start = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return (now - start) * 1000.0;
}

// Summed over all checked parts of a query, so a question that is a candidate in two parts counts
// twice.
struct QueryCost
{
    qint64 candidates = 0;
    double bytes = 0;
};

// Bytes a second that memmem looks through for a word, over about 64 MB of answers held in
// memory: the floor under any search that must read its candidates' text.
double memoryScanRate(Database &db, const QString &word)
{
    std::string text;
    QSqlQuery answers = db.exec(QStringLiteral("SELECT A FROM Main LIMIT 40000"));
    // The size is tested first, so no further row is fetched once 64 MB are held; a smaller
    // knowledge base ends the loop by running out of rows.
    while (text.size() < (size_t(64) << 20) && answers.next())
        text += answers.value(0).toString().toStdString();
    const std::string needle = word.toStdString();
    QElapsedTimer t;
    t.start();
    double scanned = 0;
    // Volatile, so that the compiler can't drop the search as work without a result.
    volatile size_t found = 0;
    // The clock is looked at only between whole passes, so every byte in scanned was really gone
    // through. It runs for 0.3 s at least.
    while (t.nsecsElapsed() < 300000000) {
        for (const char *at = text.data(), *end = text.data() + text.size();;) {
            const void *hit = memmem(at, size_t(end - at), needle.data(), needle.size());
            if (!hit)
                break;
            found = found + 1;
            // Goes on behind the hit. The word must not be empty: an empty one would match without
            // moving forward, and the loop would not end.
            at = static_cast<const char *>(hit) + needle.size();
        }
        scanned += double(text.size());
    }
    return scanned / (t.nsecsElapsed() / 1e9);
}

struct BenchQuery
{
    QString text;
    // Converted to SearchColumns where it is used; 2 searches both columns.
    int column;
    // Limits the search to the branch run calls scope, with everything below it.
    bool scoped;
};

// One search run again and again on the knowledge base alone (no window), for a profiler.
int query(const QString &dir, const QString &text, int column, bool exact, int repeat, std::optional<qint64> scope)
{
    TDM dm;
    dm.openKnowledgeBase(AppFolders(dir + QStringLiteral("/kb")).databaseDir(), QString());
    if (qEnvironmentVariableIsSet("QAKB_BENCH_LOOKUP_LIMIT"))
        WordSearch::setScopeLookupLimit(qEnvironmentVariableIntValue("QAKB_BENCH_LOOKUP_LIMIT"));
    // Read as a number before it enters the statement; text that isn't a number becomes 0, which
    // turns SQLite's memory mapping off.
    if (qEnvironmentVariableIsSet("QAKB_BENCH_MMAP"))
        dm.database().exec(QStringLiteral("PRAGMA mmap_size = %1").arg(qgetenv("QAKB_BENCH_MMAP").toLongLong()));
    QTextStream out(stdout);
    for (int i = 0; i < repeat; ++i) {
        // Timed and printed one by one, so that a slow first search, with nothing cached yet,
        // stands apart from the later ones.
        QElapsedTimer t;
        t.start();
        const int hits = WordSearch::run(dm, text, column, scope, nullptr, WordSearch::Plan::Indexed,
                                         exact ? Letters::Exact : Letters::Tolerant);
        out << QString::number(t.nsecsElapsed() / 1e6, 'f', 1) << " ms, " << hits << " hits\n";
        out.flush();
    }
    return 0;
}

// Measures in a fixed order, beginning with the window's start, which must come before anything
// else warms the caches. Differing hits are reported in the same_hits figures; they don't change
// the return value.
int run(const QString &dir, QElapsedTimer &sinceMain, double mainOffsetMs, bool perQuery)
{
    const QString kb = dir + QStringLiteral("/kb");
    QTextStream out(stdout);
    auto figure = [&out](const char *name, const QString &value) {
        out << name << ": " << value << "\n";
        // Flushed at once, so that the figures already measured are out if a later step ends the
        // program.
        out.flush();
    };
    auto ms = [](double v) { return QString::number(v, 'f', 1); };

    const auto loadAverage = [] {
        double l[3] = {0, 0, 0};
        return QString::number(getloadavg(l, 3) > 0 ? l[0] : 0.0, 'f', 1);
    };
    const QString loadAtStart = loadAverage();

    // Ready: the main window built, its tables open, the first branch listed and painted.
    MainWindowRun run(kb);
    TDM &dm = run.dm;
    TfMain &window = *run.window;
    auto *tree = window.findChild<DataTree *>(QStringLiteral("dxDBTreeView1"));
    auto *grid = window.findChild<ShadedGrid *>(QStringLiteral("DBGrid1"));
    // The time from process start to main plus the time since: 40 ms and 310 ms give 350.
    figure("main_window_ready_ms", ms(mainOffsetMs + sinceMain.nsecsElapsed() / 1e6));
    Database &db = dm.database();

    // Counts the questions directly in a branch, without those of its sub-branches; ORDER BY 2
    // sorts by the count.
    QSqlQuery big = db.exec(QStringLiteral("SELECT P, COUNT(*) FROM Main GROUP BY P ORDER BY 2 DESC LIMIT 1"));
    big.next();
    const qint64 largest = big.value(0).toLongLong();
    // Some other branch to move away to, so that each timed selection of the largest one is a real
    // change.
    QSqlQuery other = db.exec(QStringLiteral("SELECT SubID FROM Subject WHERE SubID <> ? LIMIT 1"), {largest});
    other.next();
    const qint64 elsewhere = other.value(0).toLongLong();
    std::vector<double> branchTimes;
    for (int i = 0; i < 7; ++i) {
        tree->selectKey(elsewhere);
        // Finishes the work of moving away before the clock starts.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // A click on the branch: the tree moves tbSubject, the branch change filters and
        // counts, and the grid paints the rows it shows.
        tree->selectKey(largest);
        // repaint() paints before it returns, where update() would only queue the painting and
        // leave it out of the time.
        grid->viewport()->repaint();
        branchTimes.push_back(t.nsecsElapsed() / 1e6);
    }
    figure("branch_change_ms", ms(percentile(branchTimes, 0.5)));
    figure("largest_branch_questions", QString::number(big.value(1).toLongLong()));

    // The list and seed that make uses by default, so a rank names the same word here as in a
    // knowledge base made with the defaults.
    const QStringList words = rankedWords(QString::fromLatin1(kDefaultWords), 20261216);
    // Takes an index from 0 and moves on to a word of three letters or more, the least a trigram
    // index can look up. As words are ranked by length, low ranks among the shorter words all end
    // at the first three-letter word.
    auto word = [&words](int rank) {
        while (words[rank].size() < 3)
            ++rank;
        return words[rank];
    };
    std::vector<double> titleTimes;
    Query titleHits(&dm.database());
    for (int rank : {300, 1000, 3000, 10000, 30000, 100000, 500, 5000, 50000}) {
        QElapsedTimer t;
        t.start();
        // The tolerant title search: folded titles against the folded word.
        if (const auto hit = TitleSearch::search(titleHits, word(rank)))
            TitleSearch::selectBranch(dm.branches(), *hit);
        titleTimes.push_back(t.nsecsElapsed() / 1e6);
    }
    figure("title_search_ms", ms(percentile(titleTimes, 0.5)));

    const QString x = QStringLiteral("\u00D7");
    // Single words from frequent to rare, pieces of words, a phrase and combined terms, over the
    // different columns, some of them scoped. A query's position here is its number in every list
    // below.
    const QVector<BenchQuery> queries{
        {word(300), 0, false},
        {word(300), 1, false},
        {word(300), 2, false},
        {word(1000), 0, false},
        {word(1000), 1, true},
        {word(3000), 2, false},
        {word(10000), 1, false},
        {word(30000), 2, true},
        {word(100000), 0, false},
        {word(100000), 1, false},
        {word(500) + "+" + word(2000), 1, false},
        {word(500) + "+" + word(2000), 2, true},
        {word(800) + "-" + word(300), 1, false},
        {word(800) + "-" + word(300), 0, false},
        {word(1500) + x + word(20000), 2, false},
        {word(1500) + x + word(20000), 0, true},
        {word(400) + "+" + word(5000) + "+" + word(12000), 1, false},
        {word(400) + "+" + word(5000) + x + word(60000), 2, false},
        {word(700) + "-" + word(1200) + x + word(9000), 1, true},
        {word(2500) + x + word(25000) + "-" + word(300), 2, false},
        {word(50000).left(4), 1, false},
        {word(80000).mid(1, 5), 2, false},
        {word(600) + " " + word(700), 1, false},
        {word(250), 2, true},
        {word(6000) + "+" + word(200), 0, false},
        {word(40000), 2, false},
        {word(15000) + "-" + word(250), 1, true},
        {word(350) + x + word(450), 0, false},
        {word(200000), 2, false},
        {word(3500) + "+" + word(7000), 2, true},
    };
    const qint64 scope = 1;  // the first top-level branch, with its whole subtree
    // Returns the milliseconds of one search. The keys are copied only after the clock has been
    // read, so collecting them costs the figure nothing.
    auto runQuery = [&](const BenchQuery &q, WordSearch::Plan plan, QVector<qint64> *keys,
                        Letters letters = Letters::Exact) {
        QElapsedTimer t;
        t.start();
        WordSearch::run(dm, q.text, q.column, q.scoped ? std::optional<qint64>(scope) : std::nullopt, nullptr, plan,
                        letters);
        const double elapsed = t.nsecsElapsed() / 1e6;
        if (keys) {
            keys->clear();
            for (int row = 0; row < dm.searchHits().recordCount(); ++row)
                keys->append(dm.searchHits().keyAt(row));
        }
        return elapsed;
    };
    // A first round whose times are dropped: it collects the hits to compare with the scan and
    // fills the caches, so that the timed passes start alike.
    QVector<QVector<qint64>> indexedHits(queries.size());
    for (int i = 0; i < queries.size(); ++i)
        runQuery(queries[i], WordSearch::Plan::Indexed, &indexedHits[i]);
    std::vector<double> searchTimes, scanTimes;
    qint64 totalHits = 0;
    // Whole rounds over the list, not three runs of one query in a row; the time of query i in a
    // pass thus lands at i + pass * queries.size().
    for (int pass = 0; pass < 3; ++pass)
        for (const BenchQuery &q : queries)
            searchTimes.push_back(runQuery(q, WordSearch::Plan::Indexed, nullptr));
    bool same = true;
    for (int i = 0; i < queries.size(); ++i) {
        QVector<qint64> keys;
        scanTimes.push_back(runQuery(queries[i], WordSearch::Plan::Scan, &keys));
        // The lists must agree in their order as well as in their keys, and one difference keeps
        // the answer at no.
        same = same && keys == indexedHits[i];
        totalHits += keys.size();
    }
    const double searchMedian = percentile(searchTimes, 0.5);
    const double scanMedian = percentile(scanTimes, 0.5);
    figure("search_median_ms", ms(searchMedian));
    figure("search_p95_ms", ms(percentile(searchTimes, 0.95)));
    figure("scan_median_ms", ms(scanMedian));
    // The lower bound avoids a division by zero: a scan of 120 ms against a search of 4 ms gives
    // 30.0.
    figure("scan_ratio", QString::number(scanMedian / qMax(0.001, searchMedian), 'f', 1));
    figure("same_hits", same ? QStringLiteral("yes") : QStringLiteral("no"));
    // Whole-number division: 1000 hits over 30 queries print 33.
    figure("search_hits_mean", QString::number(totalHits / queries.size()));

    // The same queries, tolerant: folded terms against the folded texts.
    QVector<QVector<qint64>> tolerantHits(queries.size());
    for (int i = 0; i < queries.size(); ++i)
        runQuery(queries[i], WordSearch::Plan::Indexed, &tolerantHits[i], Letters::Tolerant);
    std::vector<double> tolerantTimes, tolerantScanTimes;
    for (int pass = 0; pass < 3; ++pass)
        for (const BenchQuery &q : queries)
            tolerantTimes.push_back(runQuery(q, WordSearch::Plan::Indexed, nullptr, Letters::Tolerant));
    bool tolerantSame = true;
    qint64 tolerantTotal = 0;
    for (int i = 0; i < queries.size(); ++i) {
        QVector<qint64> keys;
        tolerantScanTimes.push_back(runQuery(queries[i], WordSearch::Plan::Scan, &keys, Letters::Tolerant));
        tolerantSame = tolerantSame && keys == tolerantHits[i];
        tolerantTotal += keys.size();
    }
    if (perQuery) {
        // The slowest of the three passes of each query, next to its scan: where p95 comes from.
        QTextStream err(stderr);
        const int n = int(queries.size());
        for (int i = 0; i < n; ++i) {
            const auto slowest = [&](const std::vector<double> &times) {
                // The three passes lie one after the other: with 30 queries, the times of query 4
                // are at 4, 34 and 64.
                return std::max({times[size_t(i)], times[size_t(i + n)], times[size_t(i + 2 * n)]});
            };
            err << "query " << i << " column " << queries[i].column << (queries[i].scoped ? " scoped" : "") << " ["
                << queries[i].text << "] exact " << ms(slowest(searchTimes)) << " ms (" << indexedHits[i].size()
                << " hits), tolerant " << ms(slowest(tolerantTimes)) << " ms (" << tolerantHits[i].size()
                << " hits, scan " << ms(tolerantScanTimes[size_t(i)]) << " ms)\n";
        }
        err.flush();
    }
    const double tolerantMedian = percentile(tolerantTimes, 0.5);
    figure("tolerant_search_median_ms", ms(tolerantMedian));
    figure("tolerant_search_p95_ms", ms(percentile(tolerantTimes, 0.95)));
    figure("tolerant_scan_median_ms", ms(percentile(tolerantScanTimes, 0.5)));
    figure("tolerant_scan_ratio",
           QString::number(percentile(tolerantScanTimes, 0.5) / qMax(0.001, tolerantMedian), 'f', 1));
    figure("tolerant_same_hits", tolerantSame ? QStringLiteral("yes") : QStringLiteral("no"));
    figure("tolerant_hits_mean", QString::number(tolerantTotal / queries.size()));

    // Where the time goes: the candidates each indexed search reads from Main and checks (none
    // where the index answers alone), their bytes, and the least time reading those bytes from
    // memory could take here, at the rate memmem finds a word in answers held in memory.
    if (!db.isServer()) {
        const double scanRate = memoryScanRate(db, word(1000));
        figure("memory_scan_mb_s", QString::number(scanRate / 1048576.0, 'f', 0));
        const QString scopeList = branchListText(branchWithDescendants(db, scope));
        // Adds up, for each part of the expression whose text must be checked, the rows its index
        // match leaves and their size. Without such parts both stay 0, and so does the read limit.
        const auto costOf = [&](const BenchQuery &q, Letters letters) {
            QueryCost c;
            const SearchExpression e = SearchExpression::parse(q.text, letters);
            for (const WordSearch::CheckedPart &part : WordSearch::checkedParts(e, SearchColumns(q.column))) {
                // The cast makes LENGTH count bytes: a Persian letter is one character but two
                // bytes in UTF-8. TOTAL gives 0.0 when no row matches, where SUM would give NULL.
                QSqlQuery read = db.exec(QStringLiteral("SELECT COUNT(*), TOTAL(LENGTH(CAST(%1 AS BLOB))) FROM Main "
                                                        "WHERE ID IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)%3")
                                             .arg(part.column, part.table,
                                                  q.scoped ? QStringLiteral(" AND P IN (%1)").arg(scopeList) : QString()),
                                         {part.match});
                if (read.next()) {
                    c.candidates += read.value(0).toLongLong();
                    c.bytes += read.value(1).toDouble();
                }
            }
            return c;
        };
        QTextStream err(stderr);
        for (const Letters letters : {Letters::Exact, Letters::Tolerant}) {
            const bool tolerant = letters == Letters::Tolerant;
            std::vector<double> limits;
            double candidates = 0, bytes = 0;
            for (int i = 0; i < queries.size(); ++i) {
                const QueryCost c = costOf(queries[i], letters);
                candidates += double(c.candidates);
                bytes += c.bytes;
                // 50 MB of candidates at 1000 MB a second make a limit of 50 ms.
                limits.push_back(c.bytes / scanRate * 1000.0);
                if (perQuery)
                    err << "query " << i << (tolerant ? " tolerant" : " exact") << ": " << c.candidates
                        << " candidates read, " << QString::number(c.bytes / 1048576.0, 'f', 1) << " MB, read limit "
                        << ms(limits.back()) << " ms\n";
            }
            const char *prefix = tolerant ? "tolerant_" : "";
            // The temporary QByteArray lives until the end of the whole statement, so the pointer
            // stays valid while figure prints it.
            figure(QByteArray(prefix).append("candidates_mean").constData(),
                   QString::number(candidates / queries.size(), 'f', 0));
            figure(QByteArray(prefix).append("candidate_mb_mean").constData(),
                   QString::number(bytes / queries.size() / 1048576.0, 'f', 1));
            figure(QByteArray(prefix).append("read_limit_median_ms").constData(), ms(percentile(limits, 0.5)));
            figure(QByteArray(prefix).append("read_limit_p95_ms").constData(), ms(percentile(limits, 0.95)));
        }
        err.flush();
    }

    // Terms too short for the trigram index fall back to the scan.
    std::vector<double> shortSearch, shortScan;
    // Taken straight from the ranked list, because word() would skip the short ones wanted here.
    for (const QString &text : {words[3], words[20], words[60] + "+" + words[90]}) {
        const BenchQuery q{text, 1, false};
        shortSearch.push_back(runQuery(q, WordSearch::Plan::Indexed, nullptr));
        shortScan.push_back(runQuery(q, WordSearch::Plan::Scan, nullptr));
    }
    figure("short_terms_search_median_ms", ms(percentile(shortSearch, 0.5)));
    figure("short_terms_scan_median_ms", ms(percentile(shortScan, 0.5)));

    // First hits: how long the search window's search takes to hand over its first screenful
    // (or its end, when it has fewer hits), for the same queries in both modes and for a
    // two-letter word over both columns, which only the scan can answer.
    {
        BackgroundSearch background;
        QElapsedTimer clock;
        bool arrived = false;
        QObject::connect(&background, &BackgroundSearch::hitsFound, [&] { arrived = true; });
        // A search with few or no hits, or one that fails, must also end the wait below, or its
        // loop would go on for ever.
        QObject::connect(&background, &BackgroundSearch::finished, [&] { arrived = true; });
        QObject::connect(&background, &BackgroundSearch::failed, [&] { arrived = true; });
        const auto firstHits = [&](const QString &text, int column, bool scoped, Letters letters) {
            // Prepared before the clock starts, so the figure covers only the search and the
            // delivery of its hits.
            const auto sql = WordSearch::prepare(db, text, column, scoped ? std::optional<qint64>(scope) : std::nullopt,
                                                 nullptr, WordSearch::Plan::Indexed, letters);
            // Cleared before the start; left over from the previous search, it would end the wait
            // at once.
            arrived = false;
            clock.start();
            background.start(db.readerSource(), *sql);
            // Runs the event loop until a signal has come, sleeping between events instead of
            // spinning.
            while (!arrived)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const double elapsed = clock.nsecsElapsed() / 1e6;
            // The remaining hits aren't wanted, and a search still running would slow down the
            // next one measured.
            background.cancel();
            return elapsed;
        };
        std::vector<double> firstTimes;
        QTextStream err(stderr);
        for (const Letters letters : {Letters::Exact, Letters::Tolerant}) {
            for (int i = 0; i < queries.size(); ++i) {
                firstTimes.push_back(firstHits(queries[i].text, queries[i].column, queries[i].scoped, letters));
                if (perQuery)
                    err << "query " << i << (letters == Letters::Tolerant ? " tolerant" : " exact")
                        << ": first hits in " << ms(firstTimes.back()) << " ms\n";
            }
        }
        err.flush();
        figure("first_hits_median_ms", ms(percentile(firstTimes, 0.5)));
        figure("first_hits_p95_ms", ms(percentile(firstTimes, 0.95)));
        figure("first_hits_max_ms", ms(*std::max_element(firstTimes.begin(), firstTimes.end())));
        const QString az = QStringLiteral("\u0627\u0632");
        // The slower of the two modes.
        figure("first_hits_short_term_ms",
               ms(std::max(firstHits(az, 2, false, Letters::Tolerant), firstHits(az, 2, false, Letters::Exact))));
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in KiB. It is the highest value since the process began, so it covers the
    // window and every search above.
    figure("peak_rss_mb", QString::number(usage.ru_maxrss / 1024.0, 'f', 0));
    figure("load_average",
           loadAtStart + QStringLiteral(" at the start, ") + loadAverage() + QStringLiteral(" at the end"));

    QFile importRecord(dir + QStringLiteral("/import_seconds"));
    figure("import_s",
           importRecord.open(QIODevice::ReadOnly) ? QString::fromLatin1(importRecord.readAll().trimmed())
                                                  : QStringLiteral("unknown"));
    QFile importDetails(dir + QStringLiteral("/import_figures"));
    // Copied as they stand, since make already wrote them as "name: value" lines.
    if (importDetails.open(QIODevice::ReadOnly | QIODevice::Text))
        out << QString::fromUtf8(importDetails.readAll());

    // The server has no local file to measure, so it is asked for its size, and the figures drawn
    // from SQLite's file and byte counts are left out.
    if (db.isServer()) {
        QSqlQuery size = db.exec(QStringLiteral("SELECT pg_database_size(current_database())"));
        figure("db_mb", QString::number(size.next() ? size.value(0).toDouble() / 1048576.0 : 0.0, 'f', 0));
        return 0;
    }
    QSqlQuery text = db.exec(QStringLiteral(
        "SELECT (SELECT SUM(LENGTH(CAST(Q AS BLOB))) + SUM(LENGTH(CAST(A AS BLOB))) + SUM(LENGTH(CAST(Q2 AS BLOB)))"
        " + SUM(LENGTH(CAST(Lang AS BLOB))) + SUM(LENGTH(CAST(Mazhab AS BLOB))) FROM Main)"
        " + (SELECT SUM(LENGTH(CAST(Title AS BLOB))) FROM Subject)"));
    text.next();
    const double textBytes = text.value(0).toDouble();
    const QString file = AppFolders(kb).databaseFile();
    // Recent commits may still be in the write-ahead log, so it counts as well; if there is none,
    // its size is 0.
    const double dbBytes = double(QFileInfo(file).size() + QFileInfo(file + "-wal").size());
    figure("text_mb", QString::number(textBytes / 1048576.0, 'f', 0));
    figure("db_mb", QString::number(dbBytes / 1048576.0, 'f', 0));
    // 900 MB of file for 300 MB of text give 3.00.
    figure("db_to_text_ratio", QString::number(dbBytes / textBytes, 'f', 2));
    return 0;
}
}

int main(int argc, char *argv[])
{
    // Started before anything else in main; together with the offset read next it covers the whole
    // time since the process began.
    QElapsedTimer sinceMain;
    sinceMain.start();
    const double mainOffsetMs = msSinceProcessStart();
    // Must be set before QApplication is built, which chooses the platform then. A value given by
    // the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("make")) {
        QString words = QString::fromLatin1(kDefaultWords);
        quint64 seed = 20261216;
        int questions = 100000;
        int branches = 5000;
        // Options come in pairs of name and value. An unknown pair is passed over, and so is a
        // last name without a value.
        for (int i = 3; i + 1 < args.size(); i += 2) {
            if (args[i] == QLatin1String("--words"))
                words = args[i + 1];
            else if (args[i] == QLatin1String("--seed"))
                seed = args[i + 1].toULongLong();
            else if (args[i] == QLatin1String("--questions"))
                questions = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--branches"))
                branches = args[i + 1].toInt();
        }
        // Text that isn't a number was read as 0 and is turned away here too. From 13 branches on,
        // at least one has a parent.
        if (questions < 1 || branches < 13) {
            fprintf(stderr, "bench_wordsearch: --questions needs 1 or more, --branches 13 or more\n");
            return 2;
        }
        return make(args[2], words, seed, questions, branches);
    }
    if (args.size() >= 5 && args[1] == QLatin1String("query")) {
        // query DIR TEXT COLUMN [REPEAT] [--exact] [--scope BRANCH]
        const int scopeAt = int(args.indexOf(QLatin1String("--scope")));
        // indexOf gives -1 when the option is absent; without it, or without a value after it, the
        // search covers every branch.
        const std::optional<qint64> scope =
            scopeAt > 0 && scopeAt + 1 < args.size() ? std::optional<qint64>(args[scopeAt + 1].toLongLong()) : std::nullopt;
        // The sixth argument is the repeat count unless it begins an option: "query DIR TEXT 1
        // --exact" runs five times.
        return query(args[2], args[3], args[4].toInt(), args.contains(QLatin1String("--exact")),
                     args.size() >= 6 && !args[5].startsWith(QLatin1String("--")) ? args[5].toInt() : 5, scope);
    }
    // Four arguments get through only when the last is --queries, so the count alone tells run
    // whether to print each query.
    if ((args.size() == 3 || (args.size() == 4 && args[3] == QLatin1String("--queries")))
        && args[1] == QLatin1String("run"))
        return run(args[2], sinceMain, mainOffsetMs, args.size() == 4);
    fprintf(stderr,
            "usage: bench_wordsearch make DIR [--questions N] [--branches M] [--words FILE] [--seed N] | "
            "run DIR [--queries]\n");
    return 2;
}
