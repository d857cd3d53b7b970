/*
 * Drives the password window the way a user does and judges the outcome by the messages caught in
 * the fake platform, the stored columns of the Users row, and whether a sign-in then works. A test
 * creates its FakePlatform, then the Fixture and its accounts, and last a PasswordSession, because
 * the session signs in and shows the window while it is being constructed. The _data functions
 * supply rows to the test of the same name, and a row starts with a new fixture, so nothing
 * carries over. A refused change has to leave the stored columns as they were.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "core/passworddigest.h"
#include "data/uDM.h"
#include "editing/uPassword.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

namespace {
const QString kWrongOld = QStringLiteral("کلمه عبور قبلی صحیح نمی باشد");
const QString kWrongRepeat = QStringLiteral("تکرار کلمه عبور صحیح نمی باشد");
const QString kChanged = QStringLiteral("کلمه عبور تغییر یافت");
const QString kEmpty = QStringLiteral("کلمه عبور تازه را وارد کنید");

// An account signed in through the data module, and the password window.
struct PasswordSession : DataSession
{
    // An empty user name skips the sign-in: the window then opens with nobody signed in and
    // signedIn keeps its default of false. When a name is given, the account must already be in
    // the fixture, since the sign-in runs right here.
    PasswordSession(Fixture &fx, const QString &user, const QString &password) : DataSession(fx)
    {
        if (!user.isEmpty())
            signedIn = dm().signIn(user, password);
        window = std::make_unique<TfPassword>(context());
        window->show();
    }
    // setText replaces what a box holds and sends no key events, so nothing is submitted until the
    // caller clicks the button or presses Enter.
    void type(const QString &old, const QString &new1, const QString &new2)
    {
        ui::find<QLineEdit>(window.get(), "OldPassEdit")->setText(old);
        ui::find<QLineEdit>(window.get(), "NewPassEdit1")->setText(new1);
        ui::find<QLineEdit>(window.get(), "NewPassEdit2")->setText(new2);
    }
    // Destroyed before the DataSession base, as members of a derived struct are, so the window
    // never outlives the session it was built on.
    std::unique_ptr<TfPassword> window;
    bool signedIn = false;
};
}

class TestPassword : public QObject
{
    Q_OBJECT
private slots:
    void boxesHideTheirText()
    {
        FakePlatform fake;
        Fixture fx;
        PasswordSession s(fx, QString(), QString());
        QCOMPARE(s.window->windowTitle(), QStringLiteral("تغییر کلمه عبور"));
        for (const char *name : {"OldPassEdit", "NewPassEdit1", "NewPassEdit2"}) {
            auto *box = ui::find<QLineEdit>(s.window.get(), name);
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), int('#'));
        }
        QCOMPARE(ui::find<QPushButton>(s.window.get(), "OkButton")->text(), QStringLiteral("تأیید"));
    }

    // The how column picks the way to submit: click uses the button, old, new1 and new2 press
    // Return in that box, and keypad presses the keypad's Enter, which Qt reports as a different
    // key, Key_Enter.
    void change_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "secret"
                               << "n3w pass"
                               << "click";
        QTest::newRow("enter in the first box") << "secret"
                                                << "n3w"
                                                << "old";
        QTest::newRow("enter in the second box") << "secret"
                                                 << "n3w"
                                                 << "new1";
        QTest::newRow("enter in the third box") << "secret"
                                                << "n3w"
                                                << "new2";
        QTest::newRow("keypad enter") << "secret"
                                      << "n3w"
                                      << "keypad";
        QTest::newRow("same as the old one") << "secret"
                                             << "secret"
                                             << "click";
        QTest::newRow("quote marks") << "o'ld"
                                     << "x' or '1'='1"
                                     << "click";
        QTest::newRow("persian") << "رمز"
                                 << "گذرواژه"
                                 << "click";
    }
    void change()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, how);
        FakePlatform fake;
        Fixture fx;
        // A bystander account: an update that forgot to pick out one user would alter this row
        // too, and the comparison further down would show it.
        fx.addUser("other", passwordDigest("other"));
        const qint64 id = fx.addUser("admin", passwordDigest(oldPassword));
        PasswordSession s(fx, "admin", oldPassword);
        TDM &dm = s.dm();
        QVERIFY(s.signedIn);
        QCOMPARE(dm.UserID, id);
        s.type(oldPassword, newPassword, newPassword);
        if (how == "click")
            ui::click(s.window.get(), "OkButton");
        else if (how == "old")
            QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "OldPassEdit"), Qt::Key_Return);
        else if (how == "new1")
            QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "NewPassEdit1"), Qt::Key_Return);
        else if (how == "new2")
            QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2"), Qt::Key_Return);
        else
            QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "OldPassEdit"), Qt::Key_Enter);
        // One confirmation, not one per way of pressing Enter.
        QCOMPARE(fake.messages, QStringList{kChanged});
        QVERIFY(!s.window->isVisible());
        // Always stored as the salted hash; the old digest goes.
        QVERIFY(PasswordHash::verify(newPassword,
                                     fx.scalar("SELECT PassHash FROM Users WHERE UserID = ?", {id}).toString()));
        // A null QString equals an empty one, so this holds whether the column was set to NULL or
        // to an empty string.
        QCOMPARE(fx.scalar("SELECT Password FROM Users WHERE UserID = ?", {id}).toString(), QString());
        // IFNULL puts '-' in place of a missing PassHash, so the untouched row reads as its digest
        // followed by '-'. A cleared digest or a new hash would both change that text.
        QCOMPARE(fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users WHERE UserName = 'other'").toString(),
                 passwordDigest("other") + "-");
        QVERIFY(canSignIn(fx, "admin", newPassword));
        // In the row where both passwords are equal, the old one rightly still signs in.
        if (newPassword != oldPassword)
            QVERIFY(!canSignIn(fx, "admin", oldPassword));
        // Still signed in as the same account.
        QCOMPARE(dm.UserID, id);
    }

    // The rows fix which check comes first: the present password. With "wrong", "a" and "b" two
    // things are amiss, yet only kWrongOld is expected; with three empty boxes it is again
    // kWrongOld and not kEmpty.
    void refusals_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong present password") << "Secret"
                                                << "a"
                                                << "a" << kWrongOld;
        QTest::newRow("wrong present password and differing repetition") << "wrong"
                                                                         << "a"
                                                                         << "b" << kWrongOld;
        QTest::newRow("differing repetition") << "secret"
                                              << "a"
                                              << "A" << kWrongRepeat;
        QTest::newRow("repetition with a trailing blank") << "secret"
                                                          << "a"
                                                          << "a " << kWrongRepeat;
        QTest::newRow("empty present password") << ""
                                                << ""
                                                << "" << kWrongOld;
        QTest::newRow("text that would close a literal") << "' or '1'='1"
                                                         << "a"
                                                         << "a" << kWrongOld;
        // An empty password never signs in: stored, it would lock the account out.
        QTest::newRow("empty new password") << "secret"
                                            << ""
                                            << "" << kEmpty;
    }
    void refusals()
    {
        QFETCH(QString, old);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, message);
        FakePlatform fake;
        Fixture fx;
        const qint64 id = fx.addUser("admin", passwordDigest("secret"));
        PasswordSession s(fx, "admin", "secret");
        // Read after the sign-in and before the attempt, so anything the sign-in itself writes to
        // the row belongs to the baseline.
        const QString signedInAs =
            fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users WHERE UserID = ?", {id}).toString();
        s.type(old, new1, new2);
        QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2"), Qt::Key_Return);
        QCOMPARE(fake.messages, QStringList{message});
        QVERIFY(s.window->isVisible());
        // The typed text stays, so the user can correct one box without filling in the others
        // again.
        QCOMPARE(ui::find<QLineEdit>(s.window.get(), "OldPassEdit")->text(), old);
        QCOMPARE(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2")->text(), new2);
        QCOMPARE(fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users WHERE UserID = ?", {id}).toString(),
                 signedInAs);
        QVERIFY(canSignIn(fx, "admin", "secret"));
    }

    // With nobody signed in there is no password to change. The stored digest is that of an empty
    // password and the first box is empty too, so a check that looked for any matching account,
    // not the one signed in, would accept this attempt.
    void noAccountSignedIn()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", passwordDigest(""));
        PasswordSession s(fx, QString(), QString());
        TDM &dm = s.dm();
        QCOMPARE(dm.UserID, 0);
        s.type("", "x", "x");
        ui::click(s.window.get(), "OkButton");
        QCOMPARE(fake.messages, QStringList{kWrongOld});
        QCOMPARE(fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users").toString(), passwordDigest("") + "-");
    }

    void presentPasswordByTheSignInRules_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("passHash");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("salted hash, right") << "" << PasswordHash::make(QStringLiteral("ab?d")) << "ab?d" << true;
        // "abءd" typed for an account whose password is "ab?d".
        QTest::newRow("salted hash, colliding") << "" << PasswordHash::make(QStringLiteral("ab?d")) << "abءd" << false;
        QTest::newRow("old ASCII digest, right") << passwordDigest("secret") << ""
                                                 << "secret" << true;
        // A fit through the old "?" form proves nothing, here as at the sign-in.
        QTest::newRow("old digest, ambiguous") << passwordDigest(QStringLiteral("ab?d")) << ""
                                               << "abءd" << false;
        // The right text is typed, but a match through the old form is not proof, so it is refused
        // like the ambiguous row above.
        QTest::newRow("old form of a Persian password") << legacyPasswordDigest("سلام") << ""
                                                        << "سلام" << false;
    }
    void presentPasswordByTheSignInRules()
    {
        // Signed in before the account's stored form changed: the present password counts only
        // as the sign-in would count it now.
        QFETCH(QString, digest);
        QFETCH(QString, passHash);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        FakePlatform fake;
        Fixture fx;
        const qint64 id = fx.addUser("admin", digest, passHash);
        // No sign-in by password here: in the rows to be refused, the typed text would not get in.
        // The account is made current by setting the data module's fields instead.
        PasswordSession s(fx, QString(), QString());
        s.dm().UserID = qint32(id);
        s.dm().AdminUser = true;
        const QString before = fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users").toString();
        // The new password is valid and repeated exactly, so the outcome depends on the present
        // password alone.
        s.type(typed, QStringLiteral("تازه"), QStringLiteral("تازه"));
        QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2"), Qt::Key_Return);
        QCOMPARE(fake.messages, QStringList{accepted ? kChanged : kWrongOld});
        if (accepted) {
            QVERIFY(canSignIn(fx, "admin", QStringLiteral("تازه")));
            QVERIFY(!canSignIn(fx, "admin", typed));
        } else {
            // A refusal must not rewrite the stored form either, not even where the typed text
            // fits the old digest.
            QCOMPARE(fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users").toString(), before);
        }
    }

    // A mistake in one box is corrected after closing and reopening the window: "one" against
    // "two" is refused, the three texts survive, and retyping only the repetition as "one"
    // completes the change.
    void boxesKeepTheirTextBetweenOpenings()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", passwordDigest("secret"));
        PasswordSession s(fx, "admin", "secret");
        s.type("secret", "one", "two");
        ui::click(s.window.get(), "OkButton");
        s.window->close();
        s.window->show();
        QCOMPARE(ui::find<QLineEdit>(s.window.get(), "OldPassEdit")->text(), QStringLiteral("secret"));
        QCOMPARE(ui::find<QLineEdit>(s.window.get(), "NewPassEdit1")->text(), QStringLiteral("one"));
        QCOMPARE(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2")->text(), QStringLiteral("two"));
        ui::find<QLineEdit>(s.window.get(), "NewPassEdit2")->clear();
        // keyClicks adds to what the box holds, which is why "two" was cleared first.
        QTest::keyClicks(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2"), "one");
        QTest::keyClick(ui::find<QLineEdit>(s.window.get(), "NewPassEdit2"), Qt::Key_Return);
        QCOMPARE(fake.messages, (QStringList{kWrongRepeat, kChanged}));
        QVERIFY(canSignIn(fx, "admin", "one"));
    }
};

QAKB_TEST_MAIN(TestPassword)
#include "tst_password.moc"
