#include "windowsupport/testmain.h"
#include "widgets/richview.h"

#include <QStyleHints>
#include <QTextCursor>
#include <QtTest>

// A read-only view draws no caret when it has the focus: not even the small direction tick Qt
// draws beside a zero-width caret. Selections and marks are still drawn.
class TestRichView : public QObject
{
    Q_OBJECT
private slots:
    void focusDrawsNoCaret()
    {
        // A caret that does not blink is drawn on every paint while the view has the focus.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        RichView view;
        view.resize(300, 120);
        view.setPlainText(QStringLiteral("پرسش: نماز مسافر شکسته است"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.clearFocus();
        QCoreApplication::processEvents();
        const QImage unfocused = view.viewport()->grab().toImage();
        view.setFocus();
        QTRY_VERIFY(view.hasFocus());
        // The caret at the start of a line and inside a word.
        for (int position : {0, 8}) {
            QTextCursor at = view.textCursor();
            at.setPosition(position);
            view.setTextCursor(at);
            QCoreApplication::processEvents();
            QCOMPARE(view.viewport()->grab().toImage(), unfocused);
        }

        // A selection is still drawn, and so are extra selections.
        QTextCursor word = view.textCursor();
        word.setPosition(6);
        word.setPosition(10, QTextCursor::KeepAnchor);
        view.setTextCursor(word);
        const QImage selected = view.viewport()->grab().toImage();
        QVERIFY(selected != unfocused);
        word.clearSelection();
        view.setTextCursor(word);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(view.document());
        mark.cursor.setPosition(11);
        mark.cursor.setPosition(15, QTextCursor::KeepAnchor);
        mark.format.setBackground(Qt::yellow);
        view.setExtraSelections({mark});
        QVERIFY(view.viewport()->grab().toImage() != unfocused);
    }
};

QAKB_TEST_MAIN(TestRichView)
#include "tst_richview.moc"
