/*
 * Checks the password records against fixed values: the MD5 digests of old accounts, the PBKDF2
 * and Argon2id strings, and the grade fitPassword gives a typed password for a stored hash and a
 * stored digest. Two helpers build records directly with Qt's PBKDF2 and with libsodium, so a row
 * can choose costs and sizes of its own. A slot ending in _data fills the table that Qt Test
 * feeds, row by row, to the slot of the same name without the ending. The slots share only the
 * constants at the top, so they can run alone and in any order.
 */
#include "core/passworddigest.h"

#include <QPasswordDigestor>
#include <QtTest>
#include <sodium.h>

// A test column and QFETCH carry values in a QVariant, which needs the type declared. The macro
// must stand at global scope, so it cannot move into the namespace below.
Q_DECLARE_METATYPE(PasswordFit)

namespace {
// Seven characters but ten UTF-8 bytes: the three Persian letters take two each. The question mark
// is a real one, the sign the old digest also puts in place of other letters.
const QString kPassword = QStringLiteral("رمز ab?");
const QByteArray kSalt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Count, salt and hash length are free, so a row can bend one of them while the password stays
// right. PBKDF2 output of one length is a prefix of a longer one: a 1-byte hash is the first byte
// of the 32-byte hash, and a refusal must come from the form.
QString pbkdf2(int iterations, const QByteArray &salt, int hashBytes, const QString &password = kPassword)
{
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                                               iterations, quint64(hashBytes));
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

// A real libsodium hash of the password with the given costs and algorithm.
QString sodiumHash(unsigned long long passes, unsigned long long memoryKiB,
                   int algorithm = crypto_pwhash_ALG_ARGON2ID13)
{
    // The size includes the closing zero that libsodium writes, which is where fromLatin1 stops.
    char out[crypto_pwhash_STRBYTES];
    const QByteArray utf8 = kPassword.toUtf8();
    // sodium_init returns 1 when the library was already set up, so only a negative result is a
    // failure. libsodium takes memory in bytes: 19456 KiB becomes 19,922,944. The empty string
    // returned on failure cannot pass for a record that should fit.
    if (sodium_init() < 0
        || crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), passes, size_t(memoryKiB * 1024),
                                 algorithm)
            != 0)
        return QString();
    return QString::fromLatin1(out);
}
}

