/*
 * Drives the main window by key presses and accessibility queries, to show that it can be used
 * without a mouse. Each test builds a fake platform, then a fixture with its data, then a session
 * that shows and activates the window, so the data is in place before the window opens. Focus is
 * set through one helper and read back by object name, which lets a failure print the name. Qt
 * reports a focus widget only while a window of the application is active, so activation has to
 * come before the keys.
 */
#include "windowsupport/testmain.h"
#include "main/uMain.h"
#include "support/fixture.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "windowsupport/modalhelper.h"
#include "windowsupport/reach.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTabWidget>
#include <QtTest>

namespace {
struct Session : AppSession
{
    // A test that passes no options runs as administrator; ShowMain is added whichever role is
    // asked for.
    explicit Session(Fixture &fx, Options options = Admin) : AppSession(fx, options | AppSession::ShowMain, sites())
    {
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
    }
    // Static because its result is an argument of the base constructor, which runs before this
    // object exists. The two addresses differ so that a test can tell which site button was
    // pressed.
    static DeploymentSettings sites()
    {
        DeploymentSettings settings;
        settings.makerSite = "https://maker.example/";
        settings.secondSite = "https://second.example/";
        return settings;
    }
};

// Gives the focus with the reason a Tab press would give, then lets pending focus and paint events
// run before the caller looks at the result.
void focus(QWidget *w)
{
    w->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

QString focusedName()
{
    // With no focus widget the name is empty, so a comparison with a control's name fails instead
    // of reading through null.
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

}

// The main window with the keyboard alone and as a screen reader sees it.
class TestMainReach : public QObject
{
    Q_OBJECT

private slots:
    // Tab runs right to left, top to bottom through every control, leaving the list too.
    void tabRunsInReadingOrder()
    {
        FakePlatform fake;
        Fixture fx;
        // The question brings the list page to the front. A branch without questions shows another
        // page, and DBGrid1 would not be a Tab stop there.
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        Session app(fx);
        TfMain &main = app.main();
        const QStringList seen = reach::tabCycle(ui::find<QWidget>(&main, "AdvGlowButton5"));
        const QStringList expected{"AdvGlowButton5",   "AdvGlowButton3",   "AdvGlowButton2",   "AdvGlowButton1",
                                   "AdvGlowButton4",   "SearchEdit",       "AdvGlowButton6",   "RzToolbarButton1",
                                   "RzToolbarButton2", "dxDBTreeView1",    "RzToolbarButton7", "RzMenuButton1",
                                   "DBGrid1",          "RzToolbarButton3", "AdvGlowButton7",   "AdvGlowButton8"};
        QString missing;
        // The walk may hold more names than the expected ones, and does: it ends with the starting
        // button a second time.
        QVERIFY2(reach::inOrder(seen, expected, &missing),
                 qPrintable(QStringLiteral("missing %1 in %2").arg(missing, seen.join(QLatin1Char(' ')))));
        // Coming back to the starting button shows that Tab went all the way round and did not
        // stick in a control on the way.
        QVERIFY2(seen.last() == QLatin1String("AdvGlowButton5"), qPrintable(seen.join(QLatin1Char(' '))));
        // Shift+Tab leaves the list backwards too.
        focus(ui::find<QWidget>(&main, "DBGrid1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(focusedName() != QLatin1String("DBGrid1"));
    }

    // Space and Enter press a focused picture button; its focus mark is drawn.
    void pictureButtonsTakeTheKeyboard()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch(QStringLiteral("احکام"));
        Session app(fx, AppSession::Reader);
        auto *maker = ui::find<QAbstractButton>(&app.main(), "AdvGlowButton4");
        auto *second = ui::find<QAbstractButton>(&app.main(), "AdvGlowButton5");
        QCOMPARE(maker->focusPolicy(), Qt::StrongFocus);
        focus(maker);
        QVERIFY(maker->hasFocus());
        // The second button is pictured before it gets the focus and again after; a difference
        // between the two pictures is the evidence that a focus mark is painted.
        const QImage unfocused = second->grab().toImage();
        const QImage focused = maker->grab().toImage();
        focus(second);
        QVERIFY(second->grab().toImage() != unfocused);
        Q_UNUSED(focused);
        QTest::keyClick(second, Qt::Key_Space);
        focus(maker);
        QTest::keyClick(maker, Qt::Key_Return);
        // Addresses are recorded in the order of the presses: Space on AdvGlowButton5 gives the
        // second site, then Return on AdvGlowButton4 gives the maker's. The comparison is retried
        // because a press may take effect after keyClick has returned.
        QTRY_COMPARE(fake.openedUrls, QStringList({"https://second.example/", "https://maker.example/"}));
    }

    // Enter on a branch opens its list with the focus in it.
    void enterInTheTreeOpensTheList()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch(QStringLiteral("الف"));
        // Only the second branch has a question, so one Down from the first branch is needed to
        // reach a list with a row in it.
        const qint64 second = fx.addBranch(QStringLiteral("ب"));
        fx.addQuestion(second, QStringLiteral("پرسش"));
        Session app(fx, AppSession::Reader);
        TfMain &main = app.main();
        auto *pager = ui::find<QTabWidget>(&main, "AdvOfficePager1");
        auto *tree = ui::find<QWidget>(&main, "dxDBTreeView1");
        focus(tree);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(pager->currentWidget()->objectName(), QStringLiteral("TabList"));
        // A branch with questions can bring up the list page as soon as it is selected, so the
        // page alone proves little; the focus moving from the tree into the list is what Enter
        // adds.
        QCOMPARE(focusedName(), QStringLiteral("DBGrid1"));
    }

    // Every interactive element has a Persian name; the picture buttons a description too.
    void everyControlIsNamed()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        Session app(fx);
        TfMain &main = app.main();
        int count = 0;
        const QStringList unnamed = reach::unnamed(&main, &count);
        // The lower bound keeps the next check honest: a walk that found no controls would also
        // report none unnamed.
        QVERIFY2(count >= 20, qPrintable(QString::number(count)));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));
        for (const char *name : {"AdvGlowButton1", "AdvGlowButton4", "RzToolbarButton1", "AdvGlowButton8"}) {
            QAccessibleInterface *button = QAccessible::queryAccessibleInterface(ui::find<QWidget>(&main, name));
            QVERIFY2(!button->text(QAccessible::Description).isEmpty(), name);
            QVERIFY2(button->state().focusable, name);
        }
    }

    // The keys open what their buttons open and are named in the hints and the menu.
    void shortcuts()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch(QStringLiteral("احکام"));
        Session app(fx);
        TfMain &main = app.main();
        QVERIFY(ui::find<QWidget>(&main, "AdvGlowButton2")->toolTip().contains(QStringLiteral("Ctrl+F")));
        QVERIFY(ui::find<QWidget>(&main, "AdvGlowButton7")->toolTip().contains(QStringLiteral("Ctrl+Q")));
        QCOMPARE(ui::find<QAction>(&main, "N13")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        const struct
        {
            QKeySequence key;
            const char *window;
        } cases[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_F), "fSearch"},
            {QKeySequence(Qt::Key_F1), "fAbout"},
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), "fFont"},
        };
        for (const auto &c : cases) {
            // Set up before the key is sent, because a modal window runs its own event loop and
            // holds keySequence until it closes. The action closes it, which lets the loop go on.
            ModalAction opened = onNextModal([](QWidget *w) { w->close(); });
            // The dialog of the round before took the activation with it, so the main window is
            // made active again before the tree can hold the focus.
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            focus(ui::find<QWidget>(&main, "dxDBTreeView1"));
            QTest::keySequence(QApplication::focusWidget(), c.key);
            QVERIFY2(opened.ran(), opened.why());
            QCOMPARE(opened.windowName(), QLatin1String(c.window));
        }
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        focus(ui::find<QWidget>(&main, "dxDBTreeView1"));
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        // Retried, since the window may close only after the key press has returned. This case
        // comes last because it leaves no window to send keys to.
        QTRY_VERIFY(!main.isVisible());
    }
};

QAKB_TEST_MAIN(TestMainReach)
#include "tst_mainreach.moc"
