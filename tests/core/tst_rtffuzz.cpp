// Information pages are files anyone can replace: the reader must end quickly on any bytes and
// never hand the layout a page it cannot lay out or decode pictures without bound.
#include "core/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

namespace {

// Qt's text layout stops ending past about 8.4 million pixels; pages stay well below.
constexpr qreal kLayoutLimit = 8000000;
// This comes to 16,777,216 pixels, so a single 5,000 x 5,000 picture, 25,000,000 pixels, already
// exceeds it and cannot be decoded whole.
constexpr qint64 kPagePixels = 16 << 20;

// The separator follows the last word too, so a separator such as "\\line " ends every word with a
// break and the count of words is the count of breaks.
QByteArray words(int count, const QByteArray &separator = " ")
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "word" + separator;
    return text;
}

QByteArray page(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 " + body + "}";
}

// The extra control words go straight after \pngblip, so they must begin with a backslash. The
// space that ends the last control word is added here, before the hex digits.
QByteArray pngPicture(const QImage &image, const QByteArray &words = QByteArray())
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "{\\pict\\pngblip" + words + " " + png.toHex() + "}";
}

// The height is the greater of the two widths' results, while pixels adds up the decoded images,
// not the sizes they are shown at.
struct Laid
{
    qreal height = 0;
    qint64 pixels = 0;
    int pictures = 0;
};

// Reads the bytes and lays the page out as the page window does, at a narrow and a wide width.
Laid readAndLayOut(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader::read(rtf, &doc);
    Laid laid;
    for (const qreal width : {300.0, 657.0}) {
        // Asking for documentSize makes Qt finish the layout at this width. A page it cannot end
        // on therefore hangs here instead of failing a comparison.
        doc.setTextWidth(width);
        laid.height = qMax(laid.height, doc.documentLayout()->documentSize().height());
    }
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                // A name with no image behind it yields a null image of 0 x 0, which adds nothing
                // to pixels but is still counted as a picture.
                const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                // One factor is widened before multiplying, so a huge picture cannot overflow int
                // and slip under the limit.
                laid.pixels += qint64(image.width()) * image.height();
                ++laid.pictures;
            }
    return laid;
}

}  // namespace

class TestRtfFuzz : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. Damaged pictures would otherwise fill the log with image reader
    // warnings.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false")); }
    void hostilePages_data();
    void hostilePages();
    void pictureBomb();
    void sizesAreClamped();
    void mutatedPages();
};

void TestRtfFuzz::hostilePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Each of these kept Qt's layout busy for good.
    QTest::newRow("a thousand words at fs57343") << page("\\fs57343 " + words(1000));
    // \fs counts half points, so 2710 is 1,355 pt.
    QTest::newRow("1,000 paragraphs at 1,355 pt") << page("\\fs2710 " + words(1000, " and more words\\par "));
    // At 96 dots an inch 300 pt is 400 pixels, so 20,000 lines would reach 8,000,000 pixels, the
    // whole of kLayoutLimit, before any line spacing.
    QTest::newRow("20,000 lines at 300 pt") << page("\\fs600 " + words(20000, "\\line "));
    QTest::newRow("20,000 empty paragraphs at 300 pt") << page("\\fs600 " + QByteArray("\\par ").repeated(20000));
    // At 15 twips a pixel this goal is over 133 million pixels for one picture. It still fits in
    // 32 bits, but its product with the scale does not.
    QTest::newRow("tall pictures") << page(
        pngPicture(QImage(QSize(1, 1), QImage::Format_RGB32), "\\pichgoal2000000000\\picscaley1000").repeated(2000));
}

void TestRtfFuzz::hostilePages()
{
    QFETCH(QByteArray, rtf);
    const Laid laid = readAndLayOut(rtf);
    QVERIFY2(laid.height < kLayoutLimit, qPrintable(QString::number(laid.height)));
    QVERIFY(laid.height > 1000);  // the start of the page is still shown
}

