/*
 * Makes and checks password hashes in three forms: Argon2id strings from libsodium, salted
 * PBKDF2-SHA256 strings, and unsalted MD5 digests. fitPassword() joins them: a stored hash decides
 * alone when there is one, and the MD5 digest is tried only without it. Stored text must match its
 * expected form exactly, costs included, before a key is derived from it. The answer also tells
 * the caller whether the hash is due for renewal.
 */
#include "core/passworddigest.h"
#include "core/errors.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <sodium.h>

namespace {
const QLatin1String kPbkdf2Scheme("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// sodium_init gives 0 the first time, 1 when already done and -1 on failure, hence the test for >=
// 0.
bool sodiumReady()
{
    // sodium_init may be called from any thread and more than once; its result is what counts.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toLower();
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              quint64(length));
}

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A decimal number as the program writes it: digits only, no leading zero, at most 9 of them.
bool readNumber(const QByteArray &text, qsizetype &at, unsigned long long *value)
{
    const qsizetype start = at;
    // Stops after ten digits, one more than allowed, which is enough to refuse the number. at
    // moves even on failure, so a caller must give up then.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 10)
        ++at;
    const qsizetype length = at - start;
    // "65536" and "0" pass, "065536" does not. Nine digits also fit an int.
    if (length == 0 || length > 9 || (length > 1 && text[start] == '0'))
        return false;
    *value = text.mid(start, length).toULongLong();
    return true;
}

bool takeLiteral(const QByteArray &text, qsizetype &at, const char *literal)
{
    const qsizetype n = qstrlen(literal);
    // The length is tested first, so the comparison stays inside the text.
    if (text.size() - at < n || qstrncmp(text.constData() + at, literal, size_t(n)) != 0)
        return false;
    at += n;
    return true;
}

// Unpadded base64 of exactly bytes bytes, in the one form an encoder writes (the bits past the
// last byte are zero).
bool takeUnpaddedBase64(const QByteArray &text, qsizetype &at, int bytes)
{
    // Rounds up to whole characters of 6 bits: 16 bytes need (64 + 2) / 3 = 22, 32 bytes need (128
    // + 2) / 3 = 43.
    const qsizetype chars = (qsizetype(bytes) * 4 + 2) / 3;
    if (text.size() - at < chars)
        return false;
    const QByteArray part = text.mid(at, chars);
    for (char c : part)
        if (!isBase64Char(c))
            return false;
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::AbortOnBase64DecodingErrors);
    // 22 characters carry 132 bits for 128 of data, so several texts could decode to the same
    // bytes. Encoding again and comparing admits just one.
    if (!decoded || decoded.decoded.size() != bytes || decoded.decoded.toBase64(QByteArray::OmitTrailingEquals) != part)
        return false;
    at += chars;
    return true;
}

// Exactly what crypto_pwhash_str writes for Argon2id, with costs in the accepted range.
bool isWellFormedArgon2id(const QByteArray &text)
{
    qsizetype at = 0;
    unsigned long long memory = 0, passes = 0;
    // at is the shared cursor: each step starts where the last one ended, so the order is the
    // format itself. The final test refuses anything after the hash.
    if (!takeLiteral(text, at, "$argon2id$v=19$m=") || !readNumber(text, at, &memory) || !takeLiteral(text, at, ",t=")
        || !readNumber(text, at, &passes) || !takeLiteral(text, at, ",p=1$")
        || !takeUnpaddedBase64(text, at, kSaltBytes) || !takeLiteral(text, at, "$")
        || !takeUnpaddedBase64(text, at, kHashBytes) || at != text.size())
        return false;
    using namespace PasswordHash;
    // Two numbers of at most nine digits multiply to less than 10^18, so the product cannot
    // overflow. The limits on it bound the memory and time a stored string can ask of verify().
    const unsigned long long work = memory * passes;
    return memory >= kMinMemoryKiB && memory <= kMaxMemoryKiB && passes >= 1 && passes <= kMaxPasses && work >= kMinWork
        && work <= kMaxWork;
}

// "pbkdf2-sha256$<iterations>$<16 bytes, base64>$<32 bytes, base64>" as this program wrote it.
bool readPbkdf2(const QString &stored, int *iterations, QByteArray *salt, QByteArray *hash)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPbkdf2Scheme)
        return false;
    const QByteArray count = parts[1].toLatin1();
    qsizetype at = 0;
    unsigned long long n = 0;
    // The cursor must reach the end, so digits followed by anything else are refused.
    if (!readNumber(count, at, &n) || at != count.size() || n < PasswordHash::kIterations
        || n > PasswordHash::kMaxIterations)
        return false;
    const auto exactBase64 = [](const QString &text, int bytes, QByteArray *out) {
        const QByteArray ascii = text.toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
        // Here the padding is required: 16 bytes take 24 characters with "==", 32 take 44 with
        // "=". The last comparison catches characters that Latin-1 cannot carry.
        if (!decoded || decoded.decoded.size() != bytes || decoded.decoded.toBase64() != ascii
            || QString::fromLatin1(ascii) != text)
            return false;
        *out = decoded.decoded;
        return true;
    };
    if (!exactBase64(parts[2], kSaltBytes, salt) || !exactBase64(parts[3], kHashBytes, hash))
        return false;
    *iterations = int(n);
    return true;
}

