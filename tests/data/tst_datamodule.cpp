/*
 * Checks the data module TDM: its state before and after opening, sign-in and passwords, branch
 * paths, and deleting a branch with its questions. Apart from the first test, which looks at a
 * module that was never opened, each test fills a new Fixture with rows and then opens it through
 * openModule(). What TDM did is read from its own members and signals, or from the database with
 * the fixture's queries, which do not go through TDM.
 */
#include "support/fixture.h"
#include "core/passworddigest.h"
#include "data/uDM.h"

#include <QSignalSpy>
#include <QtTest>

class TestDataModule : public QObject
{
    Q_OBJECT
private:
    // Opens the database first and the tables second, since the tables read from it. The module
    // works on the fixture's files, so the fixture is declared before it and outlives it.
    std::unique_ptr<TDM> openModule(const Fixture &fx)
    {
        auto dm = std::make_unique<TDM>();
        dm->openKnowledgeBase(fx.folders().databaseDir(), QStringLiteral("pw"));
        dm->openTables();
        return dm;
    }

private slots:
    void createdClosedAndSignedOut()
    {
        TDM dm;
        // UserID 0 stands for nobody signed in; signIn() leaves the same value after a refusal.
        QCOMPARE(dm.UserID, 0);
        QVERIFY(!dm.AdminUser);
        QVERIFY(!dm.database().isOpen());
        QVERIFY(!dm.questions().isActive());
        // No branch has the key -1, so the question table shows nothing until a branch is chosen.
        QCOMPARE(dm.questions().filter(), QStringLiteral("P = -1"));
    }

    void tbMainShowsNothingAfterOpening()
    {
        Fixture fx;
        const qint64 b = fx.addBranch("b");
        fx.addQuestion(b, "q");
        auto dm = openModule(fx);
        // One question is stored, yet none is shown: opening the tables keeps the filter that
        // matches no branch.
        QCOMPARE(dm->questions().recordCount(), 0);
        QVERIFY(!Operations::storedColours(*dm).main.isEmpty());
        QVERIFY(dm->branches().isActive());
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("userId");  // 0: refused
        QTest::newRow("right") << "admin"
                               << "secret" << 1;
        QTest::newRow("wrong password") << "admin"
                                        << "Secret" << 0;
        QTest::newRow("unknown name") << "nobody"
                                      << "secret" << 0;
        // The apostrophes belong to a real name and password here and must reach the query as
        // data.
        QTest::newRow("apostrophe in name") << "o'hara"
                                            << "x' or '1'='1" << 2;
        // Pasted into the SQL text, this name would end the string and turn the password check
        // into a comment.
        QTest::newRow("injection refused") << "admin' --"
                                           << "" << 0;
        QTest::newRow("name not trimmed") << " admin"
                                          << "secret" << 0;
        QTest::newRow("several matches take the first") << "twin"
                                                        << "same" << 3;
        QTest::newRow("empty name and password") << ""
                                                 << "" << 0;
        QTest::newRow("persian password") << "fa"
                                          << "رمز" << 5;
        QTest::newRow("other persian password of same length") << "fa"
                                                               << "سیب" << 0;
    }
    void signIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, userId);
        Fixture fx;
        // The fixture numbers the accounts from 1 in this order, and the expected ids in the rows
        // rely on it: the two twins are 3 and 4, fa is 5.
        fx.addUser("admin", passwordDigest("secret"));
        fx.addUser("o'hara", passwordDigest("x' or '1'='1"));
        fx.addUser("twin", passwordDigest("same"));
        fx.addUser("twin", passwordDigest("same"));
        fx.addUser("fa", passwordDigest("رمز"));
        auto dm = openModule(fx);
        QCOMPARE(dm->signIn(name, password), userId != 0);
        QCOMPARE(dm->UserID, userId);
        QCOMPARE(dm->AdminUser, userId != 0);
    }

    void passwordChange()
    {
        Fixture fx;
        const qint64 id = fx.addUser("admin", passwordDigest("old"));
        auto dm = openModule(fx);
        QVERIFY(dm->checkPassword(qint32(id), "old"));
        QVERIFY(!dm->checkPassword(qint32(id), "wrong"));
        // The apostrophe shows that the new password is stored whole; afterwards the old one is
        // refused and the new one works.
        dm->setPassword(qint32(id), "new'pass");
        QVERIFY(!dm->signIn("admin", "old"));
        QVERIFY(dm->signIn("admin", "new'pass"));
    }

    void treePath()
    {
        Fixture fx;
        const qint64 top = fx.addBranch("احکام");
        const qint64 mid = fx.addBranch("نماز", top);
        // The slash inside this title is kept as it is, so the path reads as if it had one step
        // more.
        const qint64 leaf = fx.addBranch("نماز/مسافر", mid);
        // A parent of NULL ends the path just as 0 does.
        fx.exec("INSERT INTO Subject (SubID, Title, Parent) VALUES (50, 'null parent', NULL)");
        // Two branches that are each other's parent. The walk from 60 takes x, puts y of 61 before
        // it and must stop on coming back to 60, which gives "y/x" rather than an endless loop.
        fx.exec("INSERT INTO Subject (SubID, Title, Parent) VALUES (60, 'x', 61), (61, 'y', 60)");
        auto dm = openModule(fx);
        QSignalSpy messages(dm.get(), &TDM::message);
        QCOMPARE(dm->ShowTreePath(QString::number(leaf)), QStringLiteral("احکام/نماز/نماز/مسافر"));
        QCOMPARE(dm->ShowTreePath(QString::number(top)), QStringLiteral("احکام"));
        QCOMPARE(dm->ShowTreePath("50"), QStringLiteral("null parent"));
        QCOMPARE(dm->ShowTreePath("60"), QStringLiteral("y/x"));
        // An unknown key gives an empty path in silence; only the empty text below sends a
        // message.
        QCOMPARE(dm->ShowTreePath("999"), QString());
        QCOMPARE(messages.count(), 0);
        QCOMPARE(dm->ShowTreePath(""), QString());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("شاخه موضوعی موجود نمی باشد"));
    }

    void cascadeDeletesTheBranchQuestions()
    {
        Fixture fx;
        const qint64 a = fx.addBranch("a"), b = fx.addBranch("b"), empty = fx.addBranch("empty");
        fx.addQuestion(a, "a1");
        fx.addQuestion(a, "a2");
        fx.addQuestion(b, "b1");
        auto dm = openModule(fx);
        // The branch is made the current row and the questions are filtered to it before remove().
        // Of three questions the two of a go, leaving 1, and of three branches 2 stay.
        QVERIFY(dm->branches().locate("SubID", a));
        dm->questions().setFilter(QStringLiteral("P = %1").arg(a));
        dm->branches().remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 2);
        QVERIFY(dm->branches().locate("SubID", empty));
        // The same steps for a branch without questions: the question of b must survive, so Main
        // still counts 1.
        dm->questions().setFilter(QStringLiteral("P = %1").arg(empty));
        dm->branches().remove();
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Subject").toInt(), 1);
    }
};

QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
