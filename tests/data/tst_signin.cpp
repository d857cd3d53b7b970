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

StoredPassword stored(Fixture &fx, const QString &name)
{
    return {fx.scalar("SELECT Password FROM Users WHERE UserName = ?", {name}).toString(),
            fx.scalar("SELECT PassHash FROM Users WHERE UserName = ?", {name}).toString()};
}

QString allAccounts(Fixture &fx)
{
    return fx
        .scalar("SELECT group_concat(UserID || ':' || UserName || ':' || IFNULL(Password, '-') || ':' || "
                "IFNULL(PassHash, '-'), '|') FROM Users")
        .toString();
}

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
    void accountsTimesPasswords_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("renewalDue");
        QTest::addColumn<bool>("upgraded");  // otherwise the stored values stay as they were

        QTest::newRow("new, right") << "new"
                                    << "ab?d" << true << false << false;
        QTest::newRow("new, wrong") << "new"
                                    << "abcd" << false << false << false;
        QTest::newRow("new, colliding") << "new"
                                        << "abءd" << false << false << false;

        QTest::newRow("legacy ASCII, right") << "ascii"
                                             << "secret" << true << false << true;
        QTest::newRow("legacy ASCII, wrong") << "ascii"
                                             << "Secret" << false << false << false;
        QTest::newRow("legacy ASCII, non-ASCII letter") << "ascii"
                                                        << "secreت" << false << false << false;

        // The old form cannot tell these apart: in, but nothing typed is stored.
        QTest::newRow("legacy Persian, right") << "persian"
                                               << "سلام" << true << true << false;
        QTest::newRow("legacy Persian, colliding") << "persian"
                                                   << "کتاب" << true << true << false;
        QTest::newRow("legacy Persian, wrong") << "persian"
                                               << "سلامت" << false << false << false;

        QTest::newRow("legacy Persian in UTF-8, right") << "persian-utf8"
                                                        << "سلام" << true << false << true;
        QTest::newRow("legacy Persian in UTF-8, colliding") << "persian-utf8"
                                                            << "کتاب" << false << false << false;

        QTest::newRow("legacy with ?, right") << "question-mark"
                                              << "ab?d" << true << true << false;
        QTest::newRow("legacy with ?, colliding") << "question-mark"
                                                  << "abءd" << true << true << false;
        QTest::newRow("legacy with ?, wrong") << "question-mark"
                                              << "abcd" << false << false << false;
    }
    void accountsTimesPasswords()
    {
        QFETCH(QString, account);
        QFETCH(QString, typed);
        QFETCH(bool, signedIn);
        QFETCH(bool, renewalDue);
        QFETCH(bool, upgraded);
        Fixture fx;
        addAccounts(fx);
        const StoredPassword before = stored(fx, account);
        const QString everyone = allAccounts(fx);
        const qint64 id = fx.scalar("SELECT UserID FROM Users WHERE UserName = ?", {account}).toLongLong();

        auto dm = openModule(fx);
        QCOMPARE(dm->signIn(account, typed), signedIn);
        QCOMPARE(dm->UserID, signedIn ? id : 0);
        QCOMPARE(dm->AdminUser, signedIn);
        QCOMPARE(dm->passwordRenewalDue(), renewalDue);

        const StoredPassword after = stored(fx, account);
        if (!upgraded) {
            QVERIFY(after == before);
            QCOMPARE(allAccounts(fx), everyone);
            return;
        }
        QCOMPARE(after.digest, QString());
        QVERIFY(after.hash.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(PasswordHash::kIterations)));
        QVERIFY(PasswordHash::verify(typed, after.hash));
        // From now on the hash alone decides.
        auto next = openModule(fx);
        QVERIFY(!next->signIn(account, QStringLiteral("کتاب")));
        QVERIFY(next->signIn(account, typed));
        QVERIFY(!next->passwordRenewalDue());
        QCOMPARE(stored(fx, account).hash, after.hash);
    }

    void renewalAfterAnAmbiguousSignIn()
    {
        // What the entry window does with the new password typed twice.
        Fixture fx;
        const qint64 id = fx.addUser("admin", passwordDigest(QStringLiteral("ab?d")));
        auto dm = openModule(fx);
        QVERIFY(dm->signIn("admin", QStringLiteral("abءd")));
        QVERIFY(dm->passwordRenewalDue());
        QCOMPARE(dm->UserID, id);
        dm->setPassword(dm->UserID, QStringLiteral("تازه"));
        QCOMPARE(stored(fx, "admin").digest, QString());
        auto next = openModule(fx);
        QVERIFY(!next->signIn("admin", QStringLiteral("abءd")));
        QVERIFY(!next->signIn("admin", QStringLiteral("ab?d")));
        QVERIFY(next->signIn("admin", QStringLiteral("تازه")));
        QVERIFY(!next->passwordRenewalDue());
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
        QVERIFY(dm->checkPassword(idOf("question-mark"), QStringLiteral("abءd")));
        QVERIFY(!dm->checkPassword(idOf("persian-utf8"), QStringLiteral("کتاب")));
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
        dm->database().exec(QStringLiteral("PRAGMA query_only = ON"));

        QVERIFY(dm->signIn("ascii", "secret"));
        QVERIFY(!dm->passwordRenewalDue());
        // An ambiguous fit signs in, but asks for no new password that could not be stored.
        QVERIFY(dm->signIn("question-mark", QStringLiteral("abءd")));
        QVERIFY(!dm->passwordRenewalDue());
        QVERIFY(!dm->signIn("new", QStringLiteral("abءd")));
        QVERIFY_THROWS_EXCEPTION(StoreError, dm->setPassword(dm->UserID, "x"));
        QCOMPARE(allAccounts(fx), everyone);

        // Writable again, the upgrade that waited happens at the next sign-in.
        dm->database().exec(QStringLiteral("PRAGMA query_only = OFF"));
        QCOMPARE(dm->database().transactionDepth(), 0);
        QVERIFY(dm->signIn("ascii", "secret"));
        QVERIFY(PasswordHash::verify("secret", stored(fx, "ascii").hash));
        QVERIFY(dm->signIn("question-mark", QStringLiteral("abءd")));
        QVERIFY(dm->passwordRenewalDue());
    }

    void oldReadOnlyFileWithoutHashColumn()
    {
        // An old knowledge base opened read-only keeps its Users table as it was.
        Fixture fx;
        addAccounts(fx);
        auto dm = openModule(fx);
        dm->database().exec(QStringLiteral("ALTER TABLE Users DROP COLUMN PassHash"));
        dm->database().exec(QStringLiteral("PRAGMA query_only = ON"));
        const QString before = fx.scalar("SELECT group_concat(UserName || ':' || Password, '|') FROM Users").toString();

        QVERIFY(dm->signIn("ascii", "secret"));
        QVERIFY(!dm->passwordRenewalDue());
        QVERIFY(dm->signIn("persian", QStringLiteral("کتاب")));
        QVERIFY(!dm->passwordRenewalDue());
        QVERIFY(!dm->signIn("ascii", "Secret"));
        QVERIFY(!dm->signIn("new", QStringLiteral("ab?d")));  // its hash is not there to check
        QVERIFY(dm->checkPassword(qint32(dm->UserID), QStringLiteral("سلام")));
        QCOMPARE(fx.scalar("SELECT group_concat(UserName || ':' || Password, '|') FROM Users").toString(), before);
    }

    void olderSchemaIsUpgraded()
    {
        Fixture fx;
        fx.exec("ALTER TABLE Users DROP COLUMN PassHash");
        fx.exec("PRAGMA user_version = 2");
        fx.exec("INSERT INTO Users (UserName, Password) VALUES ('admin', ?)", {passwordDigest("secret")});
        auto dm = openModule(fx);
        QCOMPARE(dm->database().schemaVersion(), Database::SchemaVersion);
        QVERIFY(fx.scalar("SELECT PassHash IS NULL FROM Users").toBool());
        QCOMPARE(stored(fx, "admin").digest, passwordDigest("secret"));
        QVERIFY(dm->signIn("admin", "secret"));
        QVERIFY(PasswordHash::verify("secret", stored(fx, "admin").hash));
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
