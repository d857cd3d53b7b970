#include "windowsupport/testmain.h"
// The other editor's text beside the typed one: each choice sets the box, and the other text
// stays on show until one is made.
#include "editing/conflictpanel.h"
#include "windowsupport/controls.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

class TestConflictPanel : public QObject
{
    Q_OBJECT
private slots:
    void choice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        const QString mine = QStringLiteral("متن من");
        const QString other = QStringLiteral("متن دیگر");
        QTest::newRow("keep mine") << "KeepMineButton" << mine << mine;
        QTest::newRow("take the other") << "TakeOtherButton" << mine << other;
        QTest::newRow("both") << "KeepBothButton" << mine << (mine + QStringLiteral("\n\n") + other);
        // A box emptied on one side: both is the other text alone, no blank lines before it.
        QTest::newRow("both, mine empty") << "KeepBothButton" << QString() << other;
    }
    void choice()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto *layout = new QHBoxLayout(&window);
        auto *box = new QPlainTextEdit(typed, &window);
        auto *panel = new ConflictPanel(box, &window);
        layout->addWidget(box);
        layout->addWidget(panel);
        window.show();
        QVERIFY(!panel->isVisible());
        QSignalSpy resolved(panel, &ConflictPanel::resolved);

        panel->offer(QStringLiteral("متن دیگر"));
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isOpen());
        auto *other = ui::find<QPlainTextEdit>(panel, QStringLiteral("OtherText"));
        QCOMPARE(other->toPlainText(), QStringLiteral("متن دیگر"));
        QVERIFY(other->isReadOnly());
        QCOMPARE(other->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
        // Beside the typed text, to its left in a right-to-left window.
        QVERIFY(panel->geometry().right() < box->geometry().left());
        QCOMPARE(box->toPlainText(), typed);

        QVERIFY(ui::click(panel, button));
        QCOMPARE(box->toPlainText(), expected);
        QVERIFY(!panel->isOpen());
        QVERIFY(!panel->isVisible());
        QCOMPARE(resolved.count(), 1);
    }
};

QAKB_TEST_MAIN(TestConflictPanel)
#include "tst_conflictpanel.moc"
