/*
 * Checks the drawn pictures, buttons and icons by properties that survive storage and scaling:
 * size, file format, coverage, lightness and mutual difference. Where stored bytes matter, they
 * are decoded again and compared with what the drawing functions return. The helpers at the top
 * reduce an image to a single lightness or to a mask of its outline, so tests need no reference
 * images. Qt Test runs the private slots, feeding a slot the rows of its namesake ending in _data.
 * The slots share no state, so their order does not matter.
 */
#include "core/artwork.h"

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

using Artwork::Button;
using Artwork::Picture;

// QTest::addColumn and QFETCH carry table values inside QVariant, which needs both enums known to
// the meta-type system.
Q_DECLARE_METATYPE(Artwork::Picture)
Q_DECLARE_METATYPE(Artwork::Button)

namespace {

// No format is given to the reader, so the kind of image is detected from the bytes themselves.
// That makes the reported format evidence about the content rather than about a label. Bytes that
// cannot be decoded give a null image, which then fails the callers' size or pixel checks.
QImage decode(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before read(), while the buffer still stands at the first byte, where detection looks.
    if (format)
        *format = reader.format();
    return reader.read();
}

// Mean lightness of the pixels the picture covers, weighted by their coverage.
double meanLightness(const QImage &image)
{
    // A single pixel layout for pictures with and without transparency; pixels without an alpha
    // channel count with full weight.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    double weight = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = QColor::fromRgba(img.pixel(x, y));
            // Weighting keeps the hidden colour of transparent pixels out of the mean. One opaque
            // white pixel beside one fully transparent black pixel gives sum 1 and weight 1, so
            // the result is 1, not 0.5.
            sum += c.lightnessF() * c.alphaF();
            weight += c.alphaF();
        }
    // A fully transparent or null image has no weight and yields 0 instead of a division by zero.
    // Tests asking for a lightness above 0 therefore also prove that something was painted.
    return weight > 0 ? sum / weight : 0;
}

// The about window keeps the pixels whose colour differs from the bottom-left one.
QVector<bool> outlineMask(const QImage &image)
{
    // RGB32 drops transparency, so the comparison below depends on colour alone.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // The image must not be empty: with height 0 this would ask for row -1. The comparison with
    // this pixel is exact, so even a slightly different shade counts as inside.
    const QRgb ground = img.pixel(0, img.height() - 1);
    // Stored row by row, pixel (x, y) at index y * width + x. Readers of the mask must use the
    // same width.
    QVector<bool> mask(img.width() * img.height());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            mask[y * img.width() + x] = img.pixel(x, y) != ground;
    return mask;
}

}

class TestArtwork : public QObject
{
    Q_OBJECT
private slots:
    void storedPicture_data()
    {
        QTest::addColumn<Picture>("which");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        // Sizes as the picture menu names them (height * width).
        QTest::newRow("Login") << Picture::Login << QSize(600, 520) << QByteArray("jpeg");
        QTest::newRow("Main") << Picture::Main << QSize(950, 742) << QByteArray("jpeg");
        QTest::newRow("NullPage") << Picture::NullPage << QSize(495, 340) << QByteArray("jpeg");
        QTest::newRow("About") << Picture::About << QSize(870, 210) << QByteArray("jpeg");
        QTest::newRow("Logo1") << Picture::Logo1 << QSize(220, 164) << QByteArray("png");
        QTest::newRow("Logo2") << Picture::Logo2 << QSize(220, 164) << QByteArray("png");
    }
    void storedPicture()
    {
        QFETCH(Picture, which);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        // The drawing and the decoded bytes are measured separately, as a wrong size in either one
        // would otherwise go unnoticed.
        QCOMPARE(Artwork::storedPicture(which).size(), size);
        // The column is read back with a decoder of one format only, so the bytes must be that format.
        QByteArray found;
        const QImage decoded = decode(Artwork::storedPictureBytes(which), &found);
        QCOMPARE(found, format);
        // QImageReader reports lower-case names, so the case of the declared format is evened out
        // before comparing. Together with the check above, the label and the content must agree.
        QCOMPARE(QByteArray(Artwork::storedPictureFormat(which)).toLower(), format);
        QCOMPARE(decoded.size(), size);
    }

