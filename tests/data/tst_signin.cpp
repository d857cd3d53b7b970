/*
 * Signs in to accounts whose rows were written straight into the Users table and checks both the
 * answer and what the table holds afterwards. Each test fills a Fixture first, then opens a TDM on
 * the same folder, and reads the rows back through the fixture, so the module's own state is not
 * taken as proof of what was stored. Two kinds of record are in play: an old digest in Password
 * and a salted hash in PassHash. A right password on a weaker record replaces it at sign-in, while
 * a digest that fits several texts lets nobody in and asks for a renewal by the keeper.
 */
#include "store/database.h"
#include "support/fixture.h"
#include "core/passworddigest.h"
#include "store/storeerror.h"
#include "data/uDM.h"

#include <QtTest>

namespace {
struct StoredPassword
{
    QString digest;
    QString hash;
    bool operator==(const StoredPassword &o) const { return digest == o.digest && hash == o.hash; }
};

// Two lookups by name, so the name must be unique in the table. toString() turns NULL into an
// empty string, which makes NULL and '' equal when two snapshots are compared.
StoredPassword stored(Fixture &fx, const QString &name)
{
    return {fx.scalar("SELECT Password FROM Users WHERE UserName = ?", {name}).toString(),
            fx.scalar("SELECT PassHash FROM Users WHERE UserName = ?", {name}).toString()};
}

// The whole table as one string, to catch a write to some other account as well. In SQL, NULL
// joined to text is NULL and group_concat skips NULLs, so without IFNULL an account lacking a
// digest or a hash would drop out of the comparison.
QString allAccounts(Fixture &fx)
{
    return fx
        .scalar("SELECT group_concat(UserID || ':' || UserName || ':' || IFNULL(Password, '-') || ':' || "
                "IFNULL(PassHash, '-'), '|') FROM Users")
        .toString();
}

// Each call builds a fresh module, so a second one on the same fixture knows nothing of the first
// one's sign-in and has to judge by the stored row.
std::unique_ptr<TDM> openModule(const Fixture &fx)
{
    auto dm = std::make_unique<TDM>();
    dm->openKnowledgeBase(fx.folders().databaseDir(), QString());
    return dm;
}

// The accounts of the table below, each under its own name.
void addAccounts(Fixture &fx)
{
    fx.addUser("new", QString(), PasswordHash::make(QStringLiteral("ab?d")));
    // The fixed 16-byte salt makes the record the same in each run. It is a valid hash of an older
    // kind, there to be replaced after a right sign-in.
    fx.addUser("pbkdf2", QString(), PasswordHash::makePbkdf2(QStringLiteral("ab?d"), QByteArray(16, 's')));
    fx.addUser("empty", passwordDigest(QString()));
    // A record tampered with elsewhere: the right password's hash, cut to one byte.
    // (PBKDF2's first byte is the first byte of its longer output.)
    const QString full = PasswordHash::makePbkdf2(QStringLiteral("ab?d"), QByteArray(16, 't'));
    // Split at '$', the record has its hash in base64 as field 3, after fields 0 to 2, which stay
    // as they are. The hash is decoded, cut to its first byte and encoded again. A check that
    // compared only as many bytes as are stored would accept the right password here, and about
    // one in 256 wrong ones.
    const QByteArray oneByte = QByteArray::fromBase64(full.section('$', 3, 3).toLatin1()).left(1);
    fx.addUser("tampered", QString(), full.section('$', 0, 2) + '$' + QString::fromLatin1(oneByte.toBase64()));
    fx.addUser("ascii", passwordDigest("secret"));
    fx.addUser("persian", legacyPasswordDigest(QStringLiteral("سلام")));  // made by the old program
    fx.addUser("persian-utf8", passwordDigest(QStringLiteral("سلام")));   // made by an earlier build of ours
    fx.addUser("question-mark", passwordDigest(QStringLiteral("ab?d")));
}
}

