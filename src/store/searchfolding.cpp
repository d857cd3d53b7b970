#include "store/searchfolding.h"
#include "store/sqliteengine.h"
#include "store/storeerror.h"
#include "core/letterfolding.h"
#include "core/textfolding.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include <cstring>
#include <string>
#include <vector>

namespace {
void foldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int length = sqlite3_value_bytes(argv[0]);
    thread_local std::string folded;
    foldUtf8(text ? text : "", length, folded);
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

// A LIKE pattern, read as SQLite's LIKE reads it (up to its first NUL). One that is "%", runs of
// plain characters and "%" again ("%run%run%") matches a text where its runs occur in that order,
// which memmem finds far faster than LIKE's character-by-character walk; any other goes to
// sqlite3_strlike, LIKE itself.
struct LikePattern
{
    std::string text;
    bool runsOnly = false;
    bool asciiLetters = false;
    bool folded = false;  // folding leaves it as it is
    std::vector<std::string> runs;  // A-Z lowered, as LIKE compares them
    // The runs with the letters the editor stores (U+0643 for U+06A9), where they differ: a folded
    // term is mostly stored so. Each of their characters folds to the run's.
    std::vector<std::string> storedRuns;
    // How often the stored bytes were looked at before folding, and found the runs: where the
    // texts store other letters than the typed ones, the look is given up.
    int rawLooks = 0;
    int rawFinds = 0;
    int rawMisses = 0;  // hits the look missed
};

bool asciiUpper(unsigned char b)
{
    return b >= 'A' && b <= 'Z';
}

LikePattern likePattern(const char *text)
{
    LikePattern p;
    p.text = text;
    const auto *s = reinterpret_cast<const unsigned char *>(p.text.data());
    const size_t n = p.text.size();
    std::string refolded;
    // Plain: LIKE reads each character of it back as its bytes (see foldUtf8).
    const bool plain = foldUtf8(p.text.data(), int(n), refolded);
    p.folded = refolded == p.text;
    p.runsOnly = n > 0 && s[0] == '%' && s[n - 1] == '%' && p.text.find('_') == std::string::npos && plain;
    if (!p.runsOnly)
        return p;
    std::string run;
    for (size_t i = 1; i < n; ++i) {
        if (s[i] == '%') {
            if (!run.empty())
                p.runs.push_back(run);
            run.clear();
        } else {
            p.asciiLetters = p.asciiLetters || asciiUpper(s[i]) || (s[i] >= 'a' && s[i] <= 'z');
            run.push_back(asciiUpper(s[i]) ? char(s[i] + 32) : char(s[i]));
        }
    }
    if (!p.folded || p.asciiLetters)
        return p;
    bool differ = false;
    for (const std::string &r : p.runs) {
        const std::string stored =
            foldPersianLetters(QString::fromUtf8(r.data(), qsizetype(r.size()))).toStdString();
        std::string back;
        if (!foldUtf8(stored.data(), int(stored.size()), back) || back != r)
            return p;
        differ = differ || stored != r;
        p.storedRuns.push_back(stored);
    }
    if (!differ)
        p.storedRuns.clear();
    return p;
}

// The folded form of the texts checked last, for the other terms of the same row: a condition
// reads each column once a term, and folding a long answer costs more than comparing it. A text
// is folded a part at a time, as far as a check needs: most candidates hold the term early.
struct FoldedValue
{
    std::string input;
    std::string folded;   // the folding of input[0, consumed)
    size_t consumed = 0;  // always where a character starts (no continuation byte), or the end
    bool plain = true;    // of what was folded: without NUL, each character its bytes for LIKE
    bool lowered = false;
    std::string lower;  // folded with A-Z lowered, made when a pattern needs it