// Password records: what the program stores, and that a record it did not write never fits.
class TestPasswordHash : public QObject
{
    Q_OBJECT
private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // RFC 1321 test suite.
        QTest::newRow("empty") << ""
                               << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("a") << "a"
                           << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("abc") << "abc"
                             << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("message digest") << "message digest"
                                        << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("alphabet") << "abcdefghijklmnopqrstuvwxyz"
                                  << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("alnum") << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                               << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("digits") << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
                                << "57edf4a22be3c955ac49da2e2107b67a";
        // UTF-8 bytes of a Persian password (md5 of d8 b3 d9 84 d8 a7 d9 85).
        QTest::newRow("persian") << QStringLiteral("سلام") << "78903c575b0dda53c4a7644a2dd36d0e";
    }
    void digest()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(passwordDigest(text), digest);
    }

    void persianPasswordsNoLongerCollide()
    {
        // Both words have four letters, which is why their old forms are alike; a fifth letter
        // would give a fifth question mark.
        const QString a = QStringLiteral("سلام"), b = QStringLiteral("کتاب");
        QVERIFY(passwordDigest(a) != passwordDigest(b));
        // The old form turned both into "????"; it is still computed to recognise old accounts.
        QCOMPARE(legacyPasswordDigest(a), legacyPasswordDigest(b));
        QCOMPARE(legacyPasswordDigest(a), passwordDigest(QStringLiteral("????")));
        // ASCII text passes through the old form unchanged, so for it both functions give one
        // digest.
        QCOMPARE(legacyPasswordDigest(QStringLiteral("abc")), passwordDigest(QStringLiteral("abc")));
    }

    void argon2idIsWhatIsStored()
    {
        const QString a = PasswordHash::make(kPassword);
        const QString b = PasswordHash::make(kPassword);
        // The costs come from the constants here, while the rows of tamperedRecordsNeverFit spell
        // out 50000, 65536 and 2. If a constant changes, their replacements find nothing, the
        // record stays good, and those rows fail until they are updated.
        QVERIFY2(a.startsWith(QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$")
                                  .arg(PasswordHash::kMemoryKiB)
                                  .arg(PasswordHash::kPasses)),
                 qPrintable(a));
        QVERIFY(a != b);  // a salt of its own for every account
        QVERIFY(PasswordHash::verify(kPassword, a) && PasswordHash::verify(kPassword, b));
        QVERIFY(!PasswordHash::needsRenewal(a));
        for (const QString &other : {QStringLiteral("رمز ab"), QStringLiteral("رمز ab? "), QStringLiteral("کتب ab?"),
                                     QStringLiteral("رمز AB?"), QString()})
            QVERIFY2(!PasswordHash::verify(other, a), qPrintable(other));
    }

    void pbkdf2KeepsWorking()
    {
        // RFC 7914, section 11: PBKDF2-HMAC-SHA256 of "passwd" with salt "salt", 1 iteration.
        const QString known = PasswordHash::makePbkdf2("passwd", "salt", 1);
        // Fields are counted from zero: algorithm, count, salt, and then the hash as field 3.
        QCOMPARE(QByteArray::fromBase64(known.section('$', 3, 3).toLatin1()).toHex(),
                 QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"));
        // What the program stored before Argon2id: checked, and due for renewal.
        const QString stored = PasswordHash::makePbkdf2(kPassword, kSalt);
        // Comparing the whole text also pins the default count, the 32-byte length and the
        // separators of makePbkdf2.
        QCOMPARE(stored, pbkdf2(PasswordHash::kIterations, kSalt, 32));
        QVERIFY(PasswordHash::verify(kPassword, stored));
        QVERIFY(!PasswordHash::verify(QStringLiteral("رمز ab"), stored));
        QVERIFY(PasswordHash::needsRenewal(stored));
    }

    // Each record holds the right password, but not in a form this program writes: a hash cut
    // to one byte, a cost that makes a check take minutes or none at all, another algorithm.
    void tamperedRecordsNeverFit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fits");
        const QString goodPbkdf2 = pbkdf2(PasswordHash::kIterations, kSalt, 32);
        const QString goodArgon = PasswordHash::make(kPassword);
        QTest::newRow("PBKDF2 as written") << goodPbkdf2 << true;
        // The highest count still fits, and so does kIterations in the row above: the range
        // includes both ends, and the rows one below and one above it fix the bounds.
        QTest::newRow("PBKDF2, the highest count") << pbkdf2(PasswordHash::kMaxIterations, kSalt, 32) << true;
        // The byte is the right one, so a comparison over the stored length alone would accept it,
        // along with about one in 256 other passwords.
        QTest::newRow("PBKDF2, a hash of one byte") << pbkdf2(PasswordHash::kIterations, kSalt, 1) << false;
        QTest::newRow("PBKDF2, a hash of 64 bytes") << pbkdf2(PasswordHash::kIterations, kSalt, 64) << false;
        QTest::newRow("PBKDF2, a salt of 4 bytes") << pbkdf2(PasswordHash::kIterations, "salt", 32) << false;
        QTest::newRow("PBKDF2, 1 iteration") << pbkdf2(1, kSalt, 32) << false;
        QTest::newRow("PBKDF2, one iteration too few") << pbkdf2(PasswordHash::kIterations - 1, kSalt, 32) << false;
        QTest::newRow("PBKDF2, one iteration too many") << pbkdf2(PasswordHash::kMaxIterations + 1, kSalt, 32) << false;
        // The count is edited in the text and not derived, which keeps the table quick to build.
        // The hash then no longer belongs to the count.
        QTest::newRow("PBKDF2, 10,000,000 iterations") << QString(goodPbkdf2).replace("$50000$", "$10000000$") << false;
        QTest::newRow("PBKDF2, a leading zero") << QString(goodPbkdf2).replace("$50000$", "$050000$") << false;
        // The 16-byte salt ends in two padding signs and the 32-byte hash in one. Qt's decoder
        // also reads base64 without them, so decoding alone would not turn this record down.
        QTest::newRow("PBKDF2, base64 without padding") << QString(goodPbkdf2).remove('=') << false;
        QTest::newRow("PBKDF2, a part more") << goodPbkdf2 + "$" << false;
        QTest::newRow("PBKDF2, another digest") << QString(goodPbkdf2).replace("sha256", "sha1") << false;
        QTest::newRow("Argon2id as written") << goodArgon << true;
        // 19 MiB and two passes are less memory than make uses, yet fit: verify accepts a range of
        // costs, not one setting.
        QTest::newRow("Argon2id, OWASP's minimum") << sodiumHash(2, 19456) << true;
        QTest::newRow("Argon2id, 8 MiB") << sodiumHash(2, 8192) << false;
        QTest::newRow("Argon2id, too little work") << sodiumHash(1, 19456) << false;
        // An ordinary hash of the right password, with the three passes libsodium requires for
        // Argon2i; the algorithm alone rules it out.
        QTest::newRow("Argon2i") << sodiumHash(3, 65536, crypto_pwhash_ALG_ARGON2I13) << false;
        QTest::newRow("Argon2id, 4 GiB") << QString(goodArgon).replace("m=65536", "m=4194304") << false;
        QTest::newRow("Argon2id, 1000 passes") << QString(goodArgon).replace(",t=2,", ",t=1000,") << false;
        QTest::newRow("Argon2id, 4 lanes") << QString(goodArgon).replace(",p=1$", ",p=4$") << false;
        QTest::newRow("Argon2id, version 16") << QString(goodArgon).replace("$v=19$", "$v=16$") << false;
        QTest::newRow("Argon2id, hash cut short") << goodArgon.left(goodArgon.size() - 1) << false;
        QTest::newRow("Argon2id, a blank after it") << goodArgon + " " << false;
        QTest::newRow("an MD5 digest") << passwordDigest(kPassword) << false;
        QTest::newRow("empty") << QString() << false;
    }
    // The digest given to fitPassword is that of the right password, so it would fit if it were
    // looked at. The 8 MiB record must therefore give None, while the "empty" row, which has no
    // hash, leaves the decision to the digest and gives a fit.
    void tamperedRecordsNeverFit()
    {
        QFETCH(QString, stored);
        QFETCH(bool, fits);
        QVERIFY(!stored.isEmpty() || !fits);
        QCOMPARE(PasswordHash::verify(kPassword, stored), fits);
        // A salted hash, good or bad, is never passed over for an old digest.
        QCOMPARE(fitPassword(kPassword, stored, passwordDigest(kPassword)) != PasswordFit::None,
                 fits || stored.isEmpty());
    }

    void passwordFit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("passHash");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<PasswordFit>("fit");
        // The question mark matters: "abءd" has the old form "ab?d", so the rows with another
        // letter there show that a salted hash does not share the old confusion.
        const QString hashed = PasswordHash::make(QStringLiteral("ab?d"));
        const QString older = PasswordHash::makePbkdf2(QStringLiteral("ab?d"), kSalt);
        QTest::newRow("hash, right") << "ab?d" << hashed << "" << PasswordFit::Hash;
        QTest::newRow("hash, non-ASCII in place of ?") << "abءd" << hashed << "" << PasswordFit::None;
        QTest::newRow("hash, with a stale digest of another password")
            << "old" << hashed << passwordDigest("old") << PasswordFit::None;
        QTest::newRow("older hash, right") << "ab?d" << older << "" << PasswordFit::HashToRenew;
        QTest::newRow("older hash, wrong") << "abءd" << older << "" << PasswordFit::None;
        // The hash does belong to the empty password, but an empty entry is refused whatever is
        // stored.
        QTest::newRow("hash of the empty password") << "" << PasswordHash::make(QString()) << "" << PasswordFit::None;
        QTest::newRow("ASCII digest, right") << "secret"
                                             << "" << passwordDigest("secret") << PasswordFit::Legacy;
        QTest::newRow("ASCII digest, wrong") << "Secret"
                                             << "" << passwordDigest("secret") << PasswordFit::None;
        QTest::newRow("ASCII digest in capitals") << "secret"
                                                  << "" << passwordDigest("secret").toUpper() << PasswordFit::None;
        QTest::newRow("digest with a blank") << "secret"
                                             << "" << passwordDigest("secret") + " " << PasswordFit::None;
        QTest::newRow("UTF-8 digest, right") << "سلام"
                                             << "" << passwordDigest("سلام") << PasswordFit::Legacy;
        // The old forms of the two words are equal, but the stored digest is of the UTF-8 bytes,
        // so only the right word fits.
        QTest::newRow("UTF-8 digest, same length") << "کتاب"
                                                   << "" << passwordDigest("سلام") << PasswordFit::None;
        QTest::newRow("old form, right") << "سلام"
                                         << "" << legacyPasswordDigest("سلام") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("old form, other letters") << "کتاب"
                                                 << "" << legacyPasswordDigest("سلام") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("old form, question marks") << "????"
                                                  << "" << legacyPasswordDigest("سلام") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("old form, other length") << "سلامت"
                                                << "" << legacyPasswordDigest("سلام") << PasswordFit::None;
        // The digest of a real "ab?d" is also the old form of "abءd", and nothing in the record
        // tells which was meant.
        QTest::newRow("? digest, right") << "ab?d"
                                         << "" << passwordDigest("ab?d") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("? digest, non-ASCII in place of ?")
            << "abءd"
            << "" << passwordDigest("ab?d") << PasswordFit::LegacyAmbiguous;
        QTest::newRow("? digest, wrong") << "abcd"
                                         << "" << passwordDigest("ab?d") << PasswordFit::None;
        QTest::newRow("digest of the empty password") << ""
                                                      << "" << passwordDigest("") << PasswordFit::None;
        QTest::newRow("no digest, empty password") << ""
                                                   << ""
                                                   << "" << PasswordFit::None;
    }
    void passwordFit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, passHash);
        QFETCH(QString, digest);
        QFETCH(PasswordFit, fit);
        QCOMPARE(fitPassword(typed, passHash, digest), fit);
    }

    void constantTimeEquality()
    {
        QVERIFY(equalInConstantTime("", ""));
        QVERIFY(equalInConstantTime("abc", "abc"));
        QVERIFY(!equalInConstantTime("abc", "abd"));
        QVERIFY(!equalInConstantTime("abc", "xbc"));
        QVERIFY(!equalInConstantTime("abc", "abcd"));
        // The explicit length keeps the bytes after the zero; built from the bare literals, both
        // arrays would end at "a" and be equal.
        QVERIFY(!equalInConstantTime(QByteArray("a\0c", 3), QByteArray("a\0d", 3)));
    }
};

QTEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
