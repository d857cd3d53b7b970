// Long paragraphs are shaped whole: no word is cut where Qt's layout starts a new piece.
#include "core/longtext.h"
#include "core/questiondocument.h"
#include "core/rtfreader.h"
#include "core/rvstyle.h"
#include "support/shaping.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

using namespace Shaping;

class TestLongText : public QObject
{
    Q_OBJECT
private slots:
    void composedAnswerIsShapedWhole();
    void rtfPageIsShapedWhole();
    void typedTextIsShapedWhole();
};

void TestLongText::composedAnswerIsShapedWhole()
{
    RVStyle style;
    QTextDocument doc;
    const QString answer = longAnswer(20000);
    QuestionDocument::compose(&doc, style, {QStringLiteral("احکام"), QStringLiteral("پرسش"), answer});
    int checked = 0;
    QCOMPARE(cutWords(doc, &checked), QStringList());
    QVERIFY(checked >= 4);
    // The text itself is untouched, so copy and RTF give it back as stored.
    QVERIFY(doc.toPlainText().endsWith(answer));

    // The print copy is laid out from a clone.
    QScopedPointer<QTextDocument> copy(doc.clone());
    QCOMPARE(cutWords(*copy, &checked), QStringList());
}

void TestLongText::rtfPageIsShapedWhole()
{
    const QString text = longAnswer(10000);
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset178 Nazli;}}\\rtlpar\\f0\\fs24 ";
    for (const QChar c : text)
        rtf += c.unicode() < 128 ? QByteArray(1, char(c.unicode())) : "\\u" + QByteArray::number(c.unicode()) + "?";
    rtf += "\\par}";
    QTextDocument doc;
    QVERIFY(RtfReader::read(rtf, &doc));
    QCOMPARE(doc.begin().text(), text);
    int checked = 0;
    QCOMPARE(cutWords(doc, &checked), QStringList());
    QVERIFY(checked >= 2);
}

// A box being typed into keeps the words whole as the text changes; the marks made on loading
// leave no undo step and no modified state, later ones go with the edit that needed them.
void TestLongText::typedTextIsShapedWhole()
{
    int checked = 0;
    {
        // Without it the layout cuts words: the check below sees the fault.
        QTextDocument plain;
        plain.setPlainText(longAnswer(20000));
        QVERIFY(!cutWords(plain, &checked).isEmpty());
    }
    QTextDocument doc;
    doc.documentLayout();  // as in a text box: changes are reported once a layout is there
    new LongText::WholeWordsWhileTyping(&doc);
    doc.setPlainText(longAnswer(20000));
    const bool modified = doc.isModified();
    QCoreApplication::processEvents();
    QCOMPARE(cutWords(doc, &checked), QStringList());
    QVERIFY(checked >= 4);
    QCOMPARE(doc.isModified(), modified);
    QVERIFY(!doc.isUndoAvailable());
    // Typing moves every word along: the runs follow.
    QTextCursor at(&doc);
    at.insertText(QStringLiteral("ب"));
    at.setPosition(9000);
    at.insertText(QStringLiteral("سه "));
    QCoreApplication::processEvents();
    QCOMPARE(cutWords(doc, &checked), QStringList());
    QCOMPARE(doc.toPlainText(), QStringLiteral("ب") + longAnswer(20000).insert(8999, QStringLiteral("سه ")));
    // Undoing every step gives back the text as loaded, still marked.
    while (doc.isUndoAvailable())
        doc.undo();
    QCOMPARE(doc.toPlainText(), longAnswer(20000));
    QCOMPARE(cutWords(doc, &checked), QStringList());
}

QTEST_MAIN(TestLongText)
#include "tst_longtext.moc"
