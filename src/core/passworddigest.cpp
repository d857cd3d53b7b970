#include "core/passworddigest.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {
const QLatin1String kScheme("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toLower();
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              quint64(length));
}

bool decodeBase64(const QString &text, QByteArray *bytes)
{
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.isEmpty())
        return false;
    *bytes = result.decoded;
    return true;
}

bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 128)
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
    std::array<quint32, kSaltBytes / 4> words;
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return make(password, QByteArray(reinterpret_cast<const char *>(words.data()), kSaltBytes));
}

QString PasswordHash::make(const QString &password, const QByteArray &salt, int iterations)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations, kHashBytes).toBase64()));
}

bool PasswordHash::verify(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    QByteArray salt, hash;
    if (!ok || iterations < 1 || iterations > kMaxIterations || !decodeBase64(parts[2], &salt)
        || !decodeBase64(parts[3], &hash) || hash.size() > 64)
        return false;
    return equalInConstantTime(derive(password, salt, iterations, int(hash.size())), hash);
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // volatile: the compiler must not turn the loop into an early exit.
    volatile unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff = diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return diff == 0;
}

PasswordFit fitPassword(const QString &password, const QString &passHash, const QString &legacyDigest)
{
    if (!passHash.isEmpty())
        return PasswordHash::verify(password, passHash) ? PasswordFit::Hash : PasswordFit::None;
    const QByteArray stored = legacyDigest.toUtf8();
    // Both forms are always computed and compared, so the time says nothing about which fitted.
    const bool utf8Fits = equalInConstantTime(passwordDigest(password).toLatin1(), stored);
    const bool oldFormFits = equalInConstantTime(legacyPasswordDigest(password).toLatin1(), stored);
    if (utf8Fits) {
        // A "?" typed in an ASCII password is also what the old form made of any non-ASCII
        // character: the owner's password may be "abءd" when "ab?d" was typed.
        const bool couldBeOldForm = isAscii(password) && password.contains(QLatin1Char('?'));
        return couldBeOldForm ? PasswordFit::LegacyAmbiguous : PasswordFit::Legacy;
    }
    return oldFormFits ? PasswordFit::LegacyAmbiguous : PasswordFit::None;
}