    void logosKeepTransparency()
    {
        for (Picture which : {Picture::Logo1, Picture::Logo2}) {
            // After the conversion a picture stored without transparency would read alpha 255
            // everywhere, and the corner checks below would fail.
            const QImage logo = decode(Artwork::storedPictureBytes(which)).convertToFormat(QImage::Format_ARGB32);
            QVERIFY(logo.hasAlphaChannel());
            // The main window's background shows around the emblem, and the emblem itself is solid.
            for (const QPoint &corner : {QPoint(0, 0), QPoint(219, 0), QPoint(0, 163), QPoint(219, 163)})
                QCOMPARE(qAlpha(logo.pixel(corner)), 0);
            // Column 110 is the middle of the 220 wide logo. Row 66 lies above the middle of its
            // 164 rows.
            QCOMPARE(qAlpha(logo.pixel(110, 66)), 255);
        }
        const QImage normal = Artwork::storedPicture(Picture::Logo1);
        const QImage hover = Artwork::storedPicture(Picture::Logo2);
        QVERIFY(normal != hover);
        // Being different is not enough: the second logo has to be the lighter of the two.
        QVERIFY(meanLightness(hover) > meanLightness(normal));
    }

    void aboutOutlineSurvivesStorage()
    {
        // The same picture before and after JPEG storage. The drawing supplies the wanted outline,
        // the decoded bytes the one a window would really get.
        const QImage drawn = Artwork::storedPicture(Picture::About);
        const QImage stored = decode(Artwork::storedPictureBytes(Picture::About));
        const QVector<bool> want = outlineMask(drawn);
        const QVector<bool> got = outlineMask(stored);
        const int w = drawn.width();
        const int h = drawn.height();
        // Both masks are indexed with the width of the drawing. This holds only while the stored
        // picture has the same size, which the About row of storedPicture checks.
        auto at = [w](const QVector<bool> &m, int x, int y) { return m[y * w + x]; };

        // Not a rectangle: the corners fall outside, the close button (8, 8, 23 x 22) and the banner inside.
        for (const QPoint &p : {QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(0, h / 2)})
            QVERIFY2(!at(got, p.x(), p.y()), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // The bounds follow from the rectangle: 8 + 22 = 30 ends the rows and 8 + 23 = 31 ends the
        // columns, both exclusive. All 506 pixels must be inside, as a single hole would cut into
        // the button.
        for (int y = 8; y < 30; ++y)
            for (int x = 8; x < 31; ++x)
                QVERIFY2(at(got, x, y), qPrintable(QStringLiteral("close button %1,%2").arg(x).arg(y)));
        QVERIFY(at(got, w / 2, h / 2));

        // JPEG may move single pixels along the edge, but must not grow a fringe around it.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only pixels on which the two masks disagree need an excuse.
                if (at(got, x, y) == at(want, x, y))
                    continue;
                bool nearEdge = false;
                // Looks through a 13 x 13 square around the pixel and stops at the first find. A
                // disagreement is accepted only if the wanted mask itself changes value within 6
                // pixels in either direction, which means an edge runs close by.
                for (int dy = -6; dy <= 6 && !nearEdge; ++dy)
                    for (int dx = -6; dx <= 6 && !nearEdge; ++dx) {
                        const int xx = x + dx;
                        const int yy = y + dy;
                        // The range checks come first because at() does none. With x equal to w it
                        // would silently read the first pixel of the next row, and outside the
                        // first or last row it would leave the vector.
                        nearEdge = xx >= 0 && yy >= 0 && xx < w && yy < h && at(want, xx, yy) != at(want, x, y);
                    }
                QVERIFY2(nearEdge, qPrintable(QStringLiteral("stray pixel at %1,%2").arg(x).arg(y)));
            }
    }

