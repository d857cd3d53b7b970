#include "core/storedtext.h"

namespace {
// The length of the well-formed sequence at p (1 to 4), or 0 when the bytes there are not one;
// then *subpart is how many bytes the maximal subpart of a sequence takes (at least 1).
int sequenceAt(const unsigned char *p, const unsigned char *end, int *subpart)
{
    const unsigned char b = p[0];
    *subpart = 1;
    if (b < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (b == 0xED)
            high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (p + i >= end || p[i] < lo || p[i] > hi)
            return 0;
        *subpart = i + 1;
    }
    return length;
}

// Calls sound(p, n) for every well-formed sequence and malformed() for every malformed one.
template<typename Sound, typename Malformed>
void walk(const QByteArray &bytes, Sound sound, Malformed malformed)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        int subpart = 1;
        const int n = sequenceAt(p, end, &subpart);
        if (n == 0) {
            malformed();
            p += subpart;
        } else {
            sound(p, n);
            p += n;
        }
    }
}
}

int StoredText::flaws(const QByteArray &bytes)
{
    int found = Sound;
    walk(
        bytes, [&found](const unsigned char *p, int) { found |= *p == 0 ? Nul : Sound; },
        [&found] { found |= Malformed; });
    return found;
}

QString StoredText::mended(const QByteArray &bytes)
{
    QByteArray sound;
    sound.reserve(bytes.size());
    walk(
        bytes,
        [&sound](const unsigned char *p, int n) {
            if (*p != 0)
                sound.append(reinterpret_cast<const char *>(p), n);
        },
        [&sound] { sound += "\xEF\xBF\xBD"; });
    return QString::fromUtf8(sound);
}
