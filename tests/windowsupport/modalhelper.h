#pragma once
#include "windowsupport/controls.h"

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

// Driving modal windows from a test. A modal window blocks in exec() until it closes, so the
// test arms an action before the step that opens it:
//
//     QString typed;
//     auto insert = onNextModal([&](QWidget *w) {
//         modal::type(w, "InsertEdit", QStringLiteral("نماز"));
//         typed = modal::find<QLineEdit>(w, "InsertEdit")->text();
//         modal::click(w, "InsertButton");
//     });
//     QTest::mouseClick(addButton, Qt::LeftButton);   // exec() runs the action, then returns
//     QVERIFY2(insert.ran(), insert.why());
//     QCOMPARE(typed, QStringLiteral("نماز"));        // checks after exec(), on captured values
//
// The action does what a user does; whatever it does, a guard closes the window afterwards
// (reject) if the action left it open, so exec() always returns. A check that fails inside the
// action, or an exception it throws, closes every modal window at once, and from then on any
// modal window of that failed test function is closed as it shows: the test runs on to its
// failure report instead of hanging until the runner's timeout.

namespace modalhelper {
struct Run;
}

// What became of one armed action. Disarms on destruction if its window never showed.
class [[nodiscard]] ModalAction
{
public:
    explicit ModalAction(std::shared_ptr<modalhelper::Run> run);
    ModalAction(ModalAction &&) noexcept;
    ModalAction &operator=(ModalAction &&) noexcept;
    ModalAction(const ModalAction &) = delete;
    ModalAction &operator=(const ModalAction &) = delete;
    ~ModalAction();

    // The action ran on a modal window that showed before the deadline.
    bool ran() const;
    // No modal window showed before the deadline; the test function was failed then.
    bool timedOut() const;
    // The action left its window open and the guard closed it.
    bool leftOpen() const;
    // The objectName of the window the action ran on.
    QString windowName() const;
    // Why ran() is false, for QVERIFY2.
    const char *why() const;

private:
    std::shared_ptr<modalhelper::Run> m_run;
};

// Runs action on the next modal window that shows (within the deadline), then closes the
// window if the action left it open. If none shows in time the test function fails.
ModalAction onNextModal(std::function<void(QWidget *)> action,
                        std::chrono::milliseconds within = std::chrono::seconds(5));

// The earlier form: the same, but the returned flag tells whether the action ran and no
// failure is recorded when nothing shows (for checking that no modal window opens).
std::shared_ptr<bool> whenModalShows(std::function<void(QWidget *)> action, int timeoutMs = 5000);

// The modal window on top: the active one, or else the last visible modal top-level window
// (the offscreen platform does not always report an active modal window).
QWidget *topModalWindow();

// Closes every modal window, innermost first. Returns how many were shown.
int closeEveryModalWindow();

// What a user does inside a modal window: the same steps as in any window.
namespace modal = ui;
