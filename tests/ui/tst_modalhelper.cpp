// The modal-window helper: it acts as a user would, always closes what it acted on, and a check
// that fails inside its action ends the test quickly instead of leaving exec() waiting forever.
#include "windowsupport/modalhelper.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A dialog with a box to type into, OK and Cancel, and a button that opens a dialog of its own.
struct SampleDialog : QDialog
{
    explicit SampleDialog(const QString &name, QWidget *parent = nullptr) : QDialog(parent)
    {
        setObjectName(name);
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("nameEdit"));
        auto *notes = new QPlainTextEdit(this);
        notes->setObjectName(QStringLiteral("notesEdit"));
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("okButton"));
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        auto *more = new QPushButton(QStringLiteral("More"), this);
        more->setObjectName(QStringLiteral("moreButton"));
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(notes), static_cast<QWidget *>(ok),
                           static_cast<QWidget *>(cancel), static_cast<QWidget *>(more)})
            layout->addWidget(w);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(more, &QPushButton::clicked, this, [this] {
            SampleDialog inner(QStringLiteral("inner"), this);
            innerResult = inner.exec();
            innerText = inner.edit->text();
        });
    }
    QLineEdit *edit;
    int innerResult = -1;
    QString innerText;
};

constexpr char kChildVariable[] = "QAKB_MODALHELPER_CHILD";

}  // namespace

// Run only in a child process of this test: each function fails on purpose, and the parent
// checks that the child ends soon, reports the failure and goes on to the next function.
class FailingCases : public QObject
{
    Q_OBJECT
private slots:
    void failedCheckInsideTheAction()
    {
        SampleDialog dialog(QStringLiteral("sample"));
        auto action = onNextModal([&](QWidget *w) {
            QCOMPARE(w->objectName(), QStringLiteral("other"));  // fails: the action returns here
            modal::click(w, QStringLiteral("okButton"));
        });
        dialog.exec();
        qInfo("after exec");
        QVERIFY(action.ran());
    }

    void failedCheckInANestedWindow()
    {
        SampleDialog dialog(QStringLiteral("sample"));
        auto outer = onNextModal([&](QWidget *w) {
            auto inner = onNextModal([&](QWidget *) { QVERIFY(false); });
            modal::click(w, QStringLiteral("moreButton"));
            // Both windows are closed by now; the click returned.
        });
        dialog.exec();
        qInfo("after exec");
    }

    void exceptionInsideTheAction()
    {
        SampleDialog dialog(QStringLiteral("sample"));
        auto action = onNextModal([&](QWidget *) { throw std::runtime_error("broken"); });
        dialog.exec();
        qInfo("after exec");
    }

    // The action asks for a control the window does not have, or one of another kind.
    void missingControl()
    {
        SampleDialog dialog(QStringLiteral("sample"));
        auto action = onNextModal([&](QWidget *w) {
            modal::click(w, QStringLiteral("noSuchButton"));
            if (auto *button = modal::find<QPushButton>(w, QStringLiteral("nameEdit")))
                button->click();
        });
        dialog.exec();
        qInfo("after exec");
    }

    // The step meant to open the window opens none: the wait ends at the deadline, not at the
    // waiting loop's own timeout.
    void noWindowWithinTheDeadline()
    {
        auto action = onNextModal([](QWidget *) {}, std::chrono::milliseconds(300));
        QTRY_VERIFY_WITH_TIMEOUT(action.ran(), 200000);
    }

    // A failed check outside any action, then a modal window nobody acts on.
    void windowAfterAFailure()
    {
        [] { QVERIFY(false); }();
        SampleDialog dialog(QStringLiteral("sample"));
        dialog.exec();
        qInfo("after exec");
    }

    void afterwards() { QVERIFY(true); }
};

