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

// The salted, slow hash every new or changed password is stored as: Argon2id in libsodium's
// text form ("$argon2id$v=19$m=65536,t=2,p=1$<salt>$<hash>"). Hashes stored before as
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (PBKDF2-HMAC-SHA256, base64) are still checked and
// are renewed at the next sign-in. A knowledge base may come from elsewhere, so a stored text is
// checked only when it has exactly the form this program writes, with costs in a fixed range:
// anything else never matches, and never makes a check slow.
namespace PasswordHash {
// Argon2id as libsodium's "interactive" level: 2 passes over 64 MiB, above OWASP's minimum
// (19 MiB, 2 passes); bench_passwordhash prints what one check costs.
constexpr unsigned long long kPasses = 2;
constexpr unsigned long long kMemoryKiB = 65536;
// Stored Argon2id costs accepted: from OWASP's minimum work up to twice the program's own.
constexpr unsigned long long kMinMemoryKiB = 19456;
constexpr unsigned long long kMaxMemoryKiB = 262144;
constexpr unsigned long long kMaxPasses = 8;
constexpr unsigned long long kMinWork = 19456ULL * 2;
constexpr unsigned long long kMaxWork = kPasses * kMemoryKiB * 2;

// The iteration count every PBKDF2 hash was stored with; a stored count outside
// [kIterations, kMaxIterations] is not ours.
constexpr int kIterations = 50000;
constexpr int kMaxIterations = 4 * kIterations;

// A fresh random salt from the system's generator; Argon2id. Throws AppError when the hash
// cannot be made (out of memory).
QString make(const QString &password);
// The hash as stored before Argon2id, for tests and the benchmark.
QString makePbkdf2(const QString &password, const QByteArray &salt, int iterations = kIterations);
// False for a wrong password and for a text that is not a well-formed hash of either kind.
bool verify(const QString &password, const QString &stored);
// True when a stored hash that fitted should be replaced by make()'s: PBKDF2, or Argon2id with
// other costs than the program's own.
bool needsRenewal(const QString &stored);
}

// Byte-wise equality whose time depends only on the lengths, never on where the texts differ.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b);

// How a typed password fits an account's stored values.
enum class PasswordFit {
    None,             // wrong password (or an empty one, which never fits): refuse
    Hash,             // fits the salted hash
    HashToRenew,      // fits a salted hash of an older kind or cost: store make()'s instead
    Legacy,           // fits the MD5 digest of an account without a hash, unambiguously
    LegacyAmbiguous,  // fits the digest only as far as the old "?" form can tell: other
                      // passwords of the same length fit as well, so it proves nothing
};

// An account with a salted hash is checked against it alone; only an account without one is
// checked against the MD5 forms.
PasswordFit fitPassword(const QString &password, const QString &passHash, const QString &legacyDigest);
