/*
 * Exercises the program's entry window: signing in against differently stored passwords, putting
 * the panel away with Escape, and the panel's place on the picture. The sign-in cases write a user
 * straight into the fixture's database, type into the real boxes and compare the result with what
 * is stored before and after. EnterSession supplies the window with its panel already open.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/controls.h"
#include "windowsupport/appsession.h"
#include "store/database.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "core/artwork.h"
#include "core/passworddigest.h"
#include "data/uDM.h"
#include "entry/uEnter.h"

#include <QLineEdit>
#include <QtTest>

namespace {
const QString kNotFound = QStringLiteral("کاربر موردنظر یافت نشد");

// Types text of any script, one key event per character, as a keyboard with that layout does
// (QTest::keyClicks takes Latin-1 only).
void typeText(QWidget *box, const QString &text)
{
    // Goes by UTF-16 unit, so a character beyond U+FFFF would arrive as two events, one for each
    // half.
    for (QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The entry window over the data module, its sign-in panel open.
struct EnterSession : DataSession
{
    // The window is shown before the panel is opened, because the click needs a visible button.
    explicit EnterSession(Fixture &fx) : DataSession(fx)
    {
        window = std::make_unique<TfEnter>(context());
        window->show();
        ui::click(window.get(), "OpenPanel");
    }
    // The boxes are not cleared first: a second call in the same session would add to the text
    // that is already there.
    void signIn(const QString &user, const QString &password)
    {
        typeText(ui::find<QLineEdit>(window.get(), "UserEdit"), user);
        typeText(ui::find<QLineEdit>(window.get(), "PassEdit"), password);
        ui::click(window.get(), "AdvGlowButton1");
    }
    // A member of the derived struct is destroyed before the base, so the window goes before the
    // data session whose context it was given.
    std::unique_ptr<TfEnter> window;
};

}

class TestEnterSignIn : public QObject
{
    Q_OBJECT
private slots:
    void signIn_data()
    {
        // The digest goes into the user's Password column and the hash into PassHash. Each row
        // fills one and leaves the other empty, so it is clear which of them decides.
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("passHash");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("message");  // empty: signed in
        // Part of the expected message only, since the check uses contains: the user has to be
        // told the command that renews the password.
        const QString renew = QStringLiteral("qakb-admin user passwd admin");
        QTest::newRow("salted hash") << "" << PasswordHash::make("ab?d") << "ab?d" << false << "";
        QTest::newRow("old ASCII digest, upgraded quietly") << passwordDigest("secret") << ""
                                                            << "secret" << false << "";
        QTest::newRow("wrong password") << passwordDigest("ab?d") << ""
                                        << "abcd" << false << kNotFound;
        // The old form turned every non-ASCII letter into "?": such a fit proves nothing.
        QTest::newRow("old form, the owner's password")
            << legacyPasswordDigest(QStringLiteral("سلام")) << "" << QStringLiteral("سلام") << false << renew;
        QTest::newRow("old form, question marks") << legacyPasswordDigest(QStringLiteral("سلام")) << ""
                                                  << "????" << false << renew;
        // The non-ASCII letter becomes "?", so the typed text fits the digest of "ab?d" in the old
        // form. The refusal has to work where nothing can be written.
        QTest::newRow("old form on a read-only knowledge base")
            << passwordDigest("ab?d") << "" << QStringLiteral("abءd") << true << renew;
        // The digest does match here, so only a rule against empty passwords can refuse it.
        QTest::newRow("empty password, digest of the empty text") << passwordDigest("") << ""
                                                                  << "" << false << kNotFound;
    }
    void signIn()
    {
        QFETCH(QString, digest);
        QFETCH(QString, passHash);
        QFETCH(QString, typed);
        QFETCH(bool, readOnly);
        QFETCH(QString, message);
        FakePlatform fake;
        Fixture fx;
        fx.addUser("admin", digest, passHash);
        // IFNULL is needed because joining with NULL gives NULL in SQL, and two such results would
        // compare equal whatever the Password column held.
        const QString accounts = fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users").toString();
        EnterSession s(fx);
        TDM &dm = s.dm();
        // Switched on only once the session is up, so that the sign-in itself is what runs without
        // write access.
        if (readOnly)
            dm.database().exec(QStringLiteral("PRAGMA query_only = ON"));
        s.signIn("admin", typed);
        const bool signedIn = message.isEmpty();
        QCOMPARE(dm.AdminUser, signedIn);
        QCOMPARE(dm.UserID != 0, signedIn);
        if (signedIn) {
            QCOMPARE(s.window->result(), int(QDialog::Accepted));
            QVERIFY(fake.messages.isEmpty());
            // Signs in again from what is stored now, so an upgrade that wrote an unusable hash
            // would be caught.
            QVERIFY(canSignIn(fx, "admin", typed));
            return;
        }
        // Refused: one message, the window stays for another try and nothing stored changes.
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY2(fake.messages.first().contains(message), qPrintable(fake.messages.first()));
        QVERIFY(s.window->isVisible());
        QCOMPARE(ui::find<QLineEdit>(s.window.get(), "UserEdit")->text(), QStringLiteral("admin"));
        QCOMPARE(fx.scalar("SELECT Password || IFNULL(PassHash, '-') FROM Users").toString(), accounts);
    }

    // Escape in the sign-in panel puts the panel away; the program's entry window stays open.
    void escapeHidesThePanel_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("user name") << "UserEdit";
        QTest::newRow("password") << "PassEdit";
    }
    void escapeHidesThePanel()
    {
        QFETCH(QString, box);
        FakePlatform fake;
        Fixture fx;
        EnterSession s(fx);
        auto *edit = ui::find<QLineEdit>(s.window.get(), box);
        edit->setFocus();
        typeText(edit, QStringLiteral("ad"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(s.window->isVisible());
        // Rejected is also the result of a dialog that has not finished, so it is the visibility
        // check above that shows the window was not closed.
        QCOMPARE(s.window->result(), int(QDialog::Rejected));
        QVERIFY(!ui::find<QWidget>(s.window.get(), "LoginPanel")->isVisible());
        // Opened again, the panel signs in as before.
        ui::click(s.window.get(), "OpenPanel");
        QVERIFY(ui::find<QWidget>(s.window.get(), "LoginPanel")->isVisible());
    }

    // Open, the panel covers the whole tagline under the title: no cut letters beside it.
    void panelCoversTheTagline()
    {
        FakePlatform fake;
        Fixture fx;
        EnterSession s(fx);
        const QImage art = Artwork::storedPicture(Artwork::Picture::Login).convertToFormat(QImage::Format_RGB32);
        // The tagline's two lines are drawn in these colours, between the title and the button.
        const QColor inks[] = {QColor(0xe2, 0xde, 0xd0), QColor(0xc8, 0xd0, 0xdc)};
        QRect tagline;
        // Unites the matching pixels into one bounding rectangle. Only rows 240 to 329 are
        // searched, so similar colours elsewhere in the picture do not widen it.
        for (int y = 240; y < 330 && y < art.height(); ++y)
            for (int x = 0; x < art.width(); ++x) {
                // The differences in red, green and blue are added up. Against (226, 222, 208),
                // the pixel (230, 225, 212) gives 4 + 3 + 4 = 11 and counts, while a sum of 12
                // does not.
                const QColor c = art.pixelColor(x, y);
                for (const QColor &ink : inks)
                    if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 12)
                        tagline |= QRect(x, y, 1, 1);
            }
        // Without a match there is nothing to cover, so a picture with other colours or another
        // layout fails here first, with a clearer cause.
        QVERIFY(!tagline.isEmpty());
        auto *panel = ui::find<QWidget>(s.window.get(), "LoginPanel");
        QVERIFY(panel->isVisible());
        // Picture pixels are compared directly with the panel's geometry, which holds only while
        // the picture is drawn unscaled from the top left corner of the panel's parent.
        QVERIFY2(panel->geometry().contains(tagline),
                 qPrintable(QStringLiteral("tagline %1,%2 %3x%4")
                                .arg(tagline.x())
                                .arg(tagline.y())
                                .arg(tagline.width())
                                .arg(tagline.height())));
    }
};

QAKB_TEST_MAIN(TestEnterSignIn)
#include "tst_entersignin.moc"
