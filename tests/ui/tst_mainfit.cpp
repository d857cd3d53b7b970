#include "windowsupport/testmain.h"
#include "main/uMain.h"
#include "support/fixture.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"

#include <QSettings>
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

void showAt(TfMain &main, const QSize &size)
{
    main.setWindowState(Qt::WindowNoState);
    main.resize(size);
    QVERIFY(QTest::qWaitFor([&] { return main.size() == size; }));
    QCoreApplication::processEvents();
}

QRect inWindow(const QWidget *w, const TfMain &main)
{
    return QRect(w->mapTo(&main, QPoint(0, 0)), w->size());
}

qint64 area(const QWidget *w)
{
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
    void initTestCase() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path()); }

    void everyControlInside_data()
    {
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
        AppSession app(fx, AppSession::Admin | AppSession::ShowMain);
        TfMain &main = app.main();
        showAt(main, size);
        for (const char *name : kControls) {
            auto *w = ui::find<QWidget>(&main, QLatin1String(name));
            QVERIFY2(w, name);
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
            QVERIFY2(r.width() >= 10 && r.height() >= 10, name);
        }
        // Neither the tree nor the question pages lie under the other.
        const QRect tree = inWindow(ui::find<QWidget>(&main, "dxDBTreeView1"), main);
        const QRect pages = inWindow(ui::find<QWidget>(&main, "AdvOfficePager1"), main);
        QVERIFY(!tree.intersects(pages));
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
        QVERIFY2(area(list) >= 2 * listSmall, qPrintable(QString::number(double(area(list)) / listSmall)));
        QVERIFY(tree->width() > treeSmall);
    }

    // Dragging the splitter's handle towards the pages widens the tree; the next start keeps it.
    void splitterWidensTheTreeAndIsKept()
    {
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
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
            QSplitterHandle *handle = splitter->handle(1);
            const QPoint grip = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, grip);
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
        showAt(again.main(), QSize(1920, 1080));
        QVERIFY(qAbs(ui::find<QWidget>(&again.main(), "dxDBTreeView1")->width() - treeWidth) <= 2);
    }
};

QAKB_TEST_MAIN(TestMainFit)
#include "tst_mainfit.moc"