    void button_data()
    {
        QTest::addColumn<Button>("which");
        QTest::addColumn<QSize>("size");
        // The sizes the windows ask for.
        QTest::newRow("Enter") << Button::Enter << QSize(62, 23);
        QTest::newRow("SignIn") << Button::SignIn << QSize(75, 25);
        QTest::newRow("About") << Button::About << QSize(60, 58);
        QTest::newRow("Search") << Button::Search << QSize(55, 55);
        QTest::newRow("Font") << Button::Font << QSize(50, 50);
        QTest::newRow("WebSite1") << Button::WebSite1 << QSize(65, 71);
        QTest::newRow("WebSite2") << Button::WebSite2 << QSize(75, 71);
        QTest::newRow("Magnifier") << Button::Magnifier << QSize(38, 38);
        QTest::newRow("NextHit") << Button::NextHit << QSize(49, 22);
        QTest::newRow("PreviousHit") << Button::PreviousHit << QSize(49, 22);
        QTest::newRow("Exit") << Button::Exit << QSize(70, 31);
        QTest::newRow("Minimize") << Button::Minimize << QSize(70, 31);
        QTest::newRow("View") << Button::View << QSize(23, 22);
        QTest::newRow("NextQuestion") << Button::NextQuestion << QSize(23, 22);
        QTest::newRow("PreviousQuestion") << Button::PreviousQuestion << QSize(23, 22);
        QTest::newRow("BackToList") << Button::BackToList << QSize(23, 22);
        QTest::newRow("Close") << Button::Close << QSize(23, 22);
        QTest::newRow("NewQuestion") << Button::NewQuestion << QSize(23, 22);
        QTest::newRow("DeleteItem") << Button::DeleteItem << QSize(23, 22);
        QTest::newRow("EditItem") << Button::EditItem << QSize(23, 22);
        QTest::newRow("MoveToBranch") << Button::MoveToBranch << QSize(23, 22);
        QTest::newRow("ArrowUp") << Button::ArrowUp << QSize(23, 22);
        QTest::newRow("ArrowDown") << Button::ArrowDown << QSize(23, 22);
        QTest::newRow("ArrowRight") << Button::ArrowRight << QSize(23, 22);
        QTest::newRow("InsertBranch") << Button::InsertBranch << QSize(23, 22);
        // A narrow, tall size unlike the square one above shows that the drawing fills the size
        // asked for instead of keeping its proportions.
        QTest::newRow("odd size") << Button::Search << QSize(13, 90);
    }
    void button()
    {
        QFETCH(Button, which);
        QFETCH(QSize, size);
        const QImage normal = Artwork::button(which, size, false);
        const QImage hover = Artwork::button(which, size, true);
        QCOMPARE(normal.size(), size);
        QCOMPARE(hover.size(), size);
        QVERIFY(normal != hover);
        // Hover has to be lighter by a clear margin, not by rounding: a normal mean of 0.60 needs
        // more than 0.62. On failure the message gives both means.
        QVERIFY2(
            meanLightness(hover) > meanLightness(normal) + 0.02,
            qPrintable(QStringLiteral("normal %1, hover %2").arg(meanLightness(normal)).arg(meanLightness(hover))));
    }

    void buttonsWithTheSameShapeDiffer()
    {
        // Buttons that share a shape tell themselves apart by their glyph.
        const QList<Button> flat = {Button::View,       Button::NextQuestion, Button::PreviousQuestion,
                                    Button::BackToList, Button::NewQuestion,  Button::DeleteItem,
                                    Button::EditItem,   Button::MoveToBranch, Button::ArrowUp,
                                    Button::ArrowDown,  Button::InsertBranch};
        // Compares each unordered pair once, 55 pairs for the 11 buttons. They are drawn at one
        // common size, because images of different size are unequal anyway and would prove nothing
        // about the glyph.
        for (int i = 0; i < flat.size(); ++i)
            for (int j = i + 1; j < flat.size(); ++j)
                QVERIFY(Artwork::button(flat[i], QSize(23, 22), false)
                        != Artwork::button(flat[j], QSize(23, 22), false));
        QVERIFY(Artwork::button(Button::NextHit, QSize(49, 22), false)
                != Artwork::button(Button::PreviousHit, QSize(49, 22), false));
    }

    // One zero side is enough to make the size empty, even with a valid height of 31.
    void emptySizeGivesNoPicture() { QVERIFY(Artwork::button(Button::Exit, QSize(0, 31), false).isNull()); }

