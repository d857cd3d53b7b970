#pragma once
#include <QByteArray>
#include <QString>

// MD5 of the password's UTF-8 bytes as 32 lower-case hex digits. For ASCII passwords this is
// the same digest the knowledge base has always stored. Only read to recognise accounts that
// have no salted hash yet.
QString passwordDigest(const QString &password);

// The digest as older knowledge bases stored it: every non-ASCII character became '?' first,
// so all Persian passwords of one length collided. Only read to recognise such accounts.
QString legacyPasswordDigest(const QString &password);

// The salted, slow hash every new or changed password is stored as, in a self-describing text:
// "pbkdf2-sha256$<iterations>$<salt in base64>$<hash in base64>" (PBKDF2-HMAC-SHA256).
namespace PasswordHash {
// About 70 ms of processor time for one check on the development machine (bench_passwordhash).
constexpr int kIterations = 50000;
// A stored text asking for more is not ours and is refused rather than run for minutes.
constexpr int kMaxIterations = 10000000;

// A fresh random salt from the system's generator.
QString make(const QString &password);
QString make(const QString &password, const QByteArray &salt, int iterations = kIterations);
// False for a wrong password and for a text that is not a well-formed hash of this kind.
bool verify(const QString &password, const QString &stored);
}

// Byte-wise equality whose time depends only on the lengths, never on where the texts differ.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

// How a typed password fits an account's stored values.
enum class PasswordFit {
    None,             // wrong password: refuse
    Hash,             // fits the salted hash
    Legacy,           // fits the MD5 digest of an account without a hash, unambiguously
    LegacyAmbiguous,  // fits the digest only as far as the old "?" form can tell: other
                      // passwords of the same length fit as well
};

// An account with a salted hash is checked against it alone; only an account without one is
// checked against the MD5 forms.
PasswordFit fitPassword(const QString &password, const QString &passHash, const QString &legacyDigest);
