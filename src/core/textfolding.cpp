#include "core/textfolding.h"

#include <array>
#include <cstdint>
#include <string>

char16_t foldUnit(char16_t c)
{
    if (c < 0x0600)
        return c;
    if (c <= 0x06FF) {
        if ((c >= 0x0610 && c <= 0x061A) || c == 0x061C || c == 0x0640 || (c >= 0x064B && c <= 0x065F) || c == 0x0670
            || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED))
            return 0;
        if (c >= 0x0660 && c <= 0x0669)
            return char16_t(u'0' + (c - 0x0660));
        if (c >= 0x06F0 && c <= 0x06F9)
            return char16_t(u'0' + (c - 0x06F0));
        switch (c) {
        case 0x064A:
        case 0x0649:
        case 0x0626: return 0x06CC;
        case 0x0643: return 0x06A9;
        case 0x0622:
        case 0x0623:
        case 0x0625:
        case 0x0671: return 0x0627;
        case 0x0624: return 0x0648;
        case 0x0629:
        case 0x06C0: return 0x0647;
        default: return c;
        }
    }
    if (c >= 0x200C && c <= 0x200F)
        return 0;
    return c;
}

QString foldForSearch(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (const char16_t f = foldUnit(ch.unicode()))
            out.append(QChar(f));
    return out;
}

FoldedText foldWithPositions(const QString &text)
{
    FoldedText f;
    f.text.reserve(text.size());
    f.source.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (const char16_t u = foldUnit(text[i].unicode())) {
            f.text.append(QChar(u));
            f.source.append(i);
        }
    }
    return f;
}

namespace {
// The length of the well-formed UTF-8 character at s[i] that LIKE reads back as itself (no
// surrogate, no U+FFFD-FFFF), or 0.
int plainCharLength(const unsigned char *s, int i, int length)
{
    const unsigned char b = s[i];
    int more = 0;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        more = 1;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (length - i <= more)
        return 0;
    for (int k = 1; k <= more; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)
        || (c >= 0xFFFD && c <= 0xFFFF))
        return 0;
    return more + 1;
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The bits a lead byte gives its character, as SQLite reads them (its sqlite3Utf8Trans1).
std::uint32_t leadBits(unsigned char b)
{
    if (b < 0xE0)
        return b & 0x1F;
    if (b < 0xF0)
        return b & 0x0F;
    if (b < 0xF8)
        return b & 0x07;
    if (b < 0xFC)
        return b & 0x03;
    return b < 0xFE ? (b & 0x01) : 0;
}

void appendUtf8(std::string &out, std::uint32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}
}

bool foldUtf8(const char *in, int length, std::string &out)
{
    // foldUnit over U+0600-06FF, looked up: most characters of a Persian text are there.
    static const auto arabicBlock = [] {
        std::array<char16_t, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[size_t(i)] = foldUnit(char16_t(0x0600 + i));
        return table;
    }();
    out.clear();
    out.reserve(size_t(length));
    const auto *s = reinterpret_cast<const unsigned char *>(in);
    bool plain = true;
    // Unchanged bytes are copied a run at a time: out gets in[kept, i) before each change.
    int kept = 0;
    int i = 0;
    // Writes the folded form of a character read from in[i, next), which ends the run kept.
    const auto replace = [&](int next, std::uint32_t c) {
        out.append(in + kept, size_t(i - kept));
        if (c != 0)
            appendUtf8(out, c);
        i = kept = next;
    };
    while (i < length) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            plain = plain && b != 0;
            ++i;
        } else if (b >= 0xD8 && b <= 0xDB && i + 1 < length && isContinuation(s[i + 1])
                   && (i + 2 == length || !isContinuation(s[i + 2]))) {
            // A whole character of U+0600-06FF, where every rule but U+200C-200F applies.
            const char16_t c = char16_t(((b & 0x1F) << 6) | (s[i + 1] & 0x3F));
            const char16_t f = arabicBlock[c - 0x0600];
            if (f != c)
                replace(i + 2, f);
            else
                i += 2;
        } else if (b < 0xC0) {
            // A continuation byte without a lead: LIKE reads it as the character of its value.
            plain = false;
            replace(i + 1, b);
        } else {
            // Read as SQLite's LIKE and the index's tokenizer read it: the lead byte and every
            // continuation byte after it, whatever their number. What they would read back
            // otherwise is written as the character they read (U+FFFD for what is no character),
            // so that the folded text reads the same characters, each folded, whatever its
            // neighbours became.
            std::uint32_t c = leadBits(b);
            int next = i + 1;
            while (next < length && isContinuation(s[next])) {
                c = (c << 6) + (s[next] & 0x3F);
                ++next;
            }
            if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE || c > 0x10FFFF)
                c = 0xFFFD;
            const bool whole = plainCharLength(s, i, length) == next - i;
            plain = plain && whole;
            const std::uint32_t f = c < 0x10000 ? foldUnit(char16_t(c)) : c;
            if (whole && f == c)
                i = next;
            else
                replace(next, f);
        }
    }
    out.append(in + kept, size_t(length - kept));
    return plain;
}

bool plainUtf8(const char *in, int length)
{
    const auto *s = reinterpret_cast<const unsigned char *>(in);
    for (int i = 0; i < length;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            if (b == 0)
                return false;
            ++i;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // Two bytes (all of Persian and Arabic): always a character of U+0080-07FF.
            if (i + 1 >= length || (s[i + 1] & 0xC0) != 0x80)
                return false;
            i += 2;
        } else {
            const int n = plainCharLength(s, i, length);
            if (n == 0)
                return false;
            i += n;
        }
    }
    return true;
}