void TestRtfFuzz::pictureBomb()
{
    // Ten copies of one 5,000 x 5,000 picture that compresses to a few hundred kilobytes.
    QImage big(5000, 5000, QImage::Format_Indexed8);
    // Every pixel is index 0, so PNG packs the 25,000,000 pixels into very little.
    big.setColorTable({qRgb(20, 120, 200)});
    big.fill(0);
    const QByteArray picture = pngPicture(big);
    // The size counts hex digits, two for each PNG byte, so the PNG itself is under 500,000 bytes.
    QVERIFY(picture.size() < 1000000);
    const Laid laid = readAndLayOut(page("before " + picture.repeated(10) + " after"));
    // Without this check a reader that dropped every picture would pass the pixel limit below.
    QVERIFY(laid.pictures >= 1);
    QVERIFY2(laid.pixels <= kPagePixels, qPrintable(QString::number(laid.pixels)));

    // A small picture is decoded whole; one decoded smaller keeps its size on the page.
    QTextDocument doc;
    // The small picture comes first and uses 1,200 pixels of the allowance, which leaves
    // 16,776,016 for the big one, a square of about 4,095 a side.
    RtfReader::read(page(pngPicture(QImage(QSize(40, 30), QImage::Format_RGB32)) + picture), &doc);
    QVector<QTextImageFormat> images;
    // Both pictures stand in the first paragraph with no text around them, so the fragment count
    // checked next is the picture count.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it)
        images << it.fragment().charFormat().toImageFormat();
    QCOMPARE(images.size(), 2);
    QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl(images[0].name())).value<QImage>().size(), QSize(40, 30));
    QCOMPARE(QSizeF(images[1].width(), images[1].height()), QSizeF(5000, 5000));
    const QImage scaled = doc.resource(QTextDocument::ImageResource, QUrl(images[1].name())).value<QImage>();
    // The lower bound keeps the reader from meeting the limit by shrinking the picture to almost
    // nothing.
    QVERIFY(scaled.width() > 1000);
    QVERIFY(qint64(scaled.width()) * scaled.height() + 40 * 30 <= kPagePixels);
}

void TestRtfFuzz::sizesAreClamped()
{
    QTextDocument doc;
    // The sizes asked for are 28,671.5 pt, 0.5 pt, none, and 49,999.5 pt through the associated
    // font size of a right-to-left run.
    RtfReader::read(page("{\\fs57343 huge}{\\fs1 tiny}{\\fs0 default}{\\rtlch\\afs99999 assoc}"
                         + pngPicture(QImage(QSize(2, 2), QImage::Format_RGB32), "\\picwgoal999999999\\pichgoal-5")),
                    &doc);
    auto sizeAt = [&doc](const QString &text) {
        QTextCursor c(&doc);
        // A cursor reports the format of the character before it, so it must stand one past the
        // word's first letter. At the word's start it would report the previous group's size.
        c.setPosition(doc.toPlainText().indexOf(text) + 1);
        return c.charFormat().fontPointSize();
    };
    QCOMPARE(sizeAt(QStringLiteral("huge")), 1638.0);
    QCOMPARE(sizeAt(QStringLiteral("tiny")), 1.0);
    // A size of zero counts as not given and falls back to 12 pt, not to the floor of 1 pt that
    // \fs1 gets.
    QCOMPARE(sizeAt(QStringLiteral("default")), 12.0);
    QCOMPARE(sizeAt(QStringLiteral("assoc")), 1638.0);
    const QString text = doc.toPlainText();
    QTextCursor c(&doc);
    c.setPosition(text.indexOf(QChar::ObjectReplacementCharacter) + 1);
    const QTextImageFormat image = c.charFormat().toImageFormat();
    // The clamp is 31,680 twips, or 2,112 pixels. The height keeps the picture's own 2 pixels, so
    // clamping one side does not rescale the other.
    QCOMPARE(image.width(), 31680 / 15.0);  // 22 inches
    QCOMPARE(image.height(), 2.0);          // a negative goal is no goal
}

