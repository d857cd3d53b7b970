/*
 * Opens the program's windows one by one on the current screen and checks that each can be used
 * there. A data row holds a function that fetches or creates its window from a running session,
 * and the test shows that window and passes it to misfit, which returns the first reason it does
 * not fit, or an empty text. Message boxes are measured the same way, but from inside the modal
 * callback, because showMessage returns only after the box has closed.
 */
#include "windowsupport/testmain.h"
#include "entry/serverpasswordprompt.h"
#include "editing/MoveUnit.h"
#include "editing/uInsTree.h"
#include "editing/uPassword.h"
#include "editing/uZelkEdit.h"
#include "entry/uEnter.h"
#include "output/uAbout.h"
#include "output/uView.h"
#include "search/uSearch.h"
#include "settings/uColor.h"
#include "settings/uFont.h"
#include "main/uMain.h"
#include "platform/qtplatform.h"
#include "support/fixture.h"
#include "windowsupport/appsession.h"
#include "windowsupport/controls.h"
#include "windowsupport/fakeplatform.h"
#include "windowsupport/modalhelper.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {
using Opener = std::function<QWidget *(AppSession &, std::unique_ptr<QWidget> &)>;

// Gives position and size for failure texts: a rectangle at 0,0 that is 800 wide and 600 high
// reads "0,0 800x600".
QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Climbs from the control towards the window and answers true when an ancestor is the viewport of
// a scroll area. Such a control may lie outside the window, since it can be scrolled to. The climb
// starts at the parent, so the viewport itself is still measured like other controls.
bool insideAScrolledView(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return true;
    return false;
}

// Why the window does not fit its screen (empty: it fits): its frame off the free area, its
// controls squeezed below what its layout needs, or one of them outside the window.
QString misfit(QWidget *window)
{
    // The free area leaves out panels such as a task bar, and the frame compared with it includes
    // the title bar.
    const QRect available = window->screen()->availableGeometry();
    if (!available.contains(window->frameGeometry()))
        return QStringLiteral("window %1 beyond the screen %2")
            .arg(describe(window->frameGeometry()), describe(available));
    // Below its layout's minimum a window's controls are squeezed and their texts cut.
    if (QLayout *layout = window->layout()) {
        // Includes the layout's margins and its menu bar, so it can be compared with the window's
        // size directly.
        const QSize needs = layout->totalMinimumSize();
        if (window->width() < needs.width() || window->height() < needs.height())
            return QStringLiteral("window %1x%2 below its layout's %3x%4")
                .arg(window->width())
                .arg(window->height())
                .arg(needs.width())
                .arg(needs.height());
    }
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *w : children) {
        // isVisibleTo asks whether the control would show together with the window, which leaves
        // out pages of tabs that are not in front. Child windows are left out because they have a
        // place of their own on the screen.
        if (!w->isVisibleTo(window) || w->isWindow() || insideAScrolledView(w, window))
            continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!window->rect().contains(r))
            return QStringLiteral("%1 at %2 outside %3").arg(w->objectName(), describe(r), describe(window->rect()));
    }
    return QString();
}

// Turns a TfMain accessor into an Opener, whatever window class it returns. The main window keeps
// ownership, so the second argument stays unused.
template<class W>
Opener fromMain(W &(TfMain::*window)())
{
    return [window](AppSession &s, std::unique_ptr<QWidget> &) -> QWidget * { return &(s.main().*window)(); };
}
}

// Lets an Opener be stored in a test data column and fetched again; it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Opener)

