/*
 * Exercises the way a question leaves the program: the file name, the RTF content, the write to
 * disk, the preview's zoom and page controls, the font settings and the outline of a picture. The
 * RTF tests compose a document, write it and read it back into a second one, then compare
 * paragraphs or character formats instead of RTF bytes. The file tests work in temporary folders
 * that vanish with the test. Tables ending in _data feed the slot of the same name, and no slot
 * depends on another.
 */
#include "core/documentoutput.h"
#include "support/filesizelimit.h"
#include "core/fontsettings.h"
#include "core/pictureoutline.h"
#include "core/questiondocument.h"
#include "core/rtfreader.h"
#include "core/rtfwriter.h"
#include "core/rvstyle.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {
// A file that cannot be opened reads as empty, so callers comparing with non-empty content fail
// instead of crashing.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns only from this helper. The failure is recorded, but the calling test goes on.
// The file is closed when f goes out of scope, so the bytes are flushed before the caller
// continues.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The part of a paragraph that must survive the trip through RTF. The order of the fields matters,
// because paragraphs() fills them by position.
struct Paragraph
{
    QString text;
    bool rightToLeft;
    bool right;
    bool rule;
};

// Reduces a document to values that can be compared. Alignment is turned into the side seen on
// screen, since two documents may express the same side with different flags.
QVector<Paragraph> paragraphs(const QTextDocument &doc)
{
    QVector<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Qt::Alignment a = b.blockFormat().alignment();
        bool right = a & Qt::AlignRight;
        // Unless AlignAbsolute is set, Qt mirrors left and right in a right-to-left paragraph.
        // Such a paragraph with plain AlignLeft starts with right false and ends with true, while
        // AlignRight with AlignAbsolute stays true.
        if (!(a & Qt::AlignAbsolute) && b.textDirection() == Qt::RightToLeft)
            right = !right;
        // The presence of the property marks a rule; its width is not looked at.
        out.append({b.text(), b.textDirection() == Qt::RightToLeft, right,
                    b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)});
    }
    return out;
}

}

// Lets the enum travel through the test table, which stores its values in QVariant.
Q_DECLARE_METATYPE(DocumentOutput::ZoomRequest::Kind)