    bool complete() const { return consumed == input.size(); }
    // Folds on by at least `bytes` more of the input, to a character's start. LIKE reads a
    // character from every byte that is no continuation byte, whatever came before it, so the
    // parts fold to what the whole text folds to.
    void foldMore(size_t bytes)
    {
        size_t end = bytes >= input.size() - consumed ? input.size() : consumed + bytes;
        while (end < input.size() && (static_cast<unsigned char>(input[end]) & 0xC0) == 0x80)
            ++end;
        if (end <= consumed)
            return;
        thread_local std::string part;
        plain = foldUtf8(input.data() + consumed, int(end - consumed), part) && plain;
        folded += part;
        consumed = end;
    }
    void foldAll() { foldMore(input.size()); }
};

FoldedValue &foldedValue(const char *text, size_t length)
{
    thread_local FoldedValue recent[2];
    thread_local int next = 0;
    for (FoldedValue &v : recent)
        if (v.input.size() == length && std::memcmp(v.input.data(), text, length) == 0)
            return v;
    FoldedValue &v = recent[next];
    next = 1 - next;
    v.input.assign(text, length);
    v.folded.clear();
    v.consumed = 0;
    v.plain = true;
    v.lowered = false;
    return v;
}

// Over plain UTF-8 a run (itself plain) found by its bytes starts and ends at characters: byte
// matches are LIKE's character matches.
bool runsOccur(const LikePattern &p, const std::string &text)
{
    const char *at = text.data();
    const char *end = text.data() + text.size();
    for (const std::string &run : p.runs) {
        const void *found = memmem(at, size_t(end - at), run.data(), run.size());
        if (!found)
            return false;
        at = static_cast<const char *>(found) + run.size();
    }
    return true;
}

enum class RawMatch { Found, NotFound, Unknown };

// Whether the runs of a plain, caseless pattern occur in order in the folded text, folding no
// more of it than it takes to find them (see rawRunsOccur for why a run found by its bytes is
// LIKE's, which holds for the folded text as it does for any).
RawMatch foldedRunsOccur(const LikePattern &p, FoldedValue &v)
{
    constexpr size_t kPart = 1024;
    size_t at = 0;  // where the next run is looked for
    for (const std::string &run : p.runs) {
        for (;;) {
            const void *found = memmem(v.folded.data() + at, v.folded.size() - at, run.data(), run.size());
            if (found) {
                at = size_t(static_cast<const char *>(found) - v.folded.data()) + run.size();
                while (at == v.folded.size() && !v.complete())
                    v.foldMore(kPart);
                if (at != v.folded.size() && (static_cast<unsigned char>(v.folded[at]) & 0xC0) == 0x80)
                    return RawMatch::Unknown;
                break;
            }
            if (v.complete())
                return RawMatch::NotFound;
            // The run may start in the part looked at already and end in the next.
            if (v.folded.size() >= run.size())
                at = std::max(at, v.folded.size() - run.size() + 1);
            v.foldMore(kPart);
        }
    }
    return memchr(v.folded.data(), 0, at) ? RawMatch::Unknown : RawMatch::Found;
}

// Whether the runs of a plain, caseless pattern occur in order in the stored bytes, found by
// memmem and read no further than the last run's end. LIKE reads a character from every byte
// that is no continuation byte (80-BF) on, whatever came before, so a run found by its bytes is
// read by LIKE as its own characters when no NUL comes before it (LIKE stops there) and no
// continuation byte right after it (its last character would take that byte): then Found, and a
// pattern ending in "%" matches whatever follows. NotFound when memmem finds no such order
// (which LIKE agrees with only over plain bytes); Unknown otherwise.
RawMatch rawRunsOccur(const std::vector<std::string> &runs, const char *text, int length)
{
    const char *at = text;
    const char *end = text + length;
    for (const std::string &run : runs) {
        const void *found = memmem(at, size_t(end - at), run.data(), run.size());
        if (!found)
            return RawMatch::NotFound;
        at = static_cast<const char *>(found) + run.size();
        if (at != end && (static_cast<unsigned char>(*at) & 0xC0) == 0x80)
            return RawMatch::Unknown;
    }
    return memchr(text, 0, size_t(at - text)) ? RawMatch::Unknown : RawMatch::Found;
}

void freePattern(void *p)
{
    delete static_cast<LikePattern *>(p);
}

// The arguments of a LIKE function (pattern, text): the pattern read once a statement, as LIKE
// refuses it when it is too long. Null when the result is already set: NULL for a NULL
// argument (as LIKE), or an error.
LikePattern *likeArguments(sqlite3_context *context, sqlite3_value **argv, const char **text, int *length)
{
    const auto *patternText = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (sqlite3_value_bytes(argv[0]) > limit) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return nullptr;
    }
    if (!patternText || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return nullptr;
    auto *pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        sqlite3_set_auxdata(context, 0, new LikePattern(likePattern(patternText)), freePattern);
        pattern = static_cast<LikePattern *>(sqlite3_get_auxdata(context, 0));
        if (!pattern) {
            sqlite3_result_error_nomem(context);
            return nullptr;
        }
    }
    *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!*text) {
        sqlite3_result_error_nomem(context);
        return nullptr;
    }
    *length = sqlite3_value_bytes(argv[1]);
    return pattern;
}