class TestModalHelper : public QObject
{
    Q_OBJECT
private slots:
    void actsAsAUserAndChecksRunAfterExec()
    {
        SampleDialog dialog(QStringLiteral("sample"));
        QString typed, notes;
        auto action = onNextModal([&](QWidget *w) {
            modal::type(w, QStringLiteral("nameEdit"), QStringLiteral("old"));
            modal::type(w, QStringLiteral("nameEdit"), QStringLiteral("نماز"));  // replaces what was there
            typed = modal::find<QLineEdit>(w, QStringLiteral("nameEdit"))->text();
            modal::type(w, QStringLiteral("notesEdit"), QStringLiteral("line one\nسطر دو"));
            notes = modal::find<QPlainTextEdit>(w, QStringLiteral("notesEdit"))->toPlainText();
            modal::click(w, QStringLiteral("okButton"));
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY2(action.ran(), action.why());
        QVERIFY(!action.leftOpen());
        QCOMPARE(action.windowName(), QStringLiteral("sample"));
        QCOMPARE(typed, QStringLiteral("نماز"));
        QCOMPARE(notes, QStringLiteral("line one\nسطر دو"));
    }

    // The guard closes a window the action left open, but never closes the next showing of it
    // when the action had asked for the close itself.
    void guardClosesOnlyWhatWasLeftOpen_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("action leaves it open") << 0 << true;
        QTest::newRow("action closes it") << 1 << false;
        QTest::newRow("action asks for a close later") << 2 << false;
    }
    void guardClosesOnlyWhatWasLeftOpen()
    {
        QFETCH(int, how);
        QFETCH(bool, leftOpen);
        SampleDialog dialog(QStringLiteral("sample"));
        auto first = onNextModal([&](QWidget *w) {
            if (how == 1)
                modal::press(w, QStringLiteral("nameEdit"), Qt::Key_Escape);
            else if (how == 2)
                QTimer::singleShot(0, w, [w] { static_cast<QDialog *>(w)->reject(); });
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(first.ran());
        QCOMPARE(first.leftOpen(), leftOpen);
        QVERIFY(!dialog.isVisible());

        auto second = onNextModal([&](QWidget *w) {
            QTest::qWait(50);  // room for any stale close to strike
            modal::click(w, QStringLiteral("okButton"));
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(second.ran());
        QVERIFY(!second.leftOpen());
    }

    void nestedWindowsEachGetTheirAction()
    {
        SampleDialog dialog(QStringLiteral("sample"));
        QString innerName;
        auto outer = onNextModal([&](QWidget *w) {
            auto inner = onNextModal([&](QWidget *m) {
                innerName = m->objectName();
                modal::type(m, QStringLiteral("nameEdit"), QStringLiteral("درون"));
                modal::click(m, QStringLiteral("okButton"));
            });
            modal::click(w, QStringLiteral("moreButton"));
            QVERIFY(inner.ran());
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(outer.ran());
        QVERIFY(outer.leftOpen());
        QCOMPARE(innerName, QStringLiteral("inner"));
        QCOMPARE(dialog.innerResult, int(QDialog::Accepted));
        QCOMPARE(dialog.innerText, QStringLiteral("درون"));
    }

    // An action whose deadline passed takes no later window; the earlier form records no failure.
    void expiredActionTakesNoLaterWindow()
    {
        bool lateRan = false;
        auto late = whenModalShows([&](QWidget *) { lateRan = true; }, 50);
        QTest::qWait(150);
        QVERIFY(!*late);
        SampleDialog dialog(QStringLiteral("sample"));
        auto now = onNextModal([&](QWidget *w) { modal::click(w, QStringLiteral("okButton")); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(now.ran());
        QVERIFY(!lateRan);
        QVERIFY(!QTest::currentTestFailed());
    }

    void failureInsideAModalEndsTheTestQuickly_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("reachesTheEnd");  // the test function ran on past the window
        QTest::newRow("failed check") << "failedCheckInsideTheAction" << true;
        QTest::newRow("failed check in a nested window") << "failedCheckInANestedWindow" << true;
        QTest::newRow("exception") << "exceptionInsideTheAction" << true;
        QTest::newRow("missing control") << "missingControl" << true;
        QTest::newRow("no window before the deadline") << "noWindowWithinTheDeadline" << false;
        QTest::newRow("window after a failure") << "windowAfterAFailure" << true;
    }
    void failureInsideAModalEndsTheTestQuickly()
    {
        QFETCH(QString, function);
        QFETCH(bool, reachesTheEnd);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {function, QStringLiteral("afterwards")});
        // A hang would last until the runner's timeout of minutes; the child needs well under a second.
        const bool finished = child.waitForFinished(30000);
        const QByteArray output = child.readAll();
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        QVERIFY2(finished, output.constData());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);  // one failed function
        QVERIFY2(output.contains("FAIL!  : FailingCases::" + function.toLatin1() + "()"), output.constData());
        QVERIFY2(output.contains("PASS   : FailingCases::afterwards()"), output.constData());
        QCOMPARE(output.contains("after exec"), reachesTheEnd);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        FailingCases cases;
        return QTest::qExec(&cases, argc, argv);
    }
    TestModalHelper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modalhelper.moc"
