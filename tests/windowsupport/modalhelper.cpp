#include "windowsupport/modalhelper.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QPointer>
#include <QtTest>

#include <deque>

namespace modalhelper {

struct Run
{
    enum State { Armed, Waiting, Done, TimedOut, Disarmed };
    std::function<void(QWidget *)> action;
    QDeadlineTimer deadline;
    qint64 withinMs = 0;
    bool failAtDeadline = false;
    QByteArray armedIn;  // test function and data tag: an action never outlives its test
    State state = Armed;
    bool ran = false;
    bool leftOpen = false;
    QString windowName;
};

namespace {

// Time a shown window gets to lay itself out and run what its showing posted, as a user's
// first click comes after the window has appeared.
constexpr int kSettleMs = 10;

QByteArray currentTest()
{
    const char *function = QTest::currentTestFunction();
    const char *tag = QTest::currentDataTag();
    return QByteArray(function ? function : "") + '/' + QByteArray(tag ? tag : "");
}

// One that refuses to close (its own reject or close event says no) is hidden, which ends its
// exec() just the same.
void rejectNow(QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
    if (w->isVisible())
        w->hide();
}

// Closes a window once the events posted so far have run (an action may have asked for its
// window's close that way), unless the window was hidden meanwhile: a stale close must never
// hit the next showing of the same window.
class DeferredClose : public QObject
{
public:
    DeferredClose(QWidget *window, std::function<void()> beforeClosing)
        : QObject(window), m_window(window), m_beforeClosing(std::move(beforeClosing))
    {
        window->installEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { fire(); }, Qt::QueuedConnection);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_hidden = true;
        return false;
    }

private:
    void fire()
    {
        if (!m_hidden && m_window->isVisible()) {
            if (m_beforeClosing)
                m_beforeClosing();
            rejectNow(m_window);
        }
        deleteLater();
    }

    QWidget *m_window;
    std::function<void()> m_beforeClosing;
    bool m_hidden = false;
};

// Watches every window that shows, and hands the next modal one to the oldest armed action.
class Dispatcher : public QObject
{
public:
    static Dispatcher &instance()
    {
        static QPointer<Dispatcher> one;
        if (!one)
            one = new Dispatcher;
        return *one;
    }

    void arm(const std::shared_ptr<Run> &run)
    {
        m_armed.push_back(run);
        scheduleDeadline();
    }

    void disarm(Run *run)
    {
        for (auto it = m_armed.begin(); it != m_armed.end(); ++it) {
            if (it->get() == run) {
                m_armed.erase(it);
                break;
            }
        }
        run->state = Run::Disarmed;
        run->action = nullptr;
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto *w = static_cast<QWidget *>(object);
            if (w->isWindow() && w->windowModality() != Qt::NonModal)
                shown(w);
        }
        return false;
    }

private:
    Dispatcher() : QObject(qApp)
    {
        qApp->installEventFilter(this);
        m_deadlineTimer.setSingleShot(true);
        connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
            expire();
            scheduleDeadline();
        });
    }

    void shown(QWidget *w)
    {
        expire();
        if (!m_armed.empty()) {
            std::shared_ptr<Run> run = m_armed.front();
            m_armed.pop_front();
            run->state = Run::Waiting;
            QTimer::singleShot(kSettleMs, this, [this, run, window = QPointer<QWidget>(w)] { act(run, window); });
        } else if (QTest::currentTestFailed()) {
            // Nobody will act on it and the test has failed: let the test go on to its report.
            qWarning("modal helper: closing \"%s\", which showed after the test failed", qPrintable(w->objectName()));
            new DeferredClose(w, {});
        }
    }

    void act(const std::shared_ptr<Run> &run, QWidget *window)
    {
        if (run->state != Run::Waiting)
            return;
        if (!window || !window->isVisible()) {
            // Gone before a user could have touched it: wait for the next one.
            run->state = Run::Armed;
            m_armed.push_front(run);
            scheduleDeadline();
            return;
        }
        run->ran = true;
        run->windowName = window->objectName();
        {
            // Whatever the action does, returns early from a failed check or throws, the
            // window does not stay open.
            const struct CloseIfLeftOpen
            {
                QPointer<QWidget> window;
                std::shared_ptr<Run> run;
                ~CloseIfLeftOpen()
                {
                    if (window && window->isVisible())
                        new DeferredClose(window, [r = run] { r->leftOpen = true; });
                }
            } guard{window, run};
            try {
                run->action(window);
            } catch (const std::exception &e) {
                QTest::qFail(
                    qPrintable(QStringLiteral("the modal action threw: %1").arg(QString::fromLocal8Bit(e.what()))),
                    __FILE__, __LINE__);
            } catch (...) {
                QTest::qFail("the modal action threw", __FILE__, __LINE__);
            }
        }
        run->state = Run::Done;
        run->action = nullptr;
        if (QTest::currentTestFailed()) {
            const int closed = closeEveryModalWindow();
            if (closed > 0)
                qWarning("modal helper: a check failed in the action on \"%s\"; closed %d modal window(s)",
                         qPrintable(run->windowName), closed);
        }
    }

    // Actions armed in an earlier test function are dropped unrun (what they captured is
    // gone); those past their deadline time out.
    void expire()
    {
        const QByteArray now = currentTest();
        bool failed = false;
        for (auto it = m_armed.begin(); it != m_armed.end();) {
            Run &run = **it;
            if (run.armedIn != now) {
                run.state = Run::Disarmed;
            } else if (run.deadline.hasExpired()) {
                run.state = Run::TimedOut;
                if (run.failAtDeadline) {
                    QTest::qFail(qPrintable(QStringLiteral("no modal window showed within %1 ms").arg(run.withinMs)),
                                 __FILE__, __LINE__);
                    failed = true;
                }
            } else {
                ++it;
                continue;
            }
            run.action = nullptr;
            it = m_armed.erase(it);
        }
        // Whatever the test is waiting in (a window that was open already, say) ends too.
        if (failed)
            closeEveryModalWindow();
    }

    void scheduleDeadline()
    {
        qint64 soonest = -1;
        for (const auto &run : m_armed) {
            const qint64 left = run->deadline.remainingTime();
            if (soonest < 0 || left < soonest)
                soonest = left;
        }
        if (soonest < 0)
            m_deadlineTimer.stop();
        else
            m_deadlineTimer.start(int(qMin<qint64>(soonest, 3600 * 1000)));
    }

    std::deque<std::shared_ptr<Run>> m_armed;
    QTimer m_deadlineTimer;
};