// qakb_fold_like(pattern, text) is qakb_fold(text) LIKE pattern, NULL included, made for
// checking many rows against the same few patterns.
void foldLikeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const char *text = nullptr;
    int length = 0;
    LikePattern *pattern = likeArguments(context, argv, &text, &length);
    if (!pattern)
        return;
    // A folded run found in the stored bytes is in the folded text too: folding keeps each of
    // its characters (the pattern is folded) and only maps or drops the characters around it;
    // so is a run with the letters the editor stores, each of which folds to the run's.
    // Looked for while it finds at least a quarter of the hits.
    const bool fast = pattern->runsOnly && !pattern->asciiLetters;
    const bool look = fast && pattern->folded && (pattern->rawLooks < 32 || pattern->rawFinds * 3 >= pattern->rawMisses);
    if (look) {
        ++pattern->rawLooks;
        if (rawRunsOccur(pattern->runs, text, length) == RawMatch::Found
            || (!pattern->storedRuns.empty() && rawRunsOccur(pattern->storedRuns, text, length) == RawMatch::Found)) {
            ++pattern->rawFinds;
            sqlite3_result_int(context, 1);
            return;
        }
    }
    FoldedValue &cached = foldedValue(text, size_t(length));
    if (fast) {
        const RawMatch match = foldedRunsOccur(*pattern, cached);
        if (look && match == RawMatch::Found)
            ++pattern->rawMisses;
        if (match == RawMatch::Found || (match == RawMatch::NotFound && cached.plain)) {
            sqlite3_result_int(context, match == RawMatch::Found);
            return;
        }
    }
    cached.foldAll();
    if (!pattern->runsOnly || !cached.plain) {
        sqlite3_result_int(context, sqlite3_strlike(pattern->text.c_str(), cached.folded.c_str(), 0) == 0);
        return;
    }
    if (pattern->asciiLetters && !cached.lowered) {
        cached.lower = cached.folded;
        for (char &c : cached.lower)
            if (asciiUpper(static_cast<unsigned char>(c)))
                c = char(c + 32);
        cached.lowered = true;
    }
    sqlite3_result_int(context, runsOccur(*pattern, pattern->asciiLetters ? cached.lower : cached.folded));
}

// qakb_text_like(pattern, text) is text LIKE pattern, NULL included: the exact search's check
// of the rows the word index offers, by memmem where LIKE would walk character by character.
void textLikeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const char *text = nullptr;
    int length = 0;
    LikePattern *pattern = likeArguments(context, argv, &text, &length);
    if (!pattern)
        return;
    if (pattern->runsOnly && !pattern->asciiLetters) {
        // Most candidates hold the term early: only the bytes up to it need to be plain.
        const RawMatch match = rawRunsOccur(pattern->runs, text, length);
        if (match == RawMatch::Found)
            sqlite3_result_int(context, 1);
        else if (match == RawMatch::NotFound && plainUtf8(text, length))
            sqlite3_result_int(context, 0);
        else
            sqlite3_result_int(context, sqlite3_strlike(pattern->text.c_str(), text, 0) == 0);
        return;
    }
    if (!pattern->runsOnly || !plainUtf8(text, length)) {
        sqlite3_result_int(context, sqlite3_strlike(pattern->text.c_str(), text, 0) == 0);
        return;
    }
    thread_local std::string lower;
    lower.assign(text, size_t(length));
    for (char &c : lower)
        if (asciiUpper(static_cast<unsigned char>(c)))
            c = char(c + 32);
    sqlite3_result_int(context, runsOccur(*pattern, lower));
}
}

void registerSearchFolding(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteEngine::handle(db);
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = handle
        ? sqlite3_create_function_v2(handle, "qakb_fold", 1, flags, nullptr, foldFunction, nullptr, nullptr, nullptr)
        : SQLITE_MISUSE;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "qakb_fold_like", 2, flags, nullptr, foldLikeFunction, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(handle, "qakb_text_like", 2, flags, nullptr, textLikeFunction, nullptr, nullptr,
                                        nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(QStringLiteral("Cannot add the search folding to the connection (%1)").arg(rc));
}
