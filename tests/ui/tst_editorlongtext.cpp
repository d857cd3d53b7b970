/*
 * Opens a question with a very long Persian answer in the editor, collects the words that text
 * shaping has cut, types at the start of the answer and collects them again. The typed text is
 * then saved, and the question is opened a second time and left untouched.
 */
#include "windowsupport/testmain.h"
#include "windowsupport/appsession.h"
#include "windowsupport/fakeplatform.h"
#include "support/fixture.h"
#include "windowsupport/modalhelper.h"
#include "support/shaping.h"
#include "widgets/datatree.h"
#include "main/uMain.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QtTest>

// The answer box of the question editor shapes a long answer whole, as loaded and as typed
// into, and the marks that keep it whole are no change the editor asks about.
class TestEditorLongText : public QObject
{
    Q_OBJECT
private slots:
    void longAnswerIsShapedWholeInTheBox()
    {
        FakePlatform fake;
        Fixture fx;
        const qint64 branch = fx.addBranch(QStringLiteral("احکام"));
        const QString answer = Shaping::longAnswer(20000);
        fx.addQuestion(branch, QStringLiteral("پرسش"), answer);
        AppSession s(fx, AppSession::Admin | AppSession::ShowMain);
        QVERIFY(s.main().findChild<DataTree *>(QStringLiteral("dxDBTreeView1"))->selectKey(branch));

        QStringList cutLoaded, cutTyped;
        int checked = 0;
        QString typed;
        auto edit = onNextModal([&](QWidget *editor) {
            auto *box = modal::find<QPlainTextEdit>(editor, "AnswerMemo");
            // Lets pending events run before the words are examined, so that the box is measured
            // as it is shown. The same is needed again after typing.
            QCoreApplication::processEvents();
            cutLoaded = Shaping::cutWords(*box->document(), &checked);
            box->setFocus();
            // Typing at the very start shifts the whole answer, so every later position has to
            // come out right again.
            QTextCursor start = box->textCursor();
            start.movePosition(QTextCursor::Start);
            box->setTextCursor(start);
            // Sent as a key event with its own text, since QTest's character helpers do not cover
            // Arabic script.
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("و"), Qt::NoModifier);
            QTest::keyClick(box, Qt::Key_Space);
            QCoreApplication::processEvents();
            cutTyped = Shaping::cutWords(*box->document(), &checked);
            typed = box->toPlainText();
            modal::click(editor, "SaveButton");
        });
        s.main().findChild<QAbstractButton *>(QStringLiteral("RzToolbarButton5"))->click();
        QVERIFY2(edit.ran(), edit.why());
        QCOMPARE(cutLoaded, QStringList());
        QCOMPARE(cutTyped, QStringList());
        // The text must be the typed letter, a space and the unchanged answer. Any helper mark
        // that leaked into it would break this comparison, and the one with the stored column.
        QCOMPARE(typed, QStringLiteral("و ") + answer);
        QCOMPARE(fx.scalar(QStringLiteral("SELECT A FROM Main")).toString(), QStringLiteral("و ") + answer);
        QVERIFY(fake.confirmations.isEmpty());

        // Opened and closed untouched: no question about discarding typed text.
        auto view = onNextModal([&](QWidget *editor) { modal::click(editor, "CancelButton"); });
        s.main().findChild<QAbstractButton *>(QStringLiteral("RzToolbarButton5"))->click();
        QVERIFY2(view.ran(), view.why());
        QVERIFY(fake.confirmations.isEmpty());
    }
};

QAKB_TEST_MAIN(TestEditorLongText)
#include "tst_editorlongtext.moc"
