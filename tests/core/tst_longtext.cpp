// Long paragraphs are shaped whole: no word is cut where Qt's layout starts a new piece.
#include "core/longtext.h"
#include "core/questiondocument.h"
#include "core/rtfreader.h"
#include "core/rvstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// "نماز " repeated puts a word across every multiple of 4,096 characters from the paragraph's
// start (4,095 = 5 x 819), the place where Qt's layout cut it.
QString longAnswer(int length)
{
    QString text;
    while (text.size() < length)
        text += QStringLiteral("نماز ");
    return text;
}

QList<quint32> sortedGlyphs(const QList<QGlyphRun> &runs)
{
    QList<quint32> glyphs;
    for (const QGlyphRun &run : runs)
        glyphs += run.glyphIndexes();
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

// Lays the document out and returns the words whose glyphs in the paragraph differ from the
// word shaped on its own in the same font: the words the layout cut.
QStringList cutWords(QTextDocument &doc, int *checked)
{
    doc.setTextWidth(600);
    doc.documentLayout()->documentSize();
    QStringList cut;
    *checked = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= LongText::kShapedPieceLength)
            continue;
        QTextLayout *layout = block.layout();
        int from = 0;
        while (from < text.size()) {
            int to = from;
            while (to < text.size() && !text[to].isSpace())
                ++to;
            // Only the words near a piece's end can be cut; checking them all would be slow.
            const bool near = (from % LongText::kShapedPieceLength) > LongText::kShapedPieceLength - 16
                              || (to % LongText::kShapedPieceLength) < 16;
            if (to > from && near) {
                QTextCursor at(&doc);
                at.setPosition(block.position() + from + 1);
                QTextLayout alone(text.mid(from, to - from), at.charFormat().font().resolve(doc.defaultFont()));
                alone.beginLayout();
                alone.createLine();
                alone.endLayout();
                if (sortedGlyphs(layout->glyphRuns(from, to - from)) != sortedGlyphs(alone.glyphRuns()))
                    cut << QStringLiteral("%1 at %2").arg(text.mid(from, to - from)).arg(from);
                ++*checked;
            }
            from = to + 1;
        }
    }
    return cut;
}

} // namespace

class TestLongText : public QObject
{
    Q_OBJECT
private slots:
    void composedAnswerIsShapedWhole();
    void rtfPageIsShapedWhole();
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

QTEST_MAIN(TestLongText)
#include "tst_longtext.moc"