// Every window on the screen this run was given (the offscreen platform's screen, set per run:
// 800 x 600, 1024 x 600, 1366 x 768 at 125 % and 1280 x 1024 at 150 %, in logical pixels).
class TestScreenFit : public QObject
{
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        // Sends the user's INI settings to a temporary folder, so the run neither reads nor
        // changes the real ones.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        qInfo("screen %s", qPrintable(describe(QGuiApplication::primaryScreen()->availableGeometry())));
    }

    void windowFits_data()
    {
        // Rows hold functions, not windows, because the data is built before a session exists.
        QTest::addColumn<Opener>("open");
        QTest::newRow("search") << fromMain(&TfMain::searchWindow);
        QTest::newRow("editor") << fromMain(&TfMain::editor);
        QTest::newRow("branch editor") << fromMain(&TfMain::branchInserter);
        QTest::newRow("picker") << fromMain(&TfMain::picker);
        QTest::newRow("password") << fromMain(&TfMain::passwordWindow);
        QTest::newRow("fonts") << fromMain(&TfMain::fontWindow);
        QTest::newRow("colours") << fromMain(&TfMain::colorWindow);
        QTest::newRow("information page") << fromMain(&TfMain::pageWindow);
        QTest::newRow("about") << fromMain(&TfMain::aboutWindow);
        // This window is not one of the main window's accessors, so it is created here and handed
        // to the test's own pointer.
        QTest::newRow("entry") << Opener([](AppSession &s, std::unique_ptr<QWidget> &own) -> QWidget * {
            auto *enter = new TfEnter(s.context());
            own.reset(enter);
            return enter;
        });
        QTest::newRow("server password") << Opener([](AppSession &, std::unique_ptr<QWidget> &own) -> QWidget * {
            own = std::make_unique<ServerPasswordPrompt>(false);
            return own.get();
        });
        QTest::newRow("main") << Opener(
            [](AppSession &s, std::unique_ptr<QWidget> &) -> QWidget * { return &s.main(); });
    }

    void windowFits()
    {
        QFETCH(Opener, open);
        FakePlatform fake;
        Fixture fx;
        fx.addQuestion(fx.addBranch(QStringLiteral("احکام")), QStringLiteral("پرسش"));
        AppSession s(fx, AppSession::Admin);
        // Declared after the session so that it is destroyed first, while the context used by the
        // window is still alive.
        std::unique_ptr<QWidget> own;
        QWidget *window = open(s, own);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The main window is to fill the screen, and the change may arrive after the window is
        // exposed, so this waits for it before measuring.
        if (window == &s.main())
            QTRY_VERIFY(window->isMaximized() || window->geometry() == window->screen()->availableGeometry());
        const QString why = misfit(window);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        window->hide();
    }

    // A message box with more text than the screen holds still fits, its button reachable.
    void messageBoxesFit()
    {
        // The real platform, not the fake one, because its own boxes are what is measured.
        QtPlatform platform;
        QString text;
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("سطر %1 از پیامی بسیار طولانی که از ارتفاع صفحه نمایش بیشتر است\n").arg(i);
        // Starts as a failure text: if the callback does not run, the check cannot pass on an
        // empty reason.
        QString why = QStringLiteral("no box");
        QString scrolled;
        ModalAction box = onNextModal([&](QWidget *w) {
            why = misfit(w);
            if (auto *area = w->findChild<QScrollArea *>(QStringLiteral("MessageScroll")))
                scrolled = qobject_cast<QLabel *>(area->widget())->text();
        });
        platform.showMessage(nullptr, text);
        QVERIFY2(box.ran(), box.why());
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The whole text is there to scroll through.
        QCOMPARE(scrolled, text);

        // A short one stays a plain box.
        scrolled = QStringLiteral("none");
        // The text was set to "none" beforehand, so the empty text expected below can come only
        // from a box that was looked at and had no scroll area.
        ModalAction shortBox = onNextModal([&](QWidget *w) {
            why = misfit(w);
            scrolled = w->findChild<QScrollArea *>(QStringLiteral("MessageScroll")) ? QStringLiteral("scrolled")
                                                                                    : QString();
        });
        platform.showMessage(nullptr, QStringLiteral("ذخیره شد"));
        QVERIFY2(shortBox.ran(), shortBox.why());
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(scrolled, QString());
    }
};

QAKB_TEST_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
