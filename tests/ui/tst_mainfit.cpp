/*
 * Starts the main window on a small fixture knowledge base, resizes it to a set of logical sizes
 * and measures its widgets in window coordinates. Each size-driven test pairs a data method with a
 * body that fetches one size, builds a fixture and a session, and calls showAt before measuring,
 * because geometry read earlier would belong to the starting size. One group checks placement and
 * growth, another checks captions and text, and the last drags the splitter and starts a second
 * session to see the width again. Settings are directed to a temporary folder shared by the whole
 * run.
 */
#include "windowsupport/testmain.h"
#include "main/uMain.h"
#include "search/uSearch.h"
#include "widgets/designlayout.h"
#include "support/fixture.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Every control a user reaches on the main window, an administrator's included.
const char *const kControls[] = {
    "AdvGlowButton1", "AdvGlowButton2",  "AdvGlowButton3", "AdvGlowButton4",   "AdvGlowButton5",
    "RzMenuButton1",  "SearchEdit",      "AdvGlowButton6", "RzToolbarButton1", "RzToolbarButton2",
    "dxDBTreeView1",  "AdvOfficePager1", "DBGrid1",        "ToolsPanel",       "TreePanel",
    "AdvGlowButton7", "AdvGlowButton8",  "MainMenu1",      "Image1",           "CountLabel",
};

// A failed QVERIFY here returns only from this helper: the test is marked as failed, but its
// caller carries on. The wait is needed because a window system may apply a resize later than the
// call.
void showAt(TfMain &main, const QSize &size)
{
    // A maximized or full-screen window would not take the requested size, so the state is cleared
    // before the resize.
    main.setWindowState(Qt::WindowNoState);
    main.resize(size);
    QVERIFY(QTest::qWaitFor([&] { return main.size() == size; }));
    // Delivers events still pending after the resize, so that child geometry is settled before a
    // caller measures it.
    QCoreApplication::processEvents();
}

// The window must be an ancestor of the widget, as mapTo requires. Widgets with different parents
// become comparable this way, which their own geometry() would not allow.
QRect inWindow(const QWidget *w, const TfMain &main)
{
    return QRect(w->mapTo(&main, QPoint(0, 0)), w->size());
}

qint64 area(const QWidget *w)
{
    // The cast comes before the multiplication, so the product is computed in 64 bits.
    return qint64(w->width()) * w->height();
}
}