    // A panel picture is told from an administrator's own by its tag, and one stored before the
    // tags by its likeness to the drawing.
    void builtInTag_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("tag");
        // Encodes and decodes once more, so the picture arrives with fresh JPEG losses, as a
        // picture from storage would. QBuffer writes straight into the byte array, which is why
        // the bytes can be read while the buffer is still open.
        auto decoded = [](const QImage &image) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "JPEG", 92);
            return QImage::fromData(bytes, "JPEG");
        };
        // These rows start from the stored bytes, so whatever mark those carry reaches builtInTag.
        // The untagged rows start from the drawing and pass through decoded() instead.
        QTest::newRow("tagged main") << QImage::fromData(Artwork::storedPictureBytes(Artwork::Picture::Main)) << "Main";
        QTest::newRow("tagged login") << QImage::fromData(Artwork::storedPictureBytes(Artwork::Picture::Login))
                                      << "Login";
        QTest::newRow("untagged main") << decoded(Artwork::storedPicture(Artwork::Picture::Main)) << "Main";
        QTest::newRow("untagged login") << decoded(Artwork::storedPicture(Artwork::Picture::Login)) << "Login";
        // Has exactly the size of the main picture, so a match on size alone would name it
        // wrongly.
        QImage own(950, 742, QImage::Format_RGB32);
        own.fill(QColor(30, 90, 60));
        QTest::newRow("own picture, main's size") << decoded(own) << "";
        // Refilling the same image is harmless, since the row above already holds its own decoded
        // copy. A plain area in one colour must not pass for a likeness.
        own.fill(QColor(219, 220, 222));
        QTest::newRow("own picture in the window's colour") << decoded(own) << "";
        // Covers 400 x 300 of the 950 x 742 pixels, about 17 percent, with black. Most of the
        // picture still matches, yet the result must be empty: likeness has to hold in the parts,
        // not just on average.
        QImage framed = Artwork::storedPicture(Artwork::Picture::Main);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                framed.setPixelColor(x, y, Qt::black);
        QTest::newRow("main with a part of its own") << decoded(framed) << "";
        QTest::newRow("other size") << decoded(Artwork::storedPicture(Artwork::Picture::NullPage)) << "";
        // A null image is valid input and gets the empty tag.
        QTest::newRow("no picture") << QImage() << "";
    }
    void builtInTag()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, tag);
        QCOMPARE(Artwork::builtInTag(picture), tag);
    }

    void menuAndTreeIcons()
    {
        // Index 2 is left out, so these checks say nothing about it.
        const QList<int> used = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10};
        QList<QImage> icons;
        for (int index : used) {
            const QImage icon = Artwork::menuIcon(index);
            QCOMPARE(icon.size(), QSize(25, 25));
            QVERIFY(icon.hasAlphaChannel());
            QVERIFY(meanLightness(icon) > 0);
            // The new icon is compared with those accepted before it and added afterwards, so it
            // never meets itself.
            for (const QImage &other : icons)
                QVERIFY2(icon != other, qPrintable(QStringLiteral("menu icon %1 repeats another").arg(index)));
            icons << icon;
        }
        QCOMPARE(Artwork::treeIcon(0).size(), QSize(16, 16));
        QCOMPARE(Artwork::treeIcon(1).size(), QSize(16, 16));
        QVERIFY(Artwork::treeIcon(0) != Artwork::treeIcon(1));

        // The step arrows: four of each kind, all different; a disabled page arrow is fainter.
        using S = Artwork::Step;
        QList<QImage> steps;
        for (const S step : {S::First, S::Prior, S::Next, S::Last}) {
            const QImage hit = Artwork::hitStepIcon(step);
            QCOMPARE(hit.size(), QSize(17, 15));
            const QIcon page = Artwork::pageStepIcon(step);
            // Called without a mode, pixmap() gives the normal state. Both states are turned into
            // images because QPixmap has no comparison by content.
            const QImage normal = page.pixmap(22, 22).toImage();
            const QImage disabled = page.pixmap(QSize(22, 22), QIcon::Disabled).toImage();
            QVERIFY(meanLightness(normal) > 0);
            QVERIFY(normal != disabled);
            // Both new images are checked against those of the earlier steps. They join the list
            // only after the loop, so neither is compared with itself.
            for (const QImage &other : steps)
                QVERIFY(hit != other && normal != other);
            steps << hit << normal;
        }
    }
};

// Starts a GUI application before the tests run, which QPixmap and QIcon need.
QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