class TestDocumentOutput : public QObject
{
    Q_OBJECT
private slots:
    void rtfFileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("other extension") << "/tmp/notes.txt"
                                         << "/tmp/notes.rtf";
        QTest::newRow("no extension") << "/tmp/notes"
                                      << "/tmp/notes.rtf";
        QTest::newRow("already rtf") << "/tmp/notes.rtf"
                                     << "/tmp/notes.rtf";
        QTest::newRow("upper case") << "/tmp/notes.RTF"
                                    << "/tmp/notes.rtf";
        // Only the part after the last dot is replaced, so ".tar" stays.
        QTest::newRow("two extensions: the last goes") << "/tmp/a.tar.gz"
                                                       << "/tmp/a.tar.rtf";
        // A dot counts only after the last folder separator. Cutting at the last dot of the whole
        // path would give "/home/u/my.rtf" and put the file into another folder.
        QTest::newRow("dot in a folder name") << "/home/u/my.docs/notes"
                                              << "/home/u/my.docs/notes.rtf";
        // The backslash has to count as a separator too, whatever platform the test runs on.
        QTest::newRow("dot in a Windows folder name") << "C:\\my.docs\\notes"
                                                      << "C:\\my.docs\\notes.rtf";
        QTest::newRow("trailing dot") << "/tmp/notes."
                                      << "/tmp/notes.rtf";
        // A dot that begins the name starts no extension. Treating it as one would leave nothing
        // of the name but ".rtf".
        QTest::newRow("hidden name is no extension") << "/tmp/.notes"
                                                     << "/tmp/.notes.rtf";
        QTest::newRow("persian name") << QStringLiteral("/tmp/پرسش نماز.docx") << QStringLiteral("/tmp/پرسش نماز.rtf");
        QTest::newRow("bare name") << "notes.txt"
                                   << "notes.rtf";
    }
    void rtfFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(DocumentOutput::rtfFileName(chosen), written);
    }

    void parseZoom_data()
    {
        using K = DocumentOutput::ZoomRequest;
        QTest::addColumn<QString>("text");
        QTest::addColumn<K::Kind>("kind");
        QTest::addColumn<int>("percent");
        QTest::newRow("150") << "150" << K::Percent << 150;
        QTest::newRow("150%") << "150%" << K::Percent << 150;
        // Blanks around the whole text are ignored, while a blank between number and sign is
        // refused in a later row.
        QTest::newRow("blanks around") << "  75% " << K::Percent << 75;
        // Both limits, 10 and 500, are themselves allowed. The rows for 9 and 501 pin down the
        // first values outside.
        QTest::newRow("lower limit") << "10" << K::Percent << 10;
        QTest::newRow("upper limit") << "500%" << K::Percent << 500;
        // From here on the 0 in the last column is only a filler; parseZoom() compares the
        // percentage for the Percent kind alone.
        QTest::newRow("5") << "5" << K::OutOfRange << 0;
        QTest::newRow("9") << "9%" << K::OutOfRange << 0;
        QTest::newRow("501") << "501" << K::OutOfRange << 0;
        QTest::newRow("600") << "600" << K::OutOfRange << 0;
        QTest::newRow("abc") << "abc" << K::OutOfRange << 0;
        QTest::newRow("empty") << "" << K::OutOfRange << 0;
        QTest::newRow("only %") << "%" << K::OutOfRange << 0;
        QTest::newRow("two %") << "150%%" << K::OutOfRange << 0;
        QTest::newRow("negative") << "-150" << K::OutOfRange << 0;
        // Larger than a 32-bit int can hold, so it must be refused and not wrap round to some
        // accepted value.
        QTest::newRow("too long for an integer") << "99999999999999" << K::OutOfRange << 0;
        QTest::newRow("blank before %") << "150 %" << K::OutOfRange << 0;
        QTest::newRow("fraction") << "150.5" << K::OutOfRange << 0;
        // Persian digits are not taken as a number here.
        QTest::newRow("persian digits") << QStringLiteral("۱۵۰") << K::OutOfRange << 0;
        // The two fit modes are recognised by their Persian wording. The second has blanks around
        // it, so trimming applies to words as well as to numbers.
        QTest::newRow("page width") << QStringLiteral("عرض صفحه") << K::FitWidth << 0;
        QTest::newRow("whole page") << QStringLiteral(" تمام صفحه ") << K::FitPage << 0;
    }
    void parseZoom()
    {
        QFETCH(QString, text);
        QFETCH(DocumentOutput::ZoomRequest::Kind, kind);
        QFETCH(int, percent);
        const auto r = DocumentOutput::parseZoom(text);
        QCOMPARE(r.kind, kind);
        if (kind == DocumentOutput::ZoomRequest::Percent)
            QCOMPARE(r.percent, percent);
    }

    void pageButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("enabled");  // first, prior, next, last
        // A single page is first and last at once, so no button has anywhere to go.
        QTest::newRow("one page") << 1 << 1 << "----";
        QTest::newRow("first of three") << 1 << 3 << "--NL";
        QTest::newRow("middle of three") << 2 << 3 << "FPNL";
        QTest::newRow("last of three") << 3 << 3 << "FP--";
    }
    void pageButtons()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(QString, enabled);
        const auto b = DocumentOutput::pageButtons(page, count);
        // One string for the four flags, so a failure shows the whole state at a glance: page 1 of
        // 3 gives "--NL".
        QString got;
        got += b.first ? 'F' : '-';
        got += b.prior ? 'P' : '-';
        got += b.next ? 'N' : '-';
        got += b.last ? 'L' : '-';
        QCOMPARE(got, enabled);
    }

    void pageForButton_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("target");
        // The tags run from 1 to 4 in the order first, prior, next, last.
        QTest::newRow("first") << 1 << 3 << 5 << 1;
        QTest::newRow("prior") << 2 << 3 << 5 << 2;
        // Stepping past either end stays on the end page: 1 - 1 becomes 1 again, and in the later
        // row 5 + 1 becomes 5.
        QTest::newRow("prior stops at 1") << 2 << 1 << 5 << 1;
        QTest::newRow("next") << 3 << 3 << 5 << 4;
        QTest::newRow("next stops at the last") << 3 << 5 << 5 << 5;
        QTest::newRow("last") << 4 << 2 << 5 << 5;
    }
    void pageForButton()
    {
        QFETCH(int, tag);
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(int, target);
        QCOMPARE(DocumentOutput::pageForButton(tag, page, count), target);
    }

    void pageStatus()
    {
        // Page first, then the count, both in ASCII digits.
        QCOMPARE(DocumentOutput::pageStatus(2, 5), QStringLiteral("2 از 5"));
        QCOMPARE(DocumentOutput::pageStatus(1, 1), QStringLiteral("1 از 1"));
    }

    // Every composed document comes back from its RTF with the same paragraphs, text,
    // direction, alignment and rules.
    void composedDocumentRoundTrip_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("answer");
        QTest::newRow("persian")
            << QStringLiteral("احکام/نماز/نماز مسافر") << QStringLiteral("آیا نماز مسافر شکسته است؟")
            << QStringLiteral(
                   "بله، در سفر شرعی نماز چهار رکعتی دو رکعت خوانده می‌شود.");
        // Mixes the three line endings in one question and puts an empty line into the answer,
        // which has to come back as well.
        QTest::newRow("several lines, every line break")
            << QStringLiteral("اخلاق") << QStringLiteral("خط یک\r\nخط دو\nخط سه\rخط چهار")
            << QStringLiteral("پاسخ یک\n\nپاسخ سه بعد از خط خالی");
        // Text that looks like RTF. Braces and backslashes are syntax in that format, so the
        // writer has to escape them; otherwise the reader would obey "\par" or lose a group
        // instead of returning the characters.
        QTest::newRow("braces and backslashes")
            << QStringLiteral("شاخه {یک}/\\دو") << QStringLiteral("{\\rtf1 \\par} \\'e9 \\u1587? {\\*\\x} \\\\ }{")
            << QStringLiteral("C:\\Files\\Markaz.rtf و {پرسش}");
        // These characters take two UTF-16 units each. RTF writes Unicode in 16-bit units, so both
        // halves must be written and joined again.
        QTest::newRow("outside the basic plane")
            << QStringLiteral("😀") << QStringLiteral("لبخند 😀 و 𝄞") << QStringLiteral("𝕏 پایان");
        // Even without texts the composed paragraphs must keep their number, direction and rules.
        QTest::newRow("empty texts") << QString() << QString() << QString();
    }
    void composedDocumentRoundTrip()
    {
        QFETCH(QString, path);
        QFETCH(QString, question);
        QFETCH(QString, answer);
        RVStyle style;
        QTextDocument original;
        QuestionDocument::compose(&original, style, {path, question, answer});
        QTextDocument copy;
        // A fresh document receives the result, so nothing of the original can hide a loss.
        QVERIFY(RtfReader::read(RtfWriter::write(original), &copy));
        const auto want = paragraphs(original);
        const auto got = paragraphs(copy);
        // Has to come before the loop: it leaves the test when the counts differ, and got[i] could
        // otherwise run past the end.
        QCOMPARE(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            QCOMPARE(got[i].text, want[i].text);
            // Demanded outright, not compared with the original. Each paragraph must read right to
            // left and stand on the right, so a composition that was already wrong fails too. The
            // message is the paragraph's index.
            QVERIFY2(got[i].rightToLeft && got[i].right, qPrintable(QString::number(i)));
            QCOMPARE(got[i].rule, want[i].rule);
        }
    }

    void composedDocumentKeepsStyles()
    {
        RVStyle style;
        // Values unlike the other styles checked below, so that a match cannot come from a
        // default.
        style.setTextStyle(0, QStringLiteral("Nazli"), 15, QColor(10, 20, 30));
        QTextDocument original;
        QuestionDocument::compose(&original, style,
                                  {QStringLiteral("فقه"), QStringLiteral("پرسش"), QStringLiteral("پاسخ")});
        QTextDocument copy;
        QVERIFY(RtfReader::read(RtfWriter::write(original), &copy));
        auto formatOf = [&copy](const QString &text) {
            QTextCursor c = copy.find(text);
            QTextCursor at(&copy);
            // A cursor's charFormat() describes the character before it. Standing one past the
            // start of the match therefore gives the format of its first character, while the
            // start itself would give that of the preceding text.
            at.setPosition(c.selectionStart() + 1);
            return at.charFormat();
        };
        // The colon makes the search find the label and not the question, whose text is the same
        // word without it.
        const QTextCharFormat label = formatOf(QStringLiteral("پرسش:"));
        QCOMPARE(label.fontFamilies().toStringList().value(0), QStringLiteral("B Davat"));
        QCOMPARE(label.fontWeight(), int(QFont::Bold));
        QCOMPARE(label.foreground().color(), QColor(Qt::blue));
        const QTextCharFormat text = formatOf(QStringLiteral("پاسخ"));
        Q_UNUSED(text);
        // find() stops at the first occurrence in the document, so the answer's own text is taken
        // from the last block instead. Its text is checked first to make sure it is the right
        // paragraph.
        QTextBlock answer = copy.lastBlock();
        QCOMPARE(answer.text(), QStringLiteral("پاسخ"));
        const QTextCharFormat body = answer.begin().fragment().charFormat();
        QCOMPARE(body.fontFamilies().toStringList().value(0), QStringLiteral("Nazli"));
        QCOMPARE(body.fontPointSize(), 15.0);
        QCOMPARE(body.foreground().color(), QColor(10, 20, 30));
        const QTextCharFormat path = formatOf(QStringLiteral("فقه"));
        QCOMPARE(path.foreground().color(), QColor(0, 128, 0));
        QCOMPARE(path.fontPointSize(), 12.0);
    }

    void writeFileReplacesWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.rtf"));
        // Much longer than the 13 bytes that replace it, so any remainder of the old content would
        // show in the comparison.
        writeAll(path, QByteArray(5000, 'x'));
        QCOMPARE(DocumentOutput::writeFile(path, "{\\rtf1 short}"), DocumentOutput::WriteResult::Written);
        QCOMPARE(readAll(path), QByteArray("{\\rtf1 short}"));
    }

    void writeFileIntoMissingFolderFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no such folder/q.rtf"));
        // The missing folder is not created, and the caller can tell this case from a write that
        // fails later.
        QCOMPARE(DocumentOutput::writeFile(path, "{\\rtf1}"), DocumentOutput::WriteResult::CannotOpen);
        QVERIFY(!QFile::exists(path));
    }

    // A disk that fills up in the middle of the write leaves the old file as it was and no
    // half-written file beside it.
    void writeFileOnFullDiskKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("q.rtf"));
        const QByteArray old = "{\\rtf1 the old question}";
        writeAll(path, old);
        DocumentOutput::WriteResult result;
        {
            // The block ends the limit's lifetime before the checks run. The 65536 bytes are 16
            // times the limit, so the file opens but cannot be completed.
            FileSizeLimit limit(4096);
            result = DocumentOutput::writeFile(path, QByteArray(64 * 1024, 'y'));
        }
        QCOMPARE(result, DocumentOutput::WriteResult::CannotWrite);
        QCOMPARE(readAll(path), old);
        // Hidden files are listed too, since a temporary file whose name starts with a dot would
        // otherwise escape notice.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("q.rtf")});
    }

    void fontSettingsReachTheTwoStyles()
    {
        QTemporaryDir dir;
        // Starts from the defaults and changes only some fields, so the expected values below are
        // either set here or known defaults.
        auto values = FontSettings::initial();
        values[FontSettings::NormalText].font = QStringLiteral("Nazli");
        values[FontSettings::NormalText].color = QStringLiteral("clMaroon");
        values[FontSettings::NormalText].size = QStringLiteral("17");
        values[FontSettings::Titr].font = QStringLiteral("Titr");
        // Not a number, so applying the settings must fall back to the initial size of this entry
        // while still taking its font.
        values[FontSettings::Titr].size = QStringLiteral("not a size");
        const QString ini = dir.filePath(QStringLiteral("Font.ini"));
        QVERIFY(FontSettings::write(ini, values));
        RVStyle style;
        DocumentOutput::applyFontSettings(&style, ini);
        // NormalText goes to text style 0 and Titr to style 1. Style 3 stands for those the
        // settings must leave alone.
        QCOMPARE(style.textStyle(0).fontName, QStringLiteral("Nazli"));
        QCOMPARE(style.textStyle(0).size, 17);
        QCOMPARE(style.textStyle(0).color, QColor(128, 0, 0));
        QCOMPARE(style.textStyle(1).fontName, QStringLiteral("Titr"));
        QCOMPARE(style.textStyle(1).size, FontSettings::initial()[FontSettings::Titr].size.toInt());
        QCOMPARE(style.textStyle(3).fontName, QStringLiteral("Tahoma"));  // untouched
    }

    // A white picture with a blue disc and a red bar: the outline is the disc and the bar.
    void outlineOfKnownShape()
    {
        QImage picture(100, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        // Without a pen the shapes are only filled, so no contour in another colour widens them.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::blue);
        // Covers columns 10 to 39 and rows 5 to 34, which puts the centre near (25, 20). Its box
        // corner (11, 6) stays white. The bar below covers columns 60 to 89 and rows 10 to 14.
        p.drawEllipse(QRect(10, 5, 30, 30));
        p.fillRect(QRect(60, 10, 30, 5), Qt::red);
        // Painting has to be finished before the image is changed and read directly.
        p.end();
        // JPEG-like noise on the background stays outside.
        picture.setPixel(95, 35, qRgb(252, 253, 250));

        // Uses the default tolerance. The noise pixel differs from white by at most 5 in a channel
        // and must still count as background.
        const QImage mask = PictureOutline::mask(picture);
        QCOMPARE(mask.size(), picture.size());
        QCOMPARE(mask.pixelIndex(25, 20), 1);  // centre of the disc
        QCOMPARE(mask.pixelIndex(75, 12), 1);  // inside the bar
        QCOMPARE(mask.pixelIndex(2, 2), 0);    // background corner
        QCOMPARE(mask.pixelIndex(11, 6), 0);   // outside the disc, inside its box
        QCOMPARE(mask.pixelIndex(95, 35), 0);  // within the tolerance
        QCOMPARE(mask.pixelIndex(75, 20), 0);  // below the bar

        const QRegion region = PictureOutline::region(picture);
        int inMask = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                // The region and the mask have to agree on each of the 4000 pixels, inside and
                // outside alike.
                QCOMPARE(region.contains(QPoint(x, y)), mask.pixelIndex(x, y) == 1);
                inMask += mask.pixelIndex(x, y);
            }
        // The bar alone has 30 x 5 = 150 pixels. Asking for more than twice that makes sure the
        // disc, about 700 pixels, is counted as well and the loop did not just compare two empty
        // shapes.
        QVERIFY(inMask > 150 * 2);
    }

    // The key colour is the bottom-left pixel, whatever it is.
    void outlineKeyIsBottomLeftPixel()
    {
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::black);
        picture.setPixel(5, 5, qRgb(255, 255, 255));
        // With tolerance 0 only the exact key colour is background. Here that is black, so the
        // single white pixel forms the whole outline.
        const QImage mask = PictureOutline::mask(picture, 0);
        QCOMPARE(mask.pixelIndex(5, 5), 1);
        QCOMPARE(mask.pixelIndex(0, 0), 0);
        // A null picture gives a null mask and an empty region instead of a failure.
        QVERIFY(PictureOutline::mask(QImage()).isNull());
        QVERIFY(PictureOutline::region(QImage()).isEmpty());
    }
};

// A GUI application is needed for the fonts behind the text documents.
QTEST_MAIN(TestDocumentOutput)
#include "tst_documentoutput.moc"
