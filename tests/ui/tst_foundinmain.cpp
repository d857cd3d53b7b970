#include "windowsupport/testmain.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "widgets/datatree.h"
#include "widgets/richview.h"
#include "widgets/shadedgrid.h"
#include "main/uMain.h"
#include "search/uSearch.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

// A hit taken from the search window to its place among the subjects: the main window's view
// shows it with the search's matches marked, F3 / Shift+F3 walk them, and the marks end when
// another question is shown.
class TestFoundInMain : public QObject
{
    Q_OBJECT
private slots:
    void hitIsShownInItsBranchWithItsMatches()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 other = fx.addBranch(QStringLiteral("اعتقادات"));
        fx.addQuestion(other, QStringLiteral("پرسش دیگر"), QStringLiteral("پاسخ دیگر"));
        const qint64 branch = fx.addBranch(QStringLiteral("احکام"));
        QStringList lines;
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("سطر %1 بدون واژه").arg(i);
        // Stored with an Arabic Yeh and a vowel mark: found and marked by the tolerant search.
        lines << QStringLiteral("اینجا نَماز آمده و باز نماز");
        fx.addQuestion(branch, QStringLiteral("پرسش نخست"), QStringLiteral("بی ربط"));
        fx.addQuestion(branch, QStringLiteral("پرسش دوم"), lines.join('\n'));
        AppSession s(fx, AppSession::ShowMain);
        TfMain &main = s.main();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *tree = ui::find<DataTree>(&main, "dxDBTreeView1");
        QVERIFY(tree->selectKey(other));

        TfSearch &search = main.searchWindow();
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        ui::find<QLineEdit>(&search, "SearchEdit")->setText(QStringLiteral("نماز"));
        ui::find<QComboBox>(&search, "ComboBox1")->setCurrentIndex(1);
        ui::find<QPushButton>(&search, "SearchButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!search.isSearching(), 20000);
        auto *hits = ui::find<ShadedGrid>(&search, "DBGrid1");
        QCOMPARE(hits->model()->rowCount(), 1);
        hits->setFocus();
        QTest::keyClick(hits, Qt::Key_Return, Qt::ControlModifier);

        // The search window has closed, the branch is selected and the question shown.
        QVERIFY(!search.isVisible());
        QCOMPARE(tree->selectedKey(), branch);
        auto *pages = ui::find<QTabWidget>(&main, "AdvOfficePager1");
        QCOMPARE(pages->currentWidget(), ui::find<QWidget>(&main, "TabView"));
        auto *view = ui::find<RichView>(&main, "RichView1");
        QVERIFY(view->document()->toPlainText().contains(QStringLiteral("پرسش دوم")));
        QCOMPARE(main.foundMatches().size(), 2);
        QCOMPARE(main.foundMatches()[0].selectedText(), QStringLiteral("نَماز"));
        QCOMPARE(view->extraSelections().size(), 2);
        QCOMPARE(main.currentFoundMatch(), 0);
        // Scrolled to the first match, at the end of the long answer.
        QVERIFY(view->verticalScrollBar()->value() > 0);
        const QRect first = view->cursorRect(main.foundMatches()[0]);
        QVERIFY(first.top() >= 0 && first.bottom() <= view->viewport()->height());

        // F3 belongs to the main window again once the search window has gone.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(view, Qt::Key_F3);
        QCOMPARE(main.currentFoundMatch(), 1);
        QTest::keyClick(view, Qt::Key_F3);
        QCOMPARE(main.currentFoundMatch(), 0);
        QTest::keyClick(view, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(main.currentFoundMatch(), 1);

        // Another question ends the marks, also when the found one is shown again.
        ui::find<QAbstractButton>(&main, "RzToolbarButton15")->click();
        QVERIFY(view->document()->toPlainText().contains(QStringLiteral("پرسش نخست")));
        QVERIFY(view->extraSelections().isEmpty());
        ui::find<QAbstractButton>(&main, "RzToolbarButton14")->click();
        QVERIFY(view->document()->toPlainText().contains(QStringLiteral("پرسش دوم")));
        QVERIFY(view->extraSelections().isEmpty());
        QTest::keyClick(view, Qt::Key_F3);
        QCOMPARE(main.currentFoundMatch(), -1);
    }

    // A hit whose branch went meanwhile says so and leaves the main window as it was.
    void hitOfAGoneBranchIsReported()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch(QStringLiteral("احکام"));
        fx.addQuestion(branch, QStringLiteral("نماز"), QStringLiteral("پاسخ"));
        AppSession s(fx, AppSession::ShowMain);
        TfMain &main = s.main();
        // The search window announces a hit whose branch is no longer in the tree.
        emit main.searchWindow().showInBranch(1, 987654, SearchExpression::parse(QStringLiteral("نماز")));
        QCOMPARE(fake.messages, QStringList{QStringLiteral("شاخه موضوعی موجود نمی باشد")});
        QVERIFY(main.foundMatches().isEmpty());
    }
};

QAKB_TEST_MAIN(TestFoundInMain)
#include "tst_foundinmain.moc"