// Seeded mutations of pages from several word processors, as long as the time allows.
void TestRtfFuzz::mutatedPages()
{
    QVector<QByteArray> seeds;
    const QDir fixtures(QStringLiteral(QAKB_FIXTURES "/rtf"));
    // Sorting by name keeps each seed at the same index, which the seeded choice below relies on
    // to repeat.
    for (const QString &name : fixtures.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) {
        QFile f(fixtures.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        seeds << f.readAll();
    }
    // Also stops a wrong fixture path here, before the generator is asked to choose from an empty
    // list.
    QVERIFY(seeds.size() >= 5);
    const QByteArray smallPicture = pngPicture(QImage(QSize(3, 2), QImage::Format_RGB32));
    // Several tokens open a group without closing it, and the numbers reach 2147483647, the
    // largest 32-bit int. An insertion may land inside another control word or in the middle of
    // hex data.
    const QList<QByteArray> tokens{"{",
                                   "}",
                                   "\\",
                                   "\\par ",
                                   "\\line ",
                                   "\\pard",
                                   "\\plain ",
                                   "\\*",
                                   "\\'",
                                   "\\'ff",
                                   "\\u",
                                   "\\u-1 ",
                                   "\\u99999999 ",
                                   "\\uc999999 ",
                                   "\\fs57343 ",
                                   "\\fs3276 ",
                                   "\\fs-4 ",
                                   "\\afs99999 ",
                                   "\\rtlch ",
                                   "\\f999999 ",
                                   "\\cf2147483647 ",
                                   "\\bin",
                                   "\\bin99999999 ",
                                   "\\bin5 ",
                                   "\\pict",
                                   "\\pngblip ",
                                   "\\jpegblip ",
                                   "\\picwgoal2147483647 ",
                                   "\\pichgoal999999999 ",
                                   "\\picscaley1000 ",
                                   "{\\fonttbl ",
                                   "{\\colortbl;\\red999;",
                                   "\\upr{",
                                   "{\\*\\ud{",
                                   "\\ansicpg999999 ",
                                   "\\fcharset178 ",
                                   "\\qr ",
                                   "\\rtlpar ",
                                   "\\brdrb ",
                                   "\\cell ",
                                   "\\row ",
                                   "\\~",
                                   "\\-",
                                   smallPicture};

    // With a fixed seed, and the same fixtures and tokens, mutant n is the same page on every run.
    // The clock changes only how many are tried.
    QRandomGenerator rng(20261216);
    QElapsedTimer clock;
    clock.start();
    int mutants = 0;
    // At least a few hundred mutants, and more while the budget lasts.
    while (mutants < 300 || (clock.elapsed() < 3000 && mutants < 20000)) {
        QByteArray rtf = seeds[rng.bounded(int(seeds.size()))];
        const int edits = 1 + rng.bounded(8);
        for (int e = 0; e < edits; ++e) {
            // Drawn afresh for each edit because the length changes. It may equal the size, so
            // that inserts can also land after the last byte.
            const int at = rng.bounded(int(rtf.size()) + 1);
            switch (rng.bounded(6)) {
            case 0:  // a byte changed
                // An earlier cut can leave nothing, and then there is no last byte to pull the
                // position back to.
                if (!rtf.isEmpty())
                    rtf[qMin(at, int(rtf.size()) - 1)] = char(rng.bounded(256));
                break;
            case 1:  // a span cut out
                rtf.remove(at, rng.bounded(64));
                break;
            case 2:  // a hostile token put in
                rtf.insert(at, tokens[rng.bounded(int(tokens.size()))]);
                break;
            case 3: {  // a span repeated many times
                // Near the end the span is shorter, or empty. At most 48 bytes are repeated 2,000
                // times, so one edit adds no more than 96,000 bytes.
                const QByteArray span = rtf.mid(at, 1 + rng.bounded(48));
                rtf.insert(at, span.repeated(1 + rng.bounded(2000)));
                break;
            }
            case 4:  // cut short
                rtf.truncate(at);
                break;
            default:  // digits lengthened
                // Any unsigned 32-bit value can come up, so the digits may exceed a signed int
                // even before they join a number already there.
                rtf.insert(at, QByteArray::number(rng.generate()));
                break;
            }
        }
        const Laid laid = readAndLayOut(rtf);
        if (laid.height >= kLayoutLimit || laid.pixels > kPagePixels) {
            // The page is saved before QFAIL, which returns from the test at once. A later failure
            // overwrites the same path.
            const QString path = QDir::temp().filePath(QStringLiteral("rtffuzz-failure.rtf"));
            QFile out(path);
            if (out.open(QIODevice::WriteOnly))
                out.write(rtf);
            QFAIL(qPrintable(QStringLiteral("mutant %1 is %2 pixels tall with %3 picture pixels; kept in %4")
                                 .arg(mutants)
                                 .arg(laid.height)
                                 .arg(laid.pixels)
                                 .arg(path)));
        }
        // Counted after the checks, so the number in a failure message starts from 0.
        ++mutants;
    }
    qInfo("%d mutants in %lld ms", mutants, clock.elapsed());
}

QTEST_MAIN(TestRtfFuzz)
#include "tst_rtffuzz.moc"