class TestSignIn : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slot of the same name once for each row here. In these rows signedIn and
    // keeperMustRenew are never true together, and upgraded goes only with signedIn.
    void accountsTimesPasswords_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("keeperMustRenew");
        QTest::addColumn<bool>("upgraded");  // otherwise the stored values stay as they were

        QTest::newRow("new, right") << "new"
                                    << "ab?d" << true << false << false;
        QTest::newRow("new, wrong") << "new"
                                    << "abcd" << false << false << false;
        // The old digest form reads ء as '?', so "abءd" and "ab?d" are one password to it. The
        // newer hash has to keep them apart.
        QTest::newRow("new, colliding") << "new"
                                        << "abءd" << false << false << false;
        QTest::newRow("PBKDF2, right: renewed") << "pbkdf2"
                                                << "ab?d" << true << false << true;
        QTest::newRow("PBKDF2, wrong") << "pbkdf2"
                                       << "abءd" << false << false << false;
        QTest::newRow("tampered hash, right password") << "tampered"
                                                       << "ab?d" << false << false << false;

        QTest::newRow("legacy ASCII, right") << "ascii"
                                             << "secret" << true << false << true;
        QTest::newRow("legacy ASCII, wrong") << "ascii"
                                             << "Secret" << false << false << false;
        // In the old form this becomes "secre?", which does not fit the digest of "secret". It is
        // therefore plainly wrong, and no renewal is asked for.
        QTest::newRow("legacy ASCII, non-ASCII letter") << "ascii"
                                                        << "secreت" << false << false << false;

        // The old form cannot tell these apart: a fit proves nothing, so nobody is let in.
        QTest::newRow("legacy Persian, right") << "persian"
                                               << "سلام" << false << true << false;
        QTest::newRow("legacy Persian, colliding") << "persian"
                                                   << "کتاب" << false << true << false;
        QTest::newRow("legacy Persian, question marks") << "persian"
                                                        << "????" << false << true << false;
        QTest::newRow("legacy Persian, Greek") << "persian"
                                               << "αβγδ" << false << true << false;
        QTest::newRow("legacy Persian, wrong") << "persian"
                                               << "سلامت" << false << false << false;

        // This digest was taken over UTF-8, where the letters stay distinct. A fit does prove the
        // password, so the account signs in and gets a hash.
        QTest::newRow("legacy Persian in UTF-8, right") << "persian-utf8"
                                                        << "سلام" << true << false << true;
        QTest::newRow("legacy Persian in UTF-8, colliding") << "persian-utf8"
                                                            << "کتاب" << false << false << false;

        // The stored text is plain ASCII, yet its '?' could stand for a lost letter. The digest
        // alone cannot say which, so even the right password is turned away and the keeper is
        // asked for.
        QTest::newRow("legacy with ?, right") << "question-mark"
                                              << "ab?d" << false << true << false;
        QTest::newRow("legacy with ?, colliding") << "question-mark"
                                                  << "abءd" << false << true << false;
        QTest::newRow("legacy with ?, wrong") << "question-mark"
                                              << "abcd" << false << false << false;

        // The typed text matches the stored digest exactly, and sign-in must still refuse it: an
        // empty password opens no account.
        QTest::newRow("digest of the empty password") << "empty"
                                                      << "" << false << false << false;
    }
    void accountsTimesPasswords()
    {
        QFETCH(QString, account);
        QFETCH(QString, typed);
        QFETCH(bool, signedIn);
        QFETCH(bool, keeperMustRenew);
        QFETCH(bool, upgraded);
        Fixture fx;
        addAccounts(fx);
        // All three values are read before the sign-in, since that may rewrite the row they are
        // compared with.
        const StoredPassword before = stored(fx, account);
        const QString everyone = allAccounts(fx);
        const qint64 id = fx.scalar("SELECT UserID FROM Users WHERE UserName = ?", {account}).toLongLong();

        auto dm = openModule(fx);
        QCOMPARE(dm->signIn(account, typed), signedIn);
        // UserID 0 stands for nobody signed in. A refused attempt has to leave it there and
        // AdminUser false.
        QCOMPARE(dm->UserID, signedIn ? id : 0);
        QCOMPARE(dm->AdminUser, signedIn);
        QCOMPARE(dm->renewalByKeeperNeeded(), keeperMustRenew);

        const StoredPassword after = stored(fx, account);
        if (!upgraded) {
            QVERIFY(after == before);
            QCOMPARE(allAccounts(fx), everyone);
            return;
        }
        // An upgrade moves the account over completely: the digest is emptied, or it would go on
        // being a second way in, and the new hash must be of the current kind, or the next sign-in
        // would renew it again.
        QCOMPARE(after.digest, QString());
        QVERIFY(after.hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(!PasswordHash::needsRenewal(after.hash));
        QVERIFY(PasswordHash::verify(typed, after.hash));
        // From now on the hash alone decides.
        auto next = openModule(fx);
        // For the UTF-8 Persian account this is the word that collides with the right one in the
        // old form, so a leftover old check would show here.
        QVERIFY(!next->signIn(account, QStringLiteral("کتاب")));
        QVERIFY(next->signIn(account, typed));
        // An unchanged hash text shows that signing in with a current hash does not write a new
        // one.
        QCOMPARE(stored(fx, account).hash, after.hash);
    }

    void keeperRenewsAnOldAccount()
    {
        // What qakb-admin user passwd does for an account whose digest proves nothing.
        Fixture fx;
        const qint64 id = fx.addUser("admin", passwordDigest(QStringLiteral("ab?d")));
        auto dm = openModule(fx);
        QVERIFY(!dm->signIn("admin", QStringLiteral("abءd")));
        QVERIFY(dm->renewalByKeeperNeeded());
        QCOMPARE(dm->UserID, 0);
        QVERIFY(!dm->AdminUser);
        // The account is given by its id and nobody is signed in at this point, so setPassword
        // does not depend on a sign-in, which this account could not manage.
        dm->setPassword(qint32(id), QStringLiteral("تازه"));
        QCOMPARE(stored(fx, "admin").digest, QString());
        auto next = openModule(fx);
        // This text fitted the digest before the change. With the digest gone it is simply wrong,
        // and the renewal flag stays down too.
        QVERIFY(!next->signIn("admin", QStringLiteral("abءd")));
        QVERIFY(!next->renewalByKeeperNeeded());
        QVERIFY(!next->signIn("admin", QStringLiteral("ab?d")));
        QVERIFY(next->signIn("admin", QStringLiteral("تازه")));
        QCOMPARE(next->UserID, id);
        // An empty password is never stored: it could never sign in.
        QVERIFY_THROWS_EXCEPTION(AppError, next->setPassword(qint32(id), QString()));
        // The refused empty password must have left the stored hash as it was.
        QVERIFY(next->signIn("admin", QStringLiteral("تازه")));
    }

    void sameNameTakesTheAccountThatFits()
    {
        // Of two accounts of one name, an ambiguous old one does not hide one whose hash fits.
        Fixture fx;
        fx.addUser("admin", legacyPasswordDigest(QStringLiteral("سلام")));
        const qint64 second = fx.addUser("admin", QString(), PasswordHash::make(QStringLiteral("کتاب")));
        auto dm = openModule(fx);
        QVERIFY(dm->signIn("admin", QStringLiteral("کتاب")));
        QCOMPARE(dm->UserID, second);
        // The first account alone would have raised this flag. Once the second one fits, the flag
        // must not be left over from trying the first.
        QVERIFY(!dm->renewalByKeeperNeeded());
    }

    void checkPasswordUsesTheSameRules()
    {
        Fixture fx;
        addAccounts(fx);
        auto dm = openModule(fx);
        const auto idOf = [&](const char *name) {
            return qint32(
                fx.scalar("SELECT UserID FROM Users WHERE UserName = ?", {QString::fromLatin1(name)}).toInt());
        };
        const QString everyone = allAccounts(fx);
        QVERIFY(dm->checkPassword(idOf("new"), QStringLiteral("ab?d")));
        QVERIFY(!dm->checkPassword(idOf("new"), QStringLiteral("abءd")));
        QVERIFY(dm->checkPassword(idOf("ascii"), QStringLiteral("secret")));
        QVERIFY(!dm->checkPassword(idOf("ascii"), QStringLiteral("Secret")));
        QVERIFY(!dm->checkPassword(idOf("question-mark"), QStringLiteral("abءd")));
        QVERIFY(dm->checkPassword(idOf("pbkdf2"), QStringLiteral("ab?d")));
        QVERIFY(!dm->checkPassword(idOf("empty"), QString()));
        QVERIFY(!dm->checkPassword(idOf("persian-utf8"), QStringLiteral("کتاب")));
        // 0 is the id that UserID holds while nobody is signed in, so it must not pass as an
        // account, even with an empty password.
        QVERIFY(!dm->checkPassword(0, QString()));
        // Checking writes nothing, whatever the outcome.
        QCOMPARE(allAccounts(fx), everyone);
    }

    void readOnlyKnowledgeBase()
    {
        Fixture fx;
        addAccounts(fx);
        const QString everyone = allAccounts(fx);
        auto dm = openModule(fx);
        // With query_only on, SQLite refuses writes on this connection and still answers reads,
        // which is how a read-only file behaves for the module.
        dm->database().exec(QStringLiteral("PRAGMA query_only = ON"));

        // Both accounts are due for a new hash that cannot be written now. The password has been
        // proved all the same, so the sign-in holds and the renewal is put off.
        QVERIFY(dm->signIn("ascii", "secret"));
        QVERIFY(dm->signIn("pbkdf2", "ab?d"));
        QVERIFY(!dm->signIn("question-mark", QStringLiteral("abءd")));
        QVERIFY(dm->renewalByKeeperNeeded());
        QVERIFY(!dm->signIn("new", QStringLiteral("abءd")));
        // A renewal during sign-in may be given up quietly, but a change of password that was
        // asked for must report that it was not stored.
        QVERIFY_THROWS_EXCEPTION(StoreError, dm->setPassword(dm->UserID, "x"));
        QCOMPARE(allAccounts(fx), everyone);

        // Writable again, the renewals that waited happen at the next sign-in.
        dm->database().exec(QStringLiteral("PRAGMA query_only = OFF"));
        // The refused writes must have closed their transactions; one left open would take in the
        // renewals that follow.
        QCOMPARE(dm->database().transactionDepth(), 0);
        QVERIFY(dm->signIn("ascii", "secret"));
        QVERIFY(PasswordHash::verify("secret", stored(fx, "ascii").hash));
        QVERIFY(dm->signIn("pbkdf2", "ab?d"));
        QVERIFY(!PasswordHash::needsRenewal(stored(fx, "pbkdf2").hash));
    }

    void oldReadOnlyFileWithoutHashColumn()
    {
        // An old knowledge base opened read-only keeps its Users table as it was.
        Fixture fx;
        addAccounts(fx);
        auto dm = openModule(fx);
        // The column is dropped only after opening, because opening an older file adds it.
        // query_only then keeps the module from putting it back.
        dm->database().exec(QStringLiteral("ALTER TABLE Users DROP COLUMN PassHash"));
        dm->database().exec(QStringLiteral("PRAGMA query_only = ON"));
        // allAccounts cannot serve here, as it names the PassHash column that has just been
        // dropped.
        const QString before = fx.scalar("SELECT group_concat(UserName || ':' || Password, '|') FROM Users").toString();

        QVERIFY(dm->signIn("ascii", "secret"));
        QVERIFY(dm->checkPassword(qint32(dm->UserID), QStringLiteral("secret")));
        QVERIFY(!dm->signIn("persian", QStringLiteral("کتاب")));
        QVERIFY(dm->renewalByKeeperNeeded());
        QVERIFY(!dm->signIn("ascii", "Secret"));
        QVERIFY(!dm->signIn("new", QStringLiteral("ab?d")));  // its hash is not there to check
        QCOMPARE(fx.scalar("SELECT group_concat(UserName || ':' || Password, '|') FROM Users").toString(), before);
    }

    void olderSchemaIsUpgraded()
    {
        Fixture fx;
        // Rebuilds the older layout: no PassHash column and a lower user_version. The row then
        // goes in by a plain INSERT that names only columns this layout has.
        fx.exec("ALTER TABLE Users DROP COLUMN PassHash");
        fx.exec("PRAGMA user_version = 2");
        fx.exec("INSERT INTO Users (UserName, Password) VALUES ('admin', ?)", {passwordDigest("secret")});
        auto dm = openModule(fx);
        QCOMPARE(dm->database().schemaVersion(), Database::SchemaVersion);
        // Opening adds the column but leaves it NULL and keeps the digest, since a hash can only
        // be made from the typed password. The first right sign-in fills it.
        QVERIFY(fx.scalar("SELECT PassHash IS NULL FROM Users").toBool());
        QCOMPARE(stored(fx, "admin").digest, passwordDigest("secret"));
        QVERIFY(dm->signIn("admin", "secret"));
        QVERIFY(PasswordHash::verify("secret", stored(fx, "admin").hash));
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
