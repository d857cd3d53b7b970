#include "windowsupport/testmain.h"
#include "entry/uEnter.h"
#include "main/uMain.h"
#include "search/uSearch.h"
#include "support/fixture.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "windowsupport/reach.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

QString joined(const QStringList &names)
{
    return names.join(QLatin1Char(' '));
}

// Tab from start runs through expected in order and comes back to start; Shift+Tab comes back too.
void checkCycle(QWidget *start, const QStringList &expected)
{
    const QStringList seen = reach::tabCycle(start);
    QString missing;
    QVERIFY2(reach::inOrder(seen, expected, &missing),
             qPrintable(QStringLiteral("missing %1 in %2").arg(missing, joined(seen))));
    QVERIFY2(seen.size() > 1 && seen.last() == start->objectName(), qPrintable(joined(seen)));
    const QStringList back = reach::tabCycle(start, true);
    QVERIFY2(back.last() == start->objectName(), qPrintable(joined(back)));
    QStringList reversed(expected.rbegin(), expected.rend());
    reversed.prepend(start->objectName());
    QVERIFY2(reach::inOrder(back, reversed, &missing),
             qPrintable(QStringLiteral("backwards: missing %1 in %2").arg(missing, joined(back))));
}

void checkNamed(QWidget *window, int atLeast, const QList<const char *> &pictureButtons)
{
    int count = 0;
    const QStringList unnamed = reach::unnamed(window, &count);
    QVERIFY2(count >= atLeast, qPrintable(QString::number(count)));
    QVERIFY2(unnamed.isEmpty(), qPrintable(joined(unnamed)));
    for (const char *name : pictureButtons) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(ui::find<QWidget>(window, name));
        QVERIFY2(!button->text(QAccessible::Description).isEmpty(), name);
        QVERIFY2(button->state().focusable, name);
    }
}

// The tabs a screen reader finds on a tab bar: their names.
QStringList exposedTabs(QTabBar *bar)
{
    QStringList names;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(bar);
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *tab = list->child(i);
        if (tab->role() == QAccessible::PageTab && !tab->state().invisible)
            names << tab->text(QAccessible::Name);
    }
    return names;
}
}

// The search and entry windows with the keyboard alone and as a screen reader sees them, and
// the main window's page tabs.
class TestWindowsReach : public QObject
{
    Q_OBJECT

private slots:
    // Right to left, top to bottom: the words and their operators, the scope, the columns, the
    // button, the letters' choice, the page on show, the page tabs; every control is left again.
    void searchTabOrder()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch(QStringLiteral("احکام"));
        fx.addQuestion(branch, QStringLiteral("حکم نماز مسافر"), QStringLiteral("شکسته است"));
        fx.addQuestion(branch, QStringLiteral("نماز جمعه"), QStringLiteral("تخییری"));
        AppSession s(fx);
        TfSearch *search = &s.main().searchWindow();
        showActive(search);
        auto *edit = ui::find<QLineEdit>(search, "SearchEdit");
        const QString tabs = ui::find<QTabWidget>(search, "RzPageControl1")->tabBar()->objectName();
        checkCycle(edit,
                   {"AndButton", "OrButton", "ExceptButton", "RzRadioButton1", "ComboBox1", "SearchButton",
                    "FoldLettersCheck", "DBGrid1", tabs});

        // The full view of a hit: the text, then its buttons right to left.
        edit->setText(QStringLiteral("نماز"));
        ui::click(search, "SearchButton");
        QTRY_VERIFY_WITH_TIMEOUT(!search->isSearching(), 20000);
        QTRY_COMPARE(fake.messages.size(), 1);
        auto *pages = ui::find<QTabWidget>(search, "RzPageControl1");
        pages->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        checkCycle(edit,
                   {"SearchButton", "FoldLettersCheck", "RichViewEdit1", "FirstButton", "PriorButton", "NextButton",
                    "LastButton", tabs});

        // An operator pressed from the keyboard adds its sign and hands the box the next word.
        auto *andButton = ui::find<QWidget>(search, "AndButton");
        andButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(andButton, Qt::Key_Space);
        QCOMPARE(edit->text(), QStringLiteral("نماز+"));
        QVERIFY(edit->hasFocus());
        search->hide();
    }

    void searchNamed()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch(QStringLiteral("احکام"));
        AppSession s(fx);
        TfSearch *search = &s.main().searchWindow();
        showActive(search);
        checkNamed(search, 10, {});
        ui::find<QTabWidget>(search, "RzPageControl1")->setCurrentWidget(ui::find<QWidget>(search, "SearchViewTab"));
        checkNamed(search, 10, {"FirstButton", "PriorButton", "NextButton", "LastButton"});
        search->hide();
    }

    // A reader's way in alone, then the sign-in panel's boxes above it.
    void entryTabOrderAndNames()
    {
        FakePlatform fake;
        Fixture fx;
        DataSession s(fx);
        TfEnter enter(s.context());
        showActive(&enter);
        auto *way = ui::find<QWidget>(&enter, "Image2");
        QTRY_VERIFY(way->hasFocus());
        const QStringList alone = reach::tabCycle(way);
        QCOMPARE(alone, QStringList({"Image2", "Image2"}));
        checkNamed(&enter, 1, {"Image2"});

        QTest::keySequence(&enter, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
        QTRY_VERIFY(ui::find<QWidget>(&enter, "UserEdit")->hasFocus());
        checkCycle(ui::find<QWidget>(&enter, "UserEdit"), {"PassEdit", "AdvGlowButton1", "Image2"});
        checkNamed(&enter, 4, {"Image2"});
        // Escape closes the panel; the focus is on the way in, which Enter presses.
        QTest::keyClick(ui::find<QWidget>(&enter, "UserEdit"), Qt::Key_Escape);
        QVERIFY(way->hasFocus());
        QTest::keyClick(way, Qt::Key_Return);
        QTRY_COMPARE(enter.result(), int(QDialog::Accepted));
    }

    // The empty-branch page has no tab: a screen reader finds only the tabs on show, each named.
    void hiddenPageTabIsNotExposed()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addBranch(QStringLiteral("بدون پرسش"));
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        AppSession s(fx, AppSession::Reader | AppSession::ShowMain);
        auto *pager = ui::find<QTabWidget>(&s.main(), "AdvOfficePager1");
        QTabBar *bar = pager->tabBar();
        auto *tree = ui::find<QWidget>(&s.main(), "dxDBTreeView1");
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QTRY_COMPARE(pager->currentWidget()->objectName(), QStringLiteral("TabList"));
        QCOMPARE(exposedTabs(bar), QStringList({QStringLiteral("لیست سوالات"), QStringLiteral("نمایش سوال")}));
        QTest::keyClick(tree, Qt::Key_Up);
        QTRY_COMPARE(pager->currentWidget()->objectName(), QStringLiteral("TabNull"));
        QCOMPARE(exposedTabs(bar), QStringList());
        const QStringList unnamed = reach::unnamed(&s.main());
        QVERIFY2(unnamed.isEmpty(), qPrintable(joined(unnamed)));
    }
};

QAKB_TEST_MAIN(TestWindowsReach)
#include "tst_windowsreach.moc"