std::shared_ptr<Run> arm(std::function<void(QWidget *)> action, qint64 withinMs, bool failAtDeadline)
{
    auto run = std::make_shared<Run>();
    run->action = std::move(action);
    run->withinMs = withinMs;
    run->deadline = QDeadlineTimer(withinMs);
    run->failAtDeadline = failAtDeadline;
    run->armedIn = currentTest();
    Dispatcher::instance().arm(run);
    return run;
}

// From the start, so that a modal window shown after a failure is closed even before any
// action was armed.
void installDispatcher()
{
    Dispatcher::instance();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installDispatcher)

}  // namespace modalhelper

using modalhelper::Run;

ModalAction::ModalAction(std::shared_ptr<Run> run) : m_run(std::move(run)) {}
ModalAction::ModalAction(ModalAction &&) noexcept = default;
ModalAction &ModalAction::operator=(ModalAction &&) noexcept = default;

ModalAction::~ModalAction()
{
    if (m_run && (m_run->state == Run::Armed || m_run->state == Run::Waiting))
        modalhelper::Dispatcher::instance().disarm(m_run.get());
}

bool ModalAction::ran() const
{
    return m_run->ran;
}
bool ModalAction::timedOut() const
{
    return m_run->state == Run::TimedOut;
}
bool ModalAction::leftOpen() const
{
    return m_run->leftOpen;
}
QString ModalAction::windowName() const
{
    return m_run->windowName;
}

const char *ModalAction::why() const
{
    switch (m_run->state) {
    case Run::Armed: return "no modal window has shown yet";
    case Run::Waiting: return "a modal window showed, but the action has not run yet";
    case Run::Done: return "the action ran";
    case Run::TimedOut: return "no modal window showed before the deadline";
    case Run::Disarmed: break;
    }
    return "the action was disarmed before a modal window showed";
}

ModalAction onNextModal(std::function<void(QWidget *)> action, std::chrono::milliseconds within)
{
    return ModalAction(modalhelper::arm(std::move(action), within.count(), true));
}

std::shared_ptr<bool> whenModalShows(std::function<void(QWidget *)> action, int timeoutMs)
{
    std::shared_ptr<Run> run = modalhelper::arm(std::move(action), timeoutMs, false);
    // The flag keeps the run alive; the dispatcher keeps it armed until it runs or times out.
    return std::shared_ptr<bool>(run, &run->ran);
}

QWidget *topModalWindow()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    QWidget *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowModality() != Qt::NonModal)
            found = w;
    return found;
}

int closeEveryModalWindow()
{
    int closed = 0;
    // Bounded: a window that shows itself again as it closes must not keep this going.
    for (int i = 0; i < 64; ++i) {
        QWidget *w = topModalWindow();
        if (!w)
            break;
        modalhelper::rejectNow(w);
        ++closed;
    }
    return closed;
}
