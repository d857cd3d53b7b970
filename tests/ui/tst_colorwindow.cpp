/*
 * Drives the colour settings window from opening to closing and checks what it stores in tbPic and
 * what the main window then shows. ColorSession writes known colours before the session starts;
 * its open() runs a test's action inside the modal window and returns the dialog result. Answers
 * for the colour dialog are queued on the fake platform before the window opens and are used up in
 * order. Whatever depends on the window being open is read inside the action and compared after
 * open() returns.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/appsession.h"
#include "widgets/buttonedit.h"
#include "widgets/datatree.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "windowsupport/modalhelper.h"
#include "store/storeerror.h"
#include "settings/uColor.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "windowsupport/controls.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
// An administrator's session over a knowledge base whose three stored colours all differ.
struct ColorSession : AppSession
{
    // `column` (if any) stores `text` in place of its colour.
    explicit ColorSession(Fixture &fx, const QString &column = QString(), const QString &text = QString())
        : AppSession(withColours(fx, column, text), AppSession::Admin)
    {}
    // Stored before the windows are made, since the main window reads them then.
    static Fixture &withColours(Fixture &fx, const QString &column, const QString &text)
    {
        // Two names and one hex value, in mixed case, so both ways of writing a colour are read
        // back.
        fx.exec("UPDATE tbPic SET TreeColor = 'clwhite', MainColor = '$00123456', LoginColor = 'clNavy'");
        // A column name cannot be a bound parameter, so it is put into the SQL text; the value is
        // bound and arrives exactly as given, trailing blank included.
        if (!column.isEmpty())
            fx.exec(QStringLiteral("UPDATE tbPic SET %1 = ?").arg(column), {text});
        // Handing the fixture back lets this run as an argument of the base class initialiser,
        // which is evaluated before the AppSession constructor starts.
        return fx;
    }

    // Opens the window through "تنظیمات رنگ" and runs the action on it; the window is closed
    // afterwards if the action left it open. Returns how it closed.
    int open(const std::function<void(QWidget *)> &action)
    {
        // Has to be set up before the click, because the click opens the modal window that the
        // action runs in.
        auto color = onNextModal(action);
        ui::click(&main(), "N15");
        // The Qt Test macros leave the enclosing function with a bare return, which does not
        // compile in a function returning int. Inside this void lambda a failed check is recorded,
        // and open() still goes on to return the result.
        [&] {
            QVERIFY2(color.ran(), color.why());
            QCOMPARE(color.windowName(), QStringLiteral("fColor"));
        }();
        return main().colorWindow().result();
    }

    // Tree, main, login: the same order as kStored and texts(), so the lists can be compared
    // directly.
    QStringList stored(Fixture &fx) const
    {
        return {fx.scalar("SELECT TreeColor FROM tbPic").toString(),
                fx.scalar("SELECT MainColor FROM tbPic").toString(),
                fx.scalar("SELECT LoginColor FROM tbPic").toString()};
    }
    // What the tree shows: it has no branches here, so every pixel is background.
    QColor treeBackground() const
    {
        return ui::find<DataTree>(&main(), "dxDBTreeView1")->viewport()->grab().toImage().pixelColor(5, 5);
    }
    QColor mainBackground() const { return main().palette().color(QPalette::Window); }
};

// The hex form holds blue, green, red from left to right: $00123456 is red 0x56, green 0x34, blue
// 0x12, which the box shows as 86, 52, 18.
const QStringList kStored{"clwhite", "$00123456", "clNavy"};
// The same colours as the boxes name them.
const QStringList kShown{QStringLiteral("سفید"), QStringLiteral("سفارشی ۸۶، ۵۲، ۱۸"),
                         QStringLiteral("سرمه‌ای")};

ButtonEdit *box(QWidget *color, const QString &name)
{
    return ui::find<ButtonEdit>(color, name);
}
// The box's own button, which opens the colour dialog.
void choose(QWidget *color, const QString &name)
{
    QTest::mouseClick(box(color, name)->button(), Qt::LeftButton);
}
QStringList texts(QWidget *color)
{
    return {box(color, "TreeEdit")->text(), box(color, "MainEdit")->text(), box(color, "LoginEdit")->text()};
}
}

class TestColorWindow : public QObject
{
    Q_OBJECT
private slots:
    void boxesFilledFromRecordAndSavedUnchanged()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        // The session has already applied the stored $00123456 to the main window before the
        // colour window is opened.
        QCOMPARE(s.mainBackground(), QColor(0x56, 0x34, 0x12));
        QStringList shown;
        const int result = s.open([&](QWidget *c) {
            shown = texts(c);
            ui::click(c, "SaveButton");
        });
        QCOMPARE(shown, kShown);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(s.stored(fx), kStored);
        QVERIFY(fake.messages.isEmpty());
    }

    void dialogChoicesFillTheBoxes()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        // Three answers for four openings: red for the tree, a custom colour for the main window,
        // and a cancel for the login box. The tree box's second opening has none left and is
        // expected to stay red.
        fake.colorAnswers = {QColor(255, 0, 0), QColor(0x12, 0x34, 0x56), std::nullopt};
        QStringList afterEach;
        s.open([&](QWidget *c) {
            for (const char *name : {"TreeEdit", "MainEdit", "LoginEdit", "TreeEdit"}) {
                choose(c, name);
                afterEach << box(c, name)->text();
            }
        });
        // Cancelling the dialog (the third) leaves the box as it was.
        QCOMPARE(afterEach,
                 (QStringList{QStringLiteral("قرمز"), QStringLiteral("سفارشی ۱۸، ۵۲، ۸۶"),
                              QStringLiteral("سرمه‌ای"), QStringLiteral("قرمز")}));
        // Each time at the colour in the box, the one just chosen included.
        QCOMPARE(fake.colorDialogInitial,
                 (QVector<QColor>{Qt::white, QColor(0x56, 0x34, 0x12), QColor(0, 0, 0x80), QColor(255, 0, 0)}));
    }

    void saveStoresThreeAndAppliesTwoAtOnce()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        TDM &dm = s.dm();
        // These three have names of their own, so the record is expected to hold names and not hex
        // values.
        fake.colorAnswers = {QColor(0, 128, 0), QColor(192, 192, 192), QColor(255, 255, 0)};
        s.open([&](QWidget *c) {
            choose(c, "TreeEdit");
            choose(c, "MainEdit");
            choose(c, "LoginEdit");
            // The boxes are filled through their buttons, not by typing.
            QVERIFY(box(c, "MainEdit")->isReadOnly());
            ui::click(c, "SaveButton");
        });
        // All three columns change, but only the tree and main colours have something on show to
        // check; the login colour is checked in the record alone.
        QCOMPARE(s.stored(fx), (QStringList{"clGreen", "clSilver", "clYellow"}));
        QCOMPARE(s.treeBackground(), QColor(0, 128, 0));
        QCOMPARE(s.mainBackground(), QColor(192, 192, 192));
        QVERIFY(!dm.hasPendingWrite());
    }

    void cancelStoresAndChangesNothing()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        const QColor tree = s.treeBackground();
        const QColor main = s.mainBackground();
        // Both choices reach the boxes before the cancel, so the checks below show that they were
        // dropped with the window.
        fake.colorAnswers = {QColor(255, 0, 0), QColor(0, 0, 255)};
        const int result = s.open([&](QWidget *c) {
            choose(c, "TreeEdit");
            choose(c, "MainEdit");
            ui::click(c, "CancelButton");
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(s.stored(fx), kStored);
        QCOMPARE(s.treeBackground(), tree);
        QCOMPARE(s.mainBackground(), main);
        // The next opening shows the stored texts again.
        QStringList shown;
        // The action clicks nothing, so open() closes the window itself.
        s.open([&](QWidget *c) { shown = texts(c); });
        QCOMPARE(shown, kShown);
    }

    // Each row names a box, the unreadable text stored for it, and the label that the refusal
    // message has to contain, so the user can tell which colour is at fault.
    void textThatIsNoColourIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("name without prefix") << "TreeEdit"
                                             << "blue"
                                             << "پنل موضوعات";
        QTest::newRow("empty") << "MainEdit"
                               << ""
                               << "رنگ زمینه صفحه اصلی";
        QTest::newRow("bad hex") << "LoginEdit"
                                 << "$GG0000"
                                 << "رنگ زمینه صفحه ورود";
        QTest::newRow("trailing blank") << "LoginEdit"
                                        << "clRed "
                                        << "رنگ زمینه صفحه ورود";
        // The value is zero, so only the number of digits can be wrong; the eight digits of
        // $00123456 are accepted.
        QTest::newRow("nine hex digits") << "MainEdit"
                                         << "$000000000"
                                         << "رنگ زمینه صفحه اصلی";
    }

    void textThatIsNoColourIsRefused()
    {
        // This local variable hides the box() helper, which is why the action below calls it as
        // ::box.
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, label);
        FakePlatform fake;
        Fixture fx;
        // Stored unreadable by another program.
        ColorSession s(fx, QString(box).replace(QStringLiteral("Edit"), QStringLiteral("Color")), text);
        TDM &dm = s.dm();
        // Taken from the running window and not from kStored, since one of the stored texts is
        // unreadable and gives no colour to expect.
        const QColor tree = s.treeBackground();
        const QColor main = s.mainBackground();
        QStringList stored = kStored;
        // The expected record keeps the bad text in its own column: for "MainEdit" that is index
        // 1, giving clwhite, the bad text, clNavy. A refused save must neither repair it nor store
        // the green chosen in the other box.
        stored[box == "TreeEdit" ? 0 : box == "MainEdit" ? 1 : 2] = text;
        bool openAfterRefusal = false;
        QString shown;
        fake.colorAnswers = {QColor(0, 255, 0)};
        s.open([&](QWidget *c) {
            shown = ::box(c, box)->text();
            // A good colour in another box must not be stored either.
            choose(c, box == "TreeEdit" ? "MainEdit" : "TreeEdit");
            ui::click(c, "SaveButton");
            // Read here because open() closes a window that is still open once the action ends.
            openAfterRefusal = c->isVisible();
        });
        QCOMPARE(shown, QStringLiteral("رنگ نامعتبر"));
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(fake.messages.first().contains(label));
        QVERIFY(openAfterRefusal);
        QCOMPARE(s.stored(fx), stored);
        QCOMPARE(s.treeBackground(), tree);
        QCOMPARE(s.mainBackground(), main);
        QVERIFY(!dm.hasPendingWrite());
    }

    void failedPostAppliesNothingAndLeavesNoEdit()
    {
        FakePlatform fake;
        Fixture fx;
        ColorSession s(fx);
        TDM &dm = s.dm();
        const QColor tree = s.treeBackground();
        // Created after the session, since ColorSession's own UPDATE would be refused too. From
        // here on SQLite aborts any update of the tbPic row, so the save gets as far as the
        // database and fails there.
        fx.exec("CREATE TRIGGER refuse BEFORE UPDATE ON tbPic BEGIN SELECT RAISE(ABORT, 'refused'); END");
        bool threw = false, openAfterFailure = false;
        // These flags start at the values that fail the checks, so an action that does not run
        // cannot pass the test.
        bool pending = true;
        fake.colorAnswers = {QColor(0, 255, 0)};
        s.open([&](QWidget *c) {
            choose(c, "TreeEdit");
            threw = fake.reportsError([&] { ui::click(c, "SaveButton"); });
            openAfterFailure = c->isVisible();
            // Asked while the window is still open, so it is the failed save that must have
            // dropped the edit, not the closing of the window.
            pending = dm.hasPendingWrite();
        });
        QVERIFY(threw);
        QVERIFY(openAfterFailure);
        QVERIFY(!pending);
        QCOMPARE(s.treeBackground(), tree);
        fx.exec("DROP TRIGGER refuse");
        QCOMPARE(s.stored(fx), kStored);
    }
};

QAKB_TEST_MAIN(TestColorWindow)
#include "tst_colorwindow.moc"