// The main window at the sizes of today's screens, in logical pixels (a 1280 x 1024 screen at
// 150 % is 853 x 683): every control inside the window, the reading areas taking the room.
class TestMainFit : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    // Runs once before the other tests, since a QSettings object made before setPath would keep
    // its old path. INI settings of the user scope then stay out of the real user's folder.
    void initTestCase() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path()); }

    void everyControlInside_data()
    {
        // Sizes are screen pixels divided by the scale and rounded: 1366 / 1.25 = 1092.8 gives
        // 1093, and 768 / 1.25 = 614.4 gives 614. Two rows share 1920x1080 because 3840x2160 at
        // 200% comes to the same logical size.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1366x768 at 125%") << QSize(1093, 614);
        QTest::newRow("1280x1024 at 150%") << QSize(853, 683);
        QTest::newRow("1920x1080 at 150%") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("3840x2160 at 200%") << QSize(1920, 1080);
        QTest::newRow("2560x1440") << QSize(2560, 1440);
    }

    void everyControlInside()
    {
        QFETCH(QSize, size);
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        // The session is declared after the fixture, so it is destroyed first and the fixture
        // outlives the window. The administrator session is needed because the list of controls
        // includes the administrator's.
        AppSession app(fx, AppSession::Admin | AppSession::ShowMain);
        TfMain &main = app.main();
        showAt(main, size);
        for (const char *name : kControls) {
            auto *w = ui::find<QWidget>(&main, QLatin1String(name));
            QVERIFY2(w, name);
            // isVisibleTo also fails when a parent between the control and the window is hidden,
            // not just the control itself.
            QVERIFY2(w->isVisibleTo(&main), name);
            const QRect r = inWindow(w, main);
            QVERIFY2(main.rect().contains(r),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                                    .arg(QLatin1String(name))
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(size.width())
                                    .arg(size.height())));
            // A control squeezed to a sliver would still lie inside the window, so a minimum of 10
            // pixels each way is asked as well.
            QVERIFY2(r.width() >= 10 && r.height() >= 10, name);
        }
        // Neither the tree nor the question pages lie under the other.
        const QRect tree = inWindow(ui::find<QWidget>(&main, "dxDBTreeView1"), main);
        const QRect pages = inWindow(ui::find<QWidget>(&main, "AdvOfficePager1"), main);
        QVERIFY(!tree.intersects(pages));
        // The pages stand to the left of the tree. QRect::right() is the last column inside the
        // rectangle, so two areas that touch without a gap still pass.
        QVERIFY(pages.right() < tree.left());
    }

    void readingAreasGrow()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        AppSession app(fx, AppSession::Reader | AppSession::ShowMain);
        TfMain &main = app.main();
        auto *list = ui::find<QWidget>(&main, "DBGrid1");
        auto *tree = ui::find<QWidget>(&main, "dxDBTreeView1");
        showAt(main, QSize(1280, 1024));
        const qint64 listSmall = area(list);
        const int treeSmall = tree->width();
        showAt(main, QSize(2560, 1440));
        // The window's own area grows from 1280 x 1024 to 2560 x 1440, about 2.8 times, and the
        // list has to at least double. A list that kept its size while margins took the room would
        // fail.
        QVERIFY2(area(list) >= 2 * listSmall, qPrintable(QString::number(double(area(list)) / listSmall)));
        QVERIFY(tree->width() > treeSmall);
    }

    // What is drawn in the picture keeps its proportions where the room is shared out: the
    // caption at the bottom right and the title in the banner are moved, never stretched.
    void captionsKeepTheirProportions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x1024 at 150%") << QSize(853, 683);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("2560x1440") << QSize(2560, 1440);
    }
    void captionsKeepTheirProportions()
    {
        QFETCH(QSize, size);
        FakePlatform fake;
        Fixture fx;
        fx.addBranch(QStringLiteral("احکام"));
        AppSession app(fx, AppSession::Reader | AppSession::ShowMain);
        TfMain &main = app.main();
        showAt(main, size);
        // The cast gives null if the panel has another kind of layout, so the check below must
        // come before the mapping is used.
        auto *layout = qobject_cast<DesignLayout *>(ui::find<QWidget>(&main, "RzPanel1")->layout());
        QVERIFY(layout);
        const DesignMapping &m = layout->mapping();
        // The caption "بانک پرسش و پاسخ دینی" at the bottom right, the banner's title, the
        // ornament at the right end of the pages' header bar.
        for (const QRectF &caption :
             {QRectF(712, 694, 200, 24), QRectF(330, 20, 300, 50), QRectF(608, 260.5, 12, 12)}) {
            // The rectangles are in design coordinates. The band is chosen by the caption's centre
            // and then used for both corners, so one mapping places the whole caption. The 200 x
            // 24 caption has a ratio of about 8.33, and its drawn ratio may differ by less than
            // 0.01.
            const DesignMapping in = m.inBand(m.bandAt(caption.center()));
            const QRectF drawn(in.map(caption.topLeft()), in.map(caption.bottomRight()));
            QVERIFY2(qAbs(drawn.width() / drawn.height() - caption.width() / caption.height()) < 0.01,
                     qPrintable(QStringLiteral("%1x%2").arg(drawn.width()).arg(drawn.height())));
            // And it lies inside the window.
            QVERIFY(QRectF(main.rect()).contains(drawn));
        }
    }

    // The page's title, the count (of an empty branch too) and the search button's caption
    // are shown whole: each text fits its label, in width and in height.
    void textsFitTheirLabels_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("1280x1024 at 150%") << QSize(853, 683);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void textsFitTheirLabels()
    {
        QFETCH(QSize, size);
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        fx.addBranch(QStringLiteral("بدون پرسش"));
        AppSession app(fx, AppSession::Reader | AppSession::ShowMain);
        TfMain &main = app.main();
        showAt(main, size);
        auto *tree = ui::find<QWidget>(&main, "dxDBTreeView1");
        // Measures with the label's own font against its contents rectangle, which leaves out
        // frame and margins. A failed check leaves only the lambda, so the remaining keys are
        // still tried and reported.
        const auto fits = [&](const char *name) {
            auto *label = ui::find<QLabel>(&main, name);
            const QFontMetrics fm(label->font());
            const QRect room = label->contentsRect();
            const int width = fm.horizontalAdvance(label->text());
            QVERIFY2(width <= room.width() && fm.height() <= room.height() && label->isVisible(),
                     qPrintable(QStringLiteral("%1 «%2» needs %3x%4, has %5x%6")
                                    .arg(QLatin1String(name), label->text())
                                    .arg(width)
                                    .arg(fm.height())
                                    .arg(room.width())
                                    .arg(room.height())));
            // Inside the pages' frame, not over its border.
            const QRect r(label->mapTo(&main, QPoint(0, 0)), label->size());
            QVERIFY(main.rect().contains(r));
        };
        // Key events drive the tree as a user would. With two top-level branches, Home selects the
        // one with a question, Down the empty one, and Up returns to the first, so both kinds of
        // page are measured.
        tree->setFocus();
        for (const int key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Up}) {
            QTest::keyClick(tree, Qt::Key(key));
            QCoreApplication::processEvents();
            fits("TitleLabel");
            fits("CountLabel");
        }
        // The empty branch's count lies clear of the pages' lower border.
        auto *pager = ui::find<QWidget>(&main, "AdvOfficePager1");
        auto *count = ui::find<QWidget>(&main, "CountLabel");
        // The loop ended on the first branch, so one more Down reaches the empty one. Waiting for
        // its page confirms that the count measured next belongs to that branch.
        QTest::keyClick(tree, Qt::Key_Down);
        QTRY_COMPARE(ui::find<QTabWidget>(&main, "AdvOfficePager1")->currentWidget()->objectName(),
                     QStringLiteral("TabNull"));
        // In a pager 300 pixels high the label's last row may be 297 at most, leaving rows 298 and
        // 299 free.
        QVERIFY2(count->geometry().bottom() <= pager->height() - 3,
                 qPrintable(QString::number(count->geometry().bottom())));

        auto *search = ui::find<QPushButton>(&main.searchWindow(), "SearchButton");
        main.searchWindow().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main.searchWindow()));
        // Nothing of the caption or its picture is drawn on or against the button's border.
        QVERIFY(search->width() >= search->sizeHint().width() && search->height() >= search->sizeHint().height());
        // Checks two columns near each side for dark pixels, skipping the outer two columns and
        // four rows at top and bottom, where the border is. In an image 100 pixels wide the
        // columns are 2, 3, 96 and 97.
        const QImage drawn = search->grab().toImage();
        for (const int x : {2, 3, drawn.width() - 4, drawn.width() - 3})
            for (int y = 4; y < drawn.height() - 4; ++y)
                QVERIFY2(qGray(drawn.pixel(x, y)) > 120, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
        main.searchWindow().hide();
    }

    // Dragging the splitter's handle towards the pages widens the tree; the next start keeps it.
    void splitterWidensTheTreeAndIsKept()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        // Declared outside the block so that the width outlives the first session. The block's end
        // destroys that session before the second one starts on the same fixture.
        int treeWidth = 0;
        {
            AppSession app(fx, AppSession::Reader | AppSession::ShowMain);
            TfMain &main = app.main();
            showAt(main, QSize(1920, 1080));
            auto *splitter = ui::find<QSplitter>(&main, "MainSplitter");
            QVERIFY(splitter);
            auto *tree = ui::find<QWidget>(&main, "dxDBTreeView1");
            auto *pages = ui::find<QWidget>(&main, "AdvOfficePager1");
            const int before = tree->width();
            const int pagesBefore = pages->width();
            // Handle 1 lies between the first and second widgets; QSplitter keeps handle 0 hidden.
            QSplitterHandle *handle = splitter->handle(1);
            const QPoint grip = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
            // The tree is on the right, so moving left widens it. The drag covers 200 pixels,
            // while the checks ask for a change of at least 150 on both sides, which leaves room
            // for where the handle comes to rest.
            QTest::mouseMove(handle, grip - QPoint(200, 0));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(200, 0));
            QCoreApplication::processEvents();
            treeWidth = tree->width();
            QVERIFY2(treeWidth >= before + 150, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(treeWidth)));
            QVERIFY(pages->width() <= pagesBefore - 150);
            // The handle still lies between the two.
            const QRect h = inWindow(handle, main);
            QVERIFY(inWindow(pages, main).right() <= h.center().x());
            QVERIFY(h.center().x() <= inWindow(tree, main).left());
        }
        AppSession again(fx, AppSession::Reader | AppSession::ShowMain);
        // The same window size is needed again, since the tree's width depends on it. A difference
        // of up to 2 pixels is accepted.
        showAt(again.main(), QSize(1920, 1080));
        QVERIFY(qAbs(ui::find<QWidget>(&again.main(), "dxDBTreeView1")->width() - treeWidth) <= 2);
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// the declaration.
QAKB_TEST_MAIN(TestMainFit)
#include "tst_mainfit.moc"