bool isArgon2id(const QString &stored)
{
    // Looks at the prefix alone; a damaged string of this kind is then refused by verify(), not
    // tried as PBKDF2.
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool isWellFormedDigest(const QString &digest)
{
    if (digest.size() != 32)
        return false;
    // Lower case only, as md5Hex() writes it, because digests are later compared byte by byte.
    for (QChar c : digest)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}
}

QString passwordDigest(const QString &password)
{
    return md5Hex(password.toUtf8());
}

QString legacyPasswordDigest(const QString &password)
{
    QByteArray bytes;
    bytes.reserve(password.size());
    // One byte per UTF-16 unit, as the old conversion did.
    for (QChar c : password)
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return md5Hex(bytes);
}

QString PasswordHash::make(const QString &password)
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // libsodium picks the salt and writes it into the string with the costs, so nothing else need
    // be stored. It takes memory in bytes, hence the factor 1024.
    if (!sodiumReady()
        || crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), kPasses, size_t(kMemoryKiB * 1024),
                                 crypto_pwhash_ALG_ARGON2ID13)
            != 0)
        throw AppError(QStringLiteral("the password hash could not be made (out of memory)"));
    return QString::fromLatin1(out);
}

QString PasswordHash::makePbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    // The field order is the one readPbkdf2() splits. A salt of other than 16 bytes, or an
    // iteration count outside its limits, gives a string verify() refuses.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPbkdf2Scheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations, kHashBytes).toBase64()));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    if (isArgon2id(stored)) {
        const QByteArray text = stored.toLatin1();
        // Checked before libsodium runs, because it takes its memory and passes from the string
        // itself.
        if (QString::fromLatin1(text) != stored || !isWellFormedArgon2id(text) || !sodiumReady())
            return false;
        const QByteArray utf8 = password.toUtf8();
        return crypto_pwhash_str_verify(text.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    }
    int iterations = 0;
    QByteArray salt, hash;
    // Empty text and unknown schemes end here as a mismatch.
    if (!readPbkdf2(stored, &iterations, &salt, &hash))
        return false;
    return equalInConstantTime(derive(password, salt, iterations, kHashBytes), hash);
}

bool PasswordHash::needsRenewal(const QString &stored)
{
    // A PBKDF2 string is always due for renewal, even at its highest iteration count.
    if (!isArgon2id(stored) || !sodiumReady())
        return true;
    // Non-zero both for costs other than today's and for a string libsodium cannot read.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kPasses, size_t(kMemoryKiB * 1024)) != 0;
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Returning early on length tells nothing of the content.
    if (a.size() != b.size())
        return false;
    // volatile: the compiler must not turn the loop into an early exit.
    volatile unsigned char diff = 0;
    // Gathers the differing bits of all bytes; once set, a bit stays set: 0x61 against 0x62 leaves
    // 0x03 whatever follows.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff = diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return diff == 0;
}

PasswordFit fitPassword(const QString &password, const QString &passHash, const QString &legacyDigest)
{
    if (password.isEmpty())
        return PasswordFit::None;
    if (!passHash.isEmpty()) {
        // A mismatch is final: the MD5 digest is not consulted while a hash exists.
        if (!PasswordHash::verify(password, passHash))
            return PasswordFit::None;
        return PasswordHash::needsRenewal(passHash) ? PasswordFit::HashToRenew : PasswordFit::Hash;
    }
    if (!isWellFormedDigest(legacyDigest))
        return PasswordFit::None;
    const QByteArray stored = legacyDigest.toLatin1();
    // Both forms are always computed and compared, so the time says nothing about which fitted.
    const bool utf8Fits = equalInConstantTime(passwordDigest(password).toLatin1(), stored);
    const bool oldFormFits = equalInConstantTime(legacyPasswordDigest(password).toLatin1(), stored);
    // For an ASCII password both forms give the same digest, so this branch must come first or
    // "abcd" would be reported as ambiguous.
    if (utf8Fits) {
        // A "?" typed in an ASCII password is also what the old form made of any non-ASCII
        // character: the owner's password may be "abءd" when "ab?d" was typed.
        const bool couldBeOldForm = isAscii(password) && password.contains(QLatin1Char('?'));
        return couldBeOldForm ? PasswordFit::LegacyAmbiguous : PasswordFit::Legacy;
    }
    // Only the old form fits: "abءd" typed against the digest of "ab?d". Another non-ASCII letter
    // in that place would fit as well, so the match is ambiguous.
    return oldFormFits ? PasswordFit::LegacyAmbiguous : PasswordFit::None;
}
