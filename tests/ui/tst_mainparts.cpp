#include "windowsupport/testmain.h"
#include "context/appcontext.h"
#include "core/persiandigits.h"
#include "core/searchexpression.h"
#include "data/uDM.h"
#include "main/admintoolpanels.h"
#include "main/openedwindows.h"
#include "main/questionpager.h"
#include "main/readingarea.h"
#include "store/table.h"
#include "support/fixture.h"
#include "widgets/datatree.h"
#include "widgets/richview.h"
#include "widgets/shadedgrid.h"
#include "widgets/titlesearchbar.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// The main window's parts, each built alone with only what it is handed: the title-search bar
// (which the branch picker uses too), the question pages, the reading area and the
// administrator's tool panels.
class TestMainParts : public QObject
{
    Q_OBJECT

    // احکام { نماز (two questions), روزه }, and نماز جمعه at the top without questions.
    struct Kb
    {
        explicit Kb(Fixture &fx)
        {
            rulings = fx.addBranch(QStringLiteral("احکام"));
            prayer = fx.addBranch(QStringLiteral("نماز"), rulings);
            fasting = fx.addBranch(QStringLiteral("روزه"), rulings);
            friday = fx.addBranch(QStringLiteral("نماز جمعه"));
            first = fx.addQuestion(prayer, QStringLiteral("پرسش یک"), QStringLiteral("پاسخ درباره نماز"));
            second = fx.addQuestion(prayer, QStringLiteral("پرسش دو"), QStringLiteral("پاسخ دوم"));
        }
        qint64 rulings, prayer, fasting, friday, first, second;
    };

private slots:
    void titleSearchBarAlone_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::newRow("the main window's") << int(TitleSearchBar::Arrangement::Stacked);
        QTest::newRow("the picker's row") << int(TitleSearchBar::Arrangement::Row);
    }
    void titleSearchBarAlone()
    {
        QFETCH(int, arrangement);
        FakePlatform fake;
        Fixture fx;
        const Kb kb(fx);
        DataSession s(fx);
        TitleSearchBar bar(
            s.dm(), fake, TitleSearchBar::Arrangement(arrangement),
            {QStringLiteral("Box"), QStringLiteral("Go"), QStringLiteral("Next"), QStringLiteral("Prior")});
        bar.show();
        bar.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        QSignalSpy found(&bar, &TitleSearchBar::branchFound);
        auto hits = [&] {
            QList<qint64> ids;
            for (const QList<QVariant> &args : std::as_const(found))
                ids << args.at(0).toLongLong();
            return ids;
        };

        // Enter in the box searches, as the button does; the keyboard turns Persian on entry.
        ui::type(&bar, "Box", QStringLiteral("نماز"));
        QCOMPARE(fake.keyboardSwitches, 1);
        ui::press(&bar, "Box", Qt::Key_Return);
        ui::click(&bar, "Next");
        ui::click(&bar, "Next");
        ui::click(&bar, "Prior");
        QCOMPARE(hits(), (QList<qint64>{kb.prayer, kb.friday, kb.prayer}));
        QCOMPARE(fake.messages, QStringList{QStringLiteral("عبارت مورد نظر یافت نشد!")});

        ui::type(&bar, "Box", QStringLiteral("هیچ"));
        ui::click(&bar, "Go");
        QCOMPARE(hits().size(), 3);
        QCOMPARE(fake.messages.size(), 2);
        QVERIFY(fake.errors.isEmpty());
    }

    void questionPagerAlone()
    {
        FakePlatform fake;
        Fixture fx;
        const Kb kb(fx);
        DataSession s(fx);
        s.dm().openTables();
        QuestionPager pager(s.context());
        QSignalSpy titles(&pager, &QuestionPager::pageTitleChanged);
        pager.resize(501, 369);
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        auto *count = ui::find<QLabel>(&pager, "CountLabel");

        // A branch with questions: the list comes forward with its count.
        pager.showBranch(kb.prayer);
        QCOMPARE(pager.currentWidget(), ui::find<QWidget>(&pager, "TabList"));
        QCOMPARE(count->text(), QStringLiteral("تعداد سوالات : ") + persianNumber(2));
        QCOMPARE(titles.last().at(0).toString(), QStringLiteral("لیست سوالات"));
        QVERIFY(pager.rect().contains(count->geometry()));

        // A double click opens the row in the reading area.
        auto *grid = ui::find<ShadedGrid>(&pager, "DBGrid1");
        grid->setCurrentIndex(grid->model()->index(1, 0));
        emit grid->rowDoubleClicked(1);
        QCOMPARE(pager.currentWidget(), ui::find<QWidget>(&pager, "TabView"));
        QCOMPARE(titles.last().at(0).toString(), QStringLiteral("نمایش  سوال"));
        QVERIFY(ui::find<RichView>(&pager, "RichView1")->toPlainText().contains(QStringLiteral("پاسخ دوم")));

        // A branch without questions: the empty page alone, no tab of the others.
        pager.showBranch(kb.fasting);
        QCOMPARE(pager.currentWidget(), ui::find<QWidget>(&pager, "TabNull"));
        QCOMPARE(titles.last().at(0).toString(), QStringLiteral("بدون       سوال"));
        QCOMPARE(count->text(), QStringLiteral("تعداد سوالات : ") + persianNumber(0));
        for (int i = 0; i < pager.count(); ++i)
            QVERIFY(!pager.isTabEnabled(i) || pager.widget(i) == pager.currentWidget());
    }

    void readingAreaAlone()
    {
        FakePlatform fake;
        Fixture fx;
        const Kb kb(fx);
        DataSession s(fx);
        TDM &dm = s.dm();
        dm.openTables();
        dm.questions().setFilter(QStringLiteral("P = %1").arg(kb.prayer));
        QVERIFY(dm.questions().locate(QStringLiteral("ID"), kb.first));
        ReadingArea area(s.context());
        area.resize(500, 340);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        // The list's current question, its path above it, marked where the search found.
        area.markFound(kb.first, SearchExpression::parse(QStringLiteral("نماز"), Letters::Tolerant));
        area.compose();
        const QString text = ui::find<RichView>(&area, "RichView1")->toPlainText();
        QVERIFY(text.contains(QStringLiteral("احکام/نماز")));
        QVERIFY(text.contains(QStringLiteral("پاسخ درباره نماز")));
        QCOMPARE(area.foundMatches().size(), 1);
        // The marks end when another question is composed.
        QVERIFY(dm.questions().locate(QStringLiteral("ID"), kb.second));
        area.compose();
        QVERIFY(area.foundMatches().isEmpty());

        // The buttons only ask: the pages decide.
        QSignalSpy enlarge(&area, &ReadingArea::enlargeRequested);
        QSignalSpy next(&area, &ReadingArea::nextRequested);
        QSignalSpy list(&area, &ReadingArea::listRequested);
        ui::click(&area, "RzToolbarButton13");
        ui::click(&area, "RzToolbarButton14");
        ui::click(&area, "RzToolbarButton16");
        QCOMPARE(enlarge.count() + next.count() + list.count(), 3);
        // The button panel stays in the lower left corner as the area grows.
        area.resize(700, 500);
        QTRY_COMPARE(ui::find<QWidget>(&area, "ViewButtonPanel")->geometry().bottom(), 500 - 9 - 1);
    }

    void adminPanelsAlone()
    {
        FakePlatform fake;
        Fixture fx;
        const Kb kb(fx);
        DataSession s(fx);
        TDM &dm = s.dm();
        dm.AdminUser = true;
        dm.openTables();
        OpenedWindows windows(s.context());
        DataTree tree;
        tree.bind(&dm.branches(), QStringLiteral("SubID"), QStringLiteral("Parent"), QStringLiteral("Title"));
        QuestionToolPanel questions(s.context(), windows);
        BranchToolPanel branches(s.context(), windows, &tree);
        QVERIFY(tree.selectKey(kb.prayer));
        dm.questions().setFilter(QStringLiteral("P = %1").arg(kb.prayer));

        // Delete asks first; No keeps the question, Yes deletes it.
        fake.confirmAnswers = {false, true};
        ui::click(&questions, "RzToolbarButton4");
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 2);
        ui::click(&questions, "RzToolbarButton4");
        QCOMPARE(fx.scalar("SELECT COUNT(*) FROM Main").toInt(), 1);
        // The arrows move the tree's selected branch among its siblings.
        ui::click(&branches, "RzToolbarButton12");
        QCOMPARE(fx.scalar("SELECT ItemOrder FROM Subject WHERE SubID = ?", {kb.prayer}).toInt(), 2);
        QCOMPARE(fx.scalar("SELECT ItemOrder FROM Subject WHERE SubID = ?", {kb.fasting}).toInt(), 1);
        QCOMPARE(tree.selectedKey(), kb.prayer);
        QCOMPARE(fake.confirmations.size(), 2);
        QVERIFY(fake.errors.isEmpty());
    }
};

QAKB_TEST_MAIN(TestMainParts)
#include "tst_mainparts.moc"
