#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "store/database.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "windowsupport/modalhelper.h"
#include "entry/newpasswordprompt.h"
#include "core/passworddigest.h"
#include "data/uDM.h"
#include "entry/uEnter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
const QString kWrongRepeat = QStringLiteral("تكرار كلمه عبور صحيح نمي باشد");
const QString kChanged = QStringLiteral("کلمه عبور تغيير يافت");
const QString kNotFound = QStringLiteral("كاربر موردنظر يافت نشد");

// Types text of any script, one key event per character, as a keyboard with that layout does
// (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *box, const QString &text)
{
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The entry window over the data module, its sign-in panel open.
struct EnterSession : DataSession
{
    explicit EnterSession(Fixture &fx) : DataSession(fx)
    {
        window = std::make_unique<TfEnter>(context());
        window->show();
        ui::click(window.get(), "OpenPanel");
    }
    void signIn(const QString &user, const QString &password)
    {
        typeText(ui::find<QLineEdit>(window.get(), "UserEdit"), user);
        typeText(ui::find<QLineEdit>(window.get(), "PassEdit"), password);
        ui::click(window.get(), "AdvGlowButton1");
    }
    std::unique_ptr<TfEnter> window;
};

// What the new-password prompt showed, and the steps typed into it; the prompt is always
// closed at the end, with "later" when no step closed it.
struct PromptSeen
{
    std::shared_ptr<bool> fired;
    QString objectName;
    QStringList messagesWhileOpen;
};

using PromptStep = std::pair<QString, QString>;  // new password, repetition

std::shared_ptr<PromptSeen> answerPrompt(FakePlatform &fake, const QList<PromptStep> &steps, int timeoutMs = 5000)
{
    auto seen = std::make_shared<PromptSeen>();
    seen->fired = whenModalShows(
        [&fake, steps, seen](QWidget *w) {
            seen->objectName = w->objectName();
            auto *prompt = qobject_cast<NewPasswordPrompt *>(w);
            if (prompt) {
                for (const PromptStep &step : steps) {
                    ui::find<QLineEdit>(prompt, "NewPassEdit1")->clear();
                    ui::find<QLineEdit>(prompt, "NewPassEdit2")->clear();
                    typeText(ui::find<QLineEdit>(prompt, "NewPassEdit1"), step.first);
                    typeText(ui::find<QLineEdit>(prompt, "NewPassEdit2"), step.second);
                    QTest::keyClick(ui::find<QLineEdit>(prompt, "NewPassEdit2"), Qt::Key_Return);
                    seen->messagesWhileOpen = fake.messages;
                    if (!prompt->isVisible())
                        return;
                }
                ui::click(prompt, "LaterButton");
            }
            if (w->isVisible())
                w->close();
        },
        timeoutMs);
    return seen;
}
}

class TestEnterSignIn : public QObject
{
    Q_OBJECT
private slots:
    void ambiguousFitAsksForANewPassword()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 id = fx.addUser("admin", passwordDigest(QStringLiteral("ab?d")));
        EnterSession s(fx);
        TDM &dm = s.dm();
        // One mistyped repetition first: the prompt says so and stays.
        auto seen = answerPrompt(
            fake,
            {{QStringLiteral("تازه۱"), QStringLiteral("تازه")}, {QStringLiteral("تازه۱"), QStringLiteral("تازه۱")}});
        s.signIn("admin", QStringLiteral("abءd"));
        QVERIFY(*seen->fired);
        QCOMPARE(seen->objectName, QStringLiteral("NewPasswordPrompt"));
        QCOMPARE(seen->messagesWhileOpen, (QStringList{kWrongRepeat, kChanged}));
        QCOMPARE(s.window->result(), int(QDialog::Accepted));
        QVERIFY(dm.AdminUser);
        QCOMPARE(dm.UserID, id);
        // The password typed at the sign-in was never stored; the new one was, as a hash.
        QCOMPARE(fx.scalar("SELECT Password FROM Users").toString(), QString());
        QVERIFY(PasswordHash::verify(QStringLiteral("تازه۱"), fx.scalar("SELECT PassHash FROM Users").toString()));
        QVERIFY(!canSignIn(fx, "admin", QStringLiteral("abءd")));
        QVERIFY(!canSignIn(fx, "admin", QStringLiteral("ab?d")));
        QVERIFY(canSignIn(fx, "admin", QStringLiteral("تازه۱")));
    }

    void laterKeepsTheSignInAndTheOldDigest()
    {
        FakePlatform fake;
        Fixture fx;
        const QString digest = legacyPasswordDigest(QStringLiteral("سلام"));
        fx.addUser("admin", digest);
        EnterSession s(fx);
        TDM &dm = s.dm();
        // An empty new password is refused, then the administrator chooses "later".
        auto seen = answerPrompt(fake, {{QString(), QString()}});
        s.signIn("admin", QStringLiteral("کتاب"));
        QVERIFY(*seen->fired);
        QCOMPARE(seen->messagesWhileOpen, QStringList{QStringLiteral("کلمه عبور تازه را وارد کنید")});
        QCOMPARE(s.window->result(), int(QDialog::Accepted));
        QVERIFY(dm.AdminUser);
        QCOMPARE(fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users").toString(), digest + "-");
    }

    void noPromptWithoutAmbiguity_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("passHash");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("salted hash") << "" << PasswordHash::make("ab?d") << "ab?d" << false << true;
        QTest::newRow("old ASCII digest, upgraded quietly") << passwordDigest("secret") << ""
                                                            << "secret" << false << true;
        QTest::newRow("ambiguous on a read-only knowledge base") << passwordDigest("ab?d") << ""
                                                                 << "abءd" << true << true;
        QTest::newRow("wrong password") << passwordDigest("ab?d") << ""
                                        << "abcd" << false << false;
    }
    void noPromptWithoutAmbiguity()
    {
        QFETCH(QString, digest);
        QFETCH(QString, passHash);
        QFETCH(QString, typed);
        QFETCH(bool, readOnly);
        QFETCH(bool, signedIn);
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", digest, passHash);
        EnterSession s(fx);
        TDM &dm = s.dm();
        if (readOnly)
            dm.database().exec(QStringLiteral("PRAGMA query_only = ON"));
        auto seen = answerPrompt(fake, {}, 500);
        // The prompt opens inside the sign-in's click, if at all: once the click is over, it did not.
        s.signIn("admin", typed);
        QVERIFY(!*seen->fired);
        QCOMPARE(s.window->result(), int(signedIn ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(dm.AdminUser, signedIn);
        QCOMPARE(fake.messages, signedIn ? QStringList() : QStringList{kNotFound});
        QVERIFY(canSignIn(fx, "admin", signedIn ? typed : QStringLiteral("ab?d")));
    }
};

QAKB_TEST_MAIN(TestEnterSignIn)
#include "tst_entersignin.moc"
