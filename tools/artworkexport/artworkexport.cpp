// Draws the program's artwork, as core/artwork.cpp paints it, once into SVG files, and checks
// that the SVG renderer shows them as the painting code did. Used once, then removed.
#include "core/artwork.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainterPathStroker>
#include <QSvgGenerator>
#include <cstdio>
#include <memory>
#include <optional>
#include "core/appearance.h"
#include "core/pictureformat.h"
#include "core/version.h"
#include <QSvgRenderer>

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace Artwork {

namespace {

// One palette for everything, so the stored pictures and the buttons drawn over them match.
const QColor kNavyDeep(20, 42, 72);
const QColor kNavy(30, 60, 98);
// Set up before main() runs, so the Appearance function has to work without an application object.
// The same goes for kMainColor below.
const QColor kLoginColor = Appearance::initialLoginColour();  // around the entry window's picture
const QColor kNavyLight(74, 118, 168);
const QColor kGold(186, 148, 74);
const QColor kGoldLight(232, 206, 140);
const QColor kCream(250, 247, 239);
const QColor kSand(238, 232, 216);
const QColor kInk(40, 50, 66);
const QColor kMainColor = Appearance::initialMainColour();  // around the main window's panel
// The two large pictures are laid out in absolute pixels for these sizes. In mainPicture, for
// example, the card ends at 892, 732 inside 950 x 742, so another size here would not move or
// stretch the drawing.
constexpr QSize kMainPictureSize(950, 742);
constexpr QSize kLoginPictureSize(600, 520);

// Fonts are asked for by family name. Where one is not installed Qt takes a substitute, and the
// sizes that drawText measures, and so the files written, change with it.
const QString kTitleFont = QStringLiteral("Titr");
const QString kTextFont = QStringLiteral("Nazli");

const QString kProgramName = QStringLiteral("بانک پرسش و پاسخ دینی");
const QString kShortName = QStringLiteral("پرسش و پاسخ");

using Glyph = std::function<void(QPainter &, const QColor &)>;

// The version caption of the picture being drawn, as an SVG element of its own.
QByteArray g_versionCaption;

// Must return exactly the text that drawText compares with: that equality is what turns a caption
// into the {version} element instead of painted text.
QString versionCaption()
{
    return Version::persianCaption();
}

// One picture drawn into an SVG document instead of pixels.
struct Canvas
{
    // The buffer is attached and opened before any painter starts, since the generator writes
    // through it. It keeps the address of bytes, and the generator that of buffer, so a Canvas
    // stays where it was made and is passed around by shared pointer.
    explicit Canvas(const QSize &size, std::optional<QColor> fill = std::nullopt) : size(size), fill(fill)
    {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(), size));
        // The generator states the document's size in millimetres worked out from this resolution:
        // 600 pixels at 96 dpi become 158.75 mm. The view box set above keeps the drawing's own
        // units equal to pixels.
        generator.setResolution(96);
    }
    QPaintDevice *device() { return &generator; }
    // Has to be called before anything else is drawn, because the fill covers the whole picture.
    // Without a fill it does nothing.
    void begin(QPainter &p)
    {
        if (fill)
            p.fillRect(rect(), *fill);
    }
    QRect rect() const { return QRect(QPoint(), size); }
    QSize size;
    std::optional<QColor> fill;
    // Complete only once the painter has ended. In the drawing functions the painter is a local
    // declared after the canvas, so it is destroyed on return, before write() reads these bytes.
    // On destruction the members go in reverse order: generator, buffer, then bytes.
    QByteArray bytes;
    QBuffer buffer;
    QSvgGenerator generator;
};
using CanvasPtr = std::shared_ptr<Canvas>;

// The clip the painting code set: the SVG renderer has none, so what it would cut is cut here.
QPainterPath g_clip;

// No fill, so whatever the drawing leaves untouched stays transparent.
CanvasPtr canvas(const QSize &size)
{
    return std::make_shared<Canvas>(size);
}

CanvasPtr opaque(const QSize &size, const QColor &fill)
{
    return std::make_shared<Canvas>(size, fill);
}

QPainterPath rectPathOf(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

// Fills what lies inside the clip.
void clippedFill(QPainter &p, const QPainterPath &area, const QBrush &brush)
{
    // An empty g_clip means that nothing is cut, which is why the pictures set it back to an empty
    // path when they are done. The brush keeps the picture's coordinates, so cutting the shape
    // does not shift a gradient.
    p.fillPath(g_clip.isEmpty() ? area : area.intersected(g_clip), brush);
}

void smooth(QPainter &p)
{
    // The layout direction matters for captions that mix Persian with digits or Latin text: they
    // are ordered as a right-to-left paragraph.
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setLayoutDirection(Qt::RightToLeft);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QPen roundPen(const QColor &c, qreal width)
{
    // The width is in the painter's current units. Inside a glyph that is a fraction of the box,
    // so 0.1 in a box 20 wide gives a stroke of 2 pixels.
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws text with its ink centred in r (or against one side), shrinking it until the ink fits.
// Centring on the ink rather than the font's line box keeps Persian captions, whose fonts carry
// tall ascents, visually in the middle.
void drawText(QPainter &p, const QRectF &r, const QString &text, const QString &family, qreal pixelSize,
              const QColor &color, bool bold = true, Qt::Alignment align = Qt::AlignCenter,
              const QColor &shadow = Qt::transparent)
{
    QFont f(family);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    // The search for a size starts at the rounded request, but not below 6. A pill button 22 high
    // asks for 20.5 * 0.62 = 12.71, so it starts at 13.
    int px = qMax(6, qRound(pixelSize));
    QRectF ink;
    // Goes down one pixel at a time until both the width and the height of the ink fit. At 6 it
    // stops whatever the measure says, so a very long text can still stick out of r.
    for (;; --px) {
        f.setPixelSize(px);
        ink = QFontMetricsF(f).tightBoundingRect(text);
        if ((ink.width() <= r.width() && ink.height() <= r.height()) || px <= 6)
            break;
    }
    // The ink rectangle is measured from the text's origin on the baseline, so its centre or edge
    // is subtracted to find that origin. Ink from 2 to 42 across and from -15 to 5 down, centred
    // on 100, 20, gives the origin 100 - 22 = 78 and 20 + 5 = 25.
    qreal x = r.center().x() - ink.center().x();
    if (align & Qt::AlignLeft)
        x = r.left() - ink.left();
    else if (align & Qt::AlignRight)
        x = r.right() - ink.right();
    const QPointF at(x, r.center().y() - ink.center().y());
    if (text == Version::persianCaption()) {
        // One element the program fills in with its version: the painter would split it into
        // runs of either direction, which a longer version number would overlap. It is the last
        // thing each picture draws, so it goes on top.
        g_versionCaption = QStringLiteral("<text fill=\"%1\" fill-opacity=\"%2\" stroke=\"none\" "
                                          "xml:space=\"preserve\" x=\"%3\" y=\"%4\" font-family=\"%5\" "
                                          "font-size=\"%6\" font-weight=\"%7\">{version}</text>\n")
                               .arg(color.name())
                               .arg(color.alphaF())
                               .arg(at.x())
                               .arg(at.y())
                               .arg(family)
                               .arg(px)
                               .arg(bold ? 700 : 400)
                               .toUtf8();
        // Nothing has gone to the painter. The element waits in g_versionCaption until write()
        // puts it in, and there is room for one only, so each picture has to be written before the
        // next one is drawn.
        return;
    }
    p.save();
    p.setFont(f);
    // The default shadow is transparent and is skipped here. Its offset grows with the text: at 40
    // pixels it lies 40 / 18 = 2.2 lower, at small sizes 1 pixel.
    if (shadow.alpha() > 0) {
        p.setPen(shadow);
        p.drawText(at + QPointF(0, qMax(1.0, px / 18.0)), text);
    }
    p.setPen(color);
    p.drawText(at, text);
    p.restore();
}

// Runs a glyph drawn in a unit square inside box; pen widths are fractions of the box.
void drawGlyph(QPainter &p, const QRectF &box, const Glyph &glyph, const QColor &color)
{
    // Glyphs change the pen, the brush and sometimes the rotation without putting them back, so
    // the state is saved around the call. In a box that is not square the strokes are stretched
    // along with the shape.
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width(), box.height());
    glyph(p, color);
    p.restore();
}

// The eight-pointed star of two overlapping squares.
QPainterPath starPath(const QPointF &c, qreal r, qreal rotation = 0)
{
    // The distance of the notches between the points, where the sides of the two squares cross:
    // cos 45° / cos 22.5° = 0.765 of r. A star of radius 100 has its notches at 76.5.
    const qreal inner = r * qCos(M_PI / 4) / qCos(M_PI / 8);
    QPainterPath path;
    // Sixteen corners, 22.5 degrees apart, with the even ones on the outer radius and the odd ones
    // on the inner. The -90 puts the first point at the top, because y grows downwards.
    for (int i = 0; i < 16; ++i) {
        const qreal a = qDegreesToRadians(rotation - 90 + i * 22.5);
        const qreal rr = (i % 2 == 0) ? r : inner;
        const QPointF pt(c.x() + rr * qCos(a), c.y() + rr * qSin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// Shapes are combined with united(): paths use the odd-even fill rule, so overlapping
// subpaths added one by one would cancel out where they overlap.
QPainterPath rectPath(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath diamondPath(const QPointF &c, qreal rx, qreal ry)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() - ry);
    path.lineTo(c.x() + rx, c.y());
    path.lineTo(c.x(), c.y() + ry);
    path.lineTo(c.x() - rx, c.y());
    path.closeSubpath();
    return path;
}

// A quiet lattice of star outlines joined by small diamonds, for bands and backgrounds.
void drawPattern(QPainter &p, const QRectF &area, qreal cell, const QColor &color, qreal width = 1.0)
{
    QPainterPath shapes;
    // One cell is added on both sides, so stars centred outside the area still show the part that
    // reaches into it. A width of 576 with cells of 48 gives cols = 14, and col runs from -1 to
    // 13.
    const int cols = int(area.width() / cell) + 2;
    const int rows = int(area.height() / cell) + 2;
    for (int row = -1; row < rows; ++row) {
        for (int col = -1; col < cols; ++col) {
            const QPointF c(area.left() + col * cell, area.top() + row * cell);
            // Turned by 22.5 degrees, the star has notches rather than points towards its
            // neighbours. The joining strokes run from 0.36 to 0.64 of a cell, centred between two
            // stars: with cells of 48, from 17.3 to 30.7.
            shapes.addPath(starPath(c, cell * 0.36, 22.5));
            shapes.addPath(diamondPath(c + QPointF(cell / 2, cell / 2), cell * 0.12, cell * 0.12));
            shapes.moveTo(c + QPointF(cell * 0.36, 0));
            shapes.lineTo(c + QPointF(cell * 0.64, 0));
            shapes.moveTo(c + QPointF(0, cell * 0.36));
            shapes.lineTo(c + QPointF(0, cell * 0.64));
        }
    }
    // The outlines become an area, because an area can be intersected while a stroke drawn with a
    // pen cannot. simplified() merges the overlapping parts first; then the area's rectangle and,
    // if one is set, g_clip cut the result.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    QPainterPath cut = stroker.createStroke(shapes).simplified().intersected(rectPathOf(area));
    if (!g_clip.isEmpty())
        cut = cut.intersected(g_clip);
    p.fillPath(cut, color);
}

// A gold rule with a diamond in the middle.
void drawOrnamentRule(QPainter &p, qreal x1, qreal x2, qreal y, const QColor &color)
{
    // The line leaves a gap of 12 on either side of the middle for the diamond, which is 7 wide
    // each way, and two dots mark the ends of the gap. From 150 to 450 the halves run 150 to 288
    // and 312 to 450, and the gradient fades them out at the far ends.
    const qreal mid = (x1 + x2) / 2;
    QLinearGradient g(x1, y, x2, y);
    g.setColorAt(0, withAlpha(color, 0));
    g.setColorAt(0.5, color);
    g.setColorAt(1, withAlpha(color, 0));
    p.save();
    QPainterPath lines;
    lines.moveTo(QPointF(x1, y));
    lines.lineTo(QPointF(mid - 12, y));
    lines.moveTo(QPointF(mid + 12, y));
    lines.lineTo(QPointF(x2, y));
    QPainterPathStroker stroker;
    stroker.setWidth(1.2);
    p.fillPath(stroker.createStroke(lines), QBrush(g));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(diamondPath(QPointF(mid, y), 7, 4.5));
    p.drawEllipse(QPointF(mid - 12, y), 1.6, 1.6);
    p.drawEllipse(QPointF(mid + 12, y), 1.6, 1.6);
    p.restore();
}

void drawSoftShadow(QPainter &p, const QRectF &r, qreal radius, int layers, int alpha)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Draws from the largest rectangle to the smallest, all moved down by 2. Each layer has a
    // share of the alpha: 70 over 8 layers is 8 in integer division. The outermost ring gets one
    // layer and the inside gets them all, which makes the soft edge. An alpha below the number of
    // layers would come to 0 and draw nothing.
    for (int i = layers; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, alpha / layers));
        p.drawRoundedRect(r.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
    }
    p.restore();
}

// ---- Glyphs, in a unit square ----

void openBookGlyph(QPainter &p, const QColor &c)
{
    // The right page mirrors the left one about x = 0.5, point by point: 0.38 becomes 0.62 and
    // 0.06 becomes 0.94. A change to one page needs the same change in the other.
    QPainterPath left;
    left.moveTo(0.5, 0.3);
    left.cubicTo(0.38, 0.2, 0.2, 0.2, 0.06, 0.26);
    left.lineTo(0.06, 0.8);
    left.cubicTo(0.2, 0.74, 0.38, 0.74, 0.5, 0.84);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(0.5, 0.3);
    right.cubicTo(0.62, 0.2, 0.8, 0.2, 0.94, 0.26);
    right.lineTo(0.94, 0.8);
    right.cubicTo(0.8, 0.74, 0.62, 0.74, 0.5, 0.84);
    right.closeSubpath();
    p.setPen(roundPen(c, 0.05));
    p.setBrush(withAlpha(c, 40));
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(roundPen(withAlpha(c, 150), 0.03));
    // The lines of writing drop by 0.02 towards the spine on both pages, following the curve of
    // the paper.
    for (qreal y : {0.40, 0.52, 0.64}) {
        p.drawLine(QPointF(0.16, y), QPointF(0.40, y + 0.02));
        p.drawLine(QPointF(0.60, y + 0.02), QPointF(0.84, y));
    }
}

void magnifierGlyph(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c, 0.11));
    p.drawEllipse(QPointF(0.42, 0.42), 0.25, 0.25);
    p.setPen(roundPen(c, 0.16));
    p.drawLine(QPointF(0.62, 0.62), QPointF(0.86, 0.86));
    p.setPen(roundPen(withAlpha(c, 120), 0.05));
    // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock. The arc from
    // 100 to 170 degrees lies in the upper left of the lens and reads as a reflection.
    p.drawArc(QRectF(0.27, 0.27, 0.3, 0.3), 100 * 16, 70 * 16);
}

void globeGlyph(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c, 0.075));
    p.drawEllipse(QPointF(0.5, 0.5), 0.38, 0.38);
    p.setPen(roundPen(c, 0.055));
    p.drawEllipse(QPointF(0.5, 0.5), 0.16, 0.38);
    p.drawLine(QPointF(0.5, 0.12), QPointF(0.5, 0.88));
    p.drawLine(QPointF(0.12, 0.5), QPointF(0.88, 0.5));
    // Half the chord of the outer circle at this height: the root of 0.38² - 0.2² is 0.323, less
    // 0.02 so that the line ends inside the ring. The two parallels therefore run from 0.197 to
    // 0.803.
    for (qreal dy : {-0.2, 0.2}) {
        const qreal half = qSqrt(0.38 * 0.38 - dy * dy) - 0.02;
        p.drawLine(QPointF(0.5 - half, 0.5 + dy), QPointF(0.5 + half, 0.5 + dy));
    }
}

void fontGlyph(QPainter &p, const QColor &c)
{
    // The letter A is drawn as strokes, so the picture does not depend on a font. The path is left
    // open, otherwise a line would join the two feet.
    QPainterPath a;
    a.moveTo(0.18, 0.84);
    a.lineTo(0.46, 0.14);
    a.lineTo(0.54, 0.14);
    a.lineTo(0.82, 0.84);
    p.setBrush(Qt::NoBrush);
    // Mitred joins keep the corners of the narrow flat top sharp, where roundPen would blunt them.
    p.setPen(QPen(c, 0.13, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.drawPath(a);
    p.setPen(roundPen(c, 0.1));
    p.drawLine(QPointF(0.32, 0.6), QPointF(0.68, 0.6));
}

void eyeGlyph(QPainter &p, const QColor &c)
{
    QPainterPath eye;
    eye.moveTo(0.06, 0.5);
    // The curve reaches only halfway to its control point, so the lids lie at 0.29 and 0.71, not
    // at 0.08 and 0.92. The pupil, from 0.35 to 0.65, fits between them.
    eye.quadTo(0.5, 0.08, 0.94, 0.5);
    eye.quadTo(0.5, 0.92, 0.06, 0.5);
    p.setPen(roundPen(c, 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(0.5, 0.5), 0.15, 0.15);
}

// An arrow pointing left, turned clockwise by degrees (90 points up).
Glyph arrowGlyph(qreal degrees)
{
    // degrees is captured by value, so the glyph can outlive this call. Moving to the centre,
    // rotating and moving back turns the arrow about the middle of the square. The painter stays
    // rotated afterwards; drawGlyph, or the save and restore in moveToBranchGlyph, undoes that.
    return [degrees](QPainter &p, const QColor &c) {
        p.translate(0.5, 0.5);
        p.rotate(degrees);
        p.translate(-0.5, -0.5);
        QPainterPath a;
        a.moveTo(0.12, 0.5);
        a.lineTo(0.48, 0.16);
        a.lineTo(0.48, 0.37);
        a.lineTo(0.88, 0.37);
        a.lineTo(0.88, 0.63);
        a.lineTo(0.48, 0.63);
        a.lineTo(0.48, 0.84);
        a.closeSubpath();
        p.setPen(QPen(c, 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(c);
        p.drawPath(a);
    };
}

// A list as a right-to-left reader writes it: bullets on the right.
void listGlyph(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 0.1));
    for (qreal y : {0.26, 0.5, 0.74})
        p.drawLine(QPointF(0.14, y), QPointF(0.64, y));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (qreal y : {0.26, 0.5, 0.74})
        p.drawEllipse(QPointF(0.82, y), 0.075, 0.075);
}

void crossGlyph(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 0.14));
    p.drawLine(QPointF(0.27, 0.27), QPointF(0.73, 0.73));
    p.drawLine(QPointF(0.73, 0.27), QPointF(0.27, 0.73));
}

void powerGlyph(QPainter &p, const QColor &c)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(roundPen(c, 0.12));
    // A negative span runs clockwise: from 60 degrees over 300 degrees to 120. That leaves 60
    // degrees open at the top, where the upright stroke stands.
    p.drawArc(QRectF(0.16, 0.2, 0.68, 0.68), 60 * 16, -300 * 16);
    p.drawLine(QPointF(0.5, 0.1), QPointF(0.5, 0.5));
}

void pageGlyph(QPainter &p, const QColor &c)
{
    QPainterPath page;
    page.moveTo(0.2, 0.08);
    page.lineTo(0.6, 0.08);
    page.lineTo(0.8, 0.28);
    page.lineTo(0.8, 0.92);
    page.lineTo(0.2, 0.92);
    page.closeSubpath();
    p.setPen(roundPen(c, 0.07));
    p.setBrush(withAlpha(c, 30));
    p.drawPath(page);
    // With the slanted edge of the outline these two strokes make the triangle of the folded
    // corner.
    p.drawLine(QPointF(0.6, 0.08), QPointF(0.6, 0.28));
    p.drawLine(QPointF(0.6, 0.28), QPointF(0.8, 0.28));
}

void newQuestionGlyph(QPainter &p, const QColor &c)
{
    // pageGlyph leaves its thinner pen in place, so the pen for the plus sign is set after it.
    pageGlyph(p, c);
    p.setPen(roundPen(c, 0.1));
    p.drawLine(QPointF(0.5, 0.42), QPointF(0.5, 0.78));
    p.drawLine(QPointF(0.32, 0.6), QPointF(0.68, 0.6));
}

void trashGlyph(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 0.08));
    p.setBrush(withAlpha(c, 30));
    // Open at the top: the path is not closed, and the lid is drawn as a stroke of its own
    // slightly above it.
    QPainterPath body;
    body.moveTo(0.24, 0.3);
    body.lineTo(0.3, 0.9);
    body.lineTo(0.7, 0.9);
    body.lineTo(0.76, 0.3);
    p.drawPath(body);
    p.drawLine(QPointF(0.14, 0.26), QPointF(0.86, 0.26));
    p.drawLine(QPointF(0.4, 0.12), QPointF(0.6, 0.12));
    p.setPen(roundPen(c, 0.06));
    for (qreal x : {0.4, 0.5, 0.6})
        p.drawLine(QPointF(x, 0.42), QPointF(x, 0.78));
}

void pencilGlyph(QPainter &p, const QColor &c)
{
    // The pencil is described lying flat with its tip to the left. A turn of -45 degrees is
    // anticlockwise, which brings the tip to the lower left. The rotation is left on the painter
    // for drawGlyph to undo.
    p.translate(0.5, 0.5);
    p.rotate(-45);
    p.translate(-0.5, -0.5);
    QPainterPath body;
    body.moveTo(0.04, 0.5);
    body.lineTo(0.24, 0.38);
    body.lineTo(0.86, 0.38);
    body.lineTo(0.86, 0.62);
    body.lineTo(0.24, 0.62);
    body.closeSubpath();
    p.setPen(QPen(c, 0.07, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(withAlpha(c, 50));
    p.drawPath(body);
    p.drawLine(QPointF(0.24, 0.38), QPointF(0.24, 0.62));
    p.drawLine(QPointF(0.74, 0.38), QPointF(0.74, 0.62));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The filled lead, from 0.03 to 0.13 along the pencil, covering the tip of the outline.
    p.drawPath(diamondPath(QPointF(0.08, 0.5), 0.05, 0.03));
}

QPainterPath folderPath(qreal top = 0.22)
{
    QPainterPath f;
    f.moveTo(0.08, top);
    f.lineTo(0.38, top);
    f.lineTo(0.46, top + 0.1);
    f.lineTo(0.92, top + 0.1);
    f.lineTo(0.92, 0.84);
    f.lineTo(0.08, 0.84);
    f.closeSubpath();
    return f;
}

void folderGlyph(QPainter &p, const QColor &c)
{
    p.setPen(roundPen(c, 0.07));
    p.setBrush(withAlpha(c, 40));
    p.drawPath(folderPath());
}

void moveToBranchGlyph(QPainter &p, const QColor &c)
{
    folderGlyph(p, c);
    // Sets up a smaller unit square inside the first, from 0.22 to 0.78 across and from 0.38 to
    // 0.84 down, which is the front of the folder. The arrow glyph can then be used unchanged.
    p.save();
    p.translate(0.22, 0.38);
    p.scale(0.56, 0.46);
    arrowGlyph(0)(p, c);
    p.restore();
}

void insertBranchGlyph(QPainter &p, const QColor &c)
{
    folderGlyph(p, c);
    p.setPen(roundPen(c, 0.09));
    p.drawLine(QPointF(0.5, 0.44), QPointF(0.5, 0.74));
    p.drawLine(QPointF(0.35, 0.59), QPointF(0.65, 0.59));
}

// ---- Medallion, ribbon and the button families ----

// The program's emblem: a star within gold rings around an open book.
void drawMedallion(QPainter &p, const QPointF &c, qreal r, bool bright)
{
    // Painted from the outside in, each layer covering the middle of the one before: ring at r,
    // disc at 0.88, thin line at 0.82, star at 0.74, cream centre at 0.44. Another order would
    // hide the inner parts.
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient ring(c.x(), c.y() - r, c.x(), c.y() + r);
    ring.setColorAt(0, bright ? QColor(250, 228, 160) : kGoldLight);
    ring.setColorAt(0.5, bright ? QColor(222, 184, 96) : kGold);
    ring.setColorAt(1, bright ? QColor(190, 148, 64) : QColor(140, 106, 44));
    p.setBrush(ring);
    p.drawEllipse(c, r, r);

    QRadialGradient disc(c.x(), c.y() - r * 0.3, r * 1.1);
    disc.setColorAt(0, bright ? QColor(84, 136, 196) : QColor(58, 100, 150));
    disc.setColorAt(1, bright ? QColor(30, 66, 112) : kNavyDeep);
    p.setBrush(disc);
    p.drawEllipse(c, r * 0.88, r * 0.88);

    p.setBrush(Qt::NoBrush);
    // Pen widths follow the radius but stop at 0.8, so the lines do not vanish on a small emblem.
    // The 58 pixel button has a radius of 25.85, where r * 0.02 would be 0.52; at radius 56 the
    // line is 1.12 wide.
    p.setPen(QPen(withAlpha(kGoldLight, bright ? 230 : 170), qMax(0.8, r * 0.02)));
    p.drawEllipse(c, r * 0.82, r * 0.82);

    QLinearGradient star(c.x(), c.y() - r, c.x(), c.y() + r);
    star.setColorAt(0, bright ? QColor(252, 232, 170) : kGoldLight);
    star.setColorAt(1, bright ? QColor(214, 172, 84) : kGold);
    p.setPen(QPen(QColor(110, 82, 30, 160), qMax(0.8, r * 0.015)));
    p.setBrush(star);
    p.drawPath(starPath(c, r * 0.74));
    p.setBrush(bright ? QColor(255, 252, 242) : kCream);
    p.setPen(QPen(kGold, qMax(0.8, r * 0.03)));
    p.drawEllipse(c, r * 0.44, r * 0.44);
    // The book's box has a diagonal of 0.62 * 1.414 = 0.877 r, just within the 0.88 r across the
    // cream centre, so the glyph does not touch the gold edge.
    const qreal b = r * 0.62;
    drawGlyph(p, QRectF(c.x() - b / 2, c.y() - b / 2, b, b), openBookGlyph, bright ? kNavyLight : kNavy);
    p.restore();
}

// A gold ribbon whose ends fold behind it, carrying a caption.
void drawRibbon(QPainter &p, const QRectF &r, const QString &text, bool bright)
{
    p.save();
    const qreal tail = r.height() * 0.7;
    const qreal drop = r.height() * 0.28;
    const QColor dark = bright ? QColor(170, 128, 50) : QColor(128, 96, 38);
    // Draws the left end and then the right; side turns the notch towards the middle in both. At a
    // height of 34 the tail is 23.8, so an end sticks out 11.9 beyond r, which the picture must
    // have room for. Its inner edge lies 14.3 inside r and is hidden, because the band is painted
    // afterwards.
    for (int side : {-1, 1}) {
        const qreal edge = side < 0 ? r.left() + tail * 0.6 : r.right() - tail * 0.6;
        const qreal outer = side < 0 ? r.left() - tail * 0.5 : r.right() + tail * 0.5;
        QPainterPath end;
        end.moveTo(edge, r.top() + drop);
        end.lineTo(outer, r.top() + drop);
        end.lineTo(outer + side * -tail * 0.35, r.center().y() + drop);
        end.lineTo(outer, r.bottom() + drop);
        end.lineTo(edge, r.bottom() + drop);
        end.closeSubpath();
        p.setPen(QPen(QColor(100, 74, 28), 1));
        p.setBrush(dark);
        p.drawPath(end);
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, bright ? QColor(255, 238, 186) : kGoldLight);
    g.setColorAt(0.55, bright ? QColor(230, 192, 108) : QColor(206, 170, 92));
    g.setColorAt(1, bright ? QColor(204, 160, 72) : QColor(160, 124, 52));
    p.setPen(QPen(QColor(100, 74, 28), 1));
    p.setBrush(g);
    QPainterPath band;
    band.moveTo(r.topLeft());
    // Both long edges bulge upwards by half of what the control point says: at a height of 34 that
    // is about 3 pixels. The lower edge curves the same way, so the band keeps its thickness.
    band.quadTo(QPointF(r.center().x(), r.top() - r.height() * 0.18), r.topRight());
    band.lineTo(r.bottomRight());
    band.quadTo(QPointF(r.center().x(), r.bottom() - r.height() * 0.18), r.bottomLeft());
    band.closeSubpath();
    p.drawPath(band);
    drawText(p, r.adjusted(r.height() * 0.5, r.height() * 0.08, -r.height() * 0.5, -r.height() * 0.12), text,
             kTitleFont, r.height() * 0.62, bright ? kNavyDeep : kNavy, true);
    p.restore();
}

// The largest square that fits with the inset, in the middle of the size: 60 x 40 with an inset of
// 2 gives a square of 36 at 12, 2. An inset of more than half the shorter side would make it
// negative.
QRectF centredSquare(const QSize &size, qreal inset)
{
    const qreal d = qMin(size.width(), size.height()) - 2 * inset;
    return QRectF((size.width() - d) / 2.0, (size.height() - d) / 2.0, d, d);
}

// The round header buttons: a navy disc in a gold ring carrying a light glyph.
CanvasPtr roundButton(const QSize &size, bool hover, const Glyph &glyph, qreal glyphScale = 0.5)
{
    auto img = canvas(size);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const QRectF disc = centredSquare(size, 1.5);
    const qreal d = disc.width();
    const QPointF c = disc.center();
    p.setPen(Qt::NoPen);
    // The glow is painted first and the ring covers all but its rim, between 0.47 d and 0.52 d. A
    // 55 pixel button has d = 52, so the glow reaches 27.04 from the centre and stays within the
    // half width of 27.5.
    if (hover) {
        QRadialGradient glow(c, d * 0.52);
        glow.setColorAt(0.85, withAlpha(kGoldLight, 200));
        glow.setColorAt(1, withAlpha(kGoldLight, 0));
        p.setBrush(glow);
        p.drawEllipse(c, d * 0.52, d * 0.52);
    }
    QLinearGradient ring(disc.topLeft(), disc.bottomLeft());
    ring.setColorAt(0, hover ? QColor(255, 236, 176) : kGoldLight);
    ring.setColorAt(1, hover ? QColor(206, 164, 80) : QColor(150, 114, 48));
    p.setBrush(ring);
    p.drawEllipse(c, d * 0.47, d * 0.47);
    QRadialGradient fill(c.x(), c.y() - d * 0.2, d * 0.6);
    fill.setColorAt(0, hover ? QColor(104, 156, 214) : QColor(62, 104, 156));
    fill.setColorAt(1, hover ? QColor(40, 86, 140) : kNavyDeep);
    p.setBrush(fill);
    p.drawEllipse(c, d * 0.41, d * 0.41);
    // The gloss fades to nothing at the centre of the disc, so the ellipse shows no lower edge.
    QLinearGradient gloss(c.x(), c.y() - d * 0.41, c.x(), c.y());
    gloss.setColorAt(0, QColor(255, 255, 255, hover ? 90 : 60));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(c.x() - d * 0.32, c.y() - d * 0.39, d * 0.64, d * 0.4));
    const qreal g = d * glyphScale;
    drawGlyph(p, QRectF(c.x() - g / 2, c.y() - g / 2, g, g), glyph,
              hover ? QColor(255, 255, 255) : QColor(240, 230, 206));
    return img;
}

CanvasPtr emblemButton(const QSize &size, bool hover)
{
    auto img = canvas(size);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const QRectF box = centredSquare(size, 1.5);
    // Same proportions as the glow in roundButton: the medallion below has a radius of 0.47 of the
    // box and leaves only the rim visible.
    if (hover) {
        QRadialGradient glow(box.center(), box.width() * 0.52);
        glow.setColorAt(0.85, withAlpha(kGoldLight, 220));
        glow.setColorAt(1, withAlpha(kGoldLight, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(box.center(), box.width() * 0.52, box.width() * 0.52);
    }
    drawMedallion(p, box.center(), box.width() * 0.47, hover);
    return img;
}

// Rounded caption buttons: navy with a gold edge, or gold for the entry window's way in.
CanvasPtr pillButton(const QSize &size, bool hover, const QString &text, const Glyph &glyph = Glyph(), bool golden = false)
{
    auto img = canvas(size);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    // Half of the 1.2 wide pen falls outside the rectangle; the inset of 0.75 keeps that 0.6
    // inside the picture, so the edge is not cut.
    const QRectF r = QRectF(img->rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // Corners are capped at 9, so a pill less than 18 high has fully round ends and a taller one
    // has straight sides. At a height of 31 the half would be 14.75, and 9 is used.
    const qreal radius = qMin(r.height() * 0.5, 9.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    QColor textColor;
    if (golden) {
        g.setColorAt(0, hover ? QColor(255, 242, 200) : QColor(240, 218, 156));
        g.setColorAt(0.5, hover ? QColor(240, 206, 124) : QColor(212, 176, 98));
        g.setColorAt(1, hover ? QColor(214, 170, 84) : QColor(170, 132, 58));
        p.setPen(QPen(hover ? QColor(255, 248, 224) : QColor(118, 88, 32), 1.2));
        textColor = kNavyDeep;
    } else {
        g.setColorAt(0, hover ? QColor(110, 160, 216) : QColor(70, 112, 162));
        g.setColorAt(0.5, hover ? QColor(70, 118, 176) : QColor(40, 76, 122));
        g.setColorAt(1, hover ? QColor(46, 92, 150) : kNavyDeep);
        p.setPen(QPen(hover ? kGoldLight : kGold, 1.2));
        textColor = hover ? QColor(255, 244, 210) : QColor(242, 236, 222);
    }
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, hover ? 70 : 45));
    p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 1.5, r.width() - 4, r.height() * 0.42), radius * 0.8,
                      radius * 0.6);
    QRectF textArea = r.adjusted(radius * 0.6, 1, -radius * 0.6, -1);
    // An empty std::function tests false, which is how a caller says that the button has no
    // picture.
    if (glyph) {
        // Limited by the height and by a quarter of the width, so the caption keeps most of the
        // room. On the 70 x 31 button that is the smaller of 16.2 and 17.1. The text area then
        // ends 2 pixels before the glyph, and drawText fits the caption into what is left.
        const qreal gs = qMin(r.height() * 0.55, r.width() * 0.25);
        const qreal gy = r.center().y() - gs / 2;
        // The glyph leads, on the right, as a right-to-left reader expects.
        const QRectF gbox(textArea.right() - gs, gy, gs, gs);
        drawGlyph(p, gbox, glyph, textColor);
        textArea.setRight(gbox.left() - 2);
    }
    if (!text.isEmpty())
        drawText(p, textArea, text, kTextFont, r.height() * 0.62, textColor, true, Qt::AlignCenter,
                 golden ? QColor(255, 255, 255, 90) : QColor(0, 0, 0, 90));
    return img;
}

// The small square tool buttons of the view page and the administrator's panels.
CanvasPtr flatButton(const QSize &size, bool hover, const Glyph &glyph)
{
    auto img = canvas(size);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const QRectF r = QRectF(img->rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, hover ? QColor(255, 255, 255) : QColor(242, 245, 250));
    g.setColorAt(1, hover ? QColor(255, 246, 222) : QColor(204, 215, 231));
    p.setBrush(g);
    p.setPen(QPen(hover ? kGold : QColor(140, 160, 188), 1));
    p.drawRoundedRect(r, 4, 4);
    // The glyph takes 0.68 of the shorter side: on a 23 x 22 button, 20.5 * 0.68 = 13.9 pixels.
    const qreal s = qMin(r.width(), r.height()) * 0.68;
    drawGlyph(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), glyph,
              hover ? QColor(34, 112, 200) : kNavy);
    return img;
}

CanvasPtr closeButton(const QSize &size, bool hover)
{
    auto img = canvas(size);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const QRectF box = centredSquare(size, 0.75);
    const QPointF c = box.center();
    const qreal r = box.width() / 2;
    QRadialGradient g(c.x(), c.y() - r * 0.4, r * 1.3);
    g.setColorAt(0, hover ? QColor(236, 110, 96) : QColor(80, 118, 166));
    g.setColorAt(1, hover ? QColor(170, 40, 32) : kNavyDeep);
    p.setPen(QPen(hover ? QColor(255, 230, 200) : kGoldLight, 1.2));
    p.setBrush(g);
    // The radius gives up half of the 1.2 wide pen, so the outline ends exactly at the box.
    p.drawEllipse(c, r - 0.6, r - 0.6);
    const qreal s = r * 1.2;
    drawGlyph(p, QRectF(c.x() - s / 2, c.y() - s / 2, s, s), crossGlyph, Qt::white);
    return img;
}

// ---- Stored pictures ----

// A silhouette of domes and minarets along the bottom of the entry picture.
QPainterPath skylinePath(qreal width, qreal base)
{
    QPainterPath sky;
    sky.moveTo(0, base);
    // top is the height of the tip and h the distance down to the foot. The control points beside
    // the tip lie close to cx, which draws the curves together into a point.
    auto dome = [&](qreal cx, qreal w, qreal h, qreal top) {
        QPainterPath d;
        d.moveTo(cx - w / 2, top + h);
        d.cubicTo(cx - w / 2, top + h * 0.25, cx - w * 0.05, top + h * 0.15, cx, top);
        d.cubicTo(cx + w * 0.05, top + h * 0.15, cx + w / 2, top + h * 0.25, cx + w / 2, top + h);
        d.closeSubpath();
        return d;
    };
    // Everything is measured in widths of the shaft. With w = 14 the cap is 22.4 high, the balcony
    // sits 44.8 below the tip and is 22.4 wide, and the shaft runs from under the cap down to
    // base.
    auto minaret = [&](qreal cx, qreal w, qreal top) {
        QPainterPath m = rectPath(QRectF(cx - w / 2, top + w * 1.6, w, base - top - w * 1.6))
                             .united(rectPath(QRectF(cx - w * 0.8, top + w * 3.2, w * 1.6, w * 0.5)));
        QPainterPath cap;
        cap.moveTo(cx - w / 2, top + w * 1.6);
        cap.lineTo(cx, top);
        cap.lineTo(cx + w / 2, top + w * 1.6);
        cap.closeSubpath();
        return m.united(cap);
    };
    // The pieces are placed to overlap, so that uniting them leaves no gaps. The large dome ends
    // at base - 60 inside the block that begins at base - 70, and the small ones end at base - 50
    // inside the block from base - 56.
    QPainterPath all = rectPath(QRectF(0, base - 30, width, 30));
    all = all.united(dome(width / 2, 150, 110, base - 170));
    all = all.united(rectPath(QRectF(width / 2 - 95, base - 70, 190, 70)));
    all = all.united(dome(width / 2 - 120, 70, 56, base - 106));
    all = all.united(dome(width / 2 + 120, 70, 56, base - 106));
    all = all.united(rectPath(QRectF(width / 2 - 160, base - 56, 320, 56)));
    all = all.united(minaret(width / 2 - 190, 14, base - 230));
    all = all.united(minaret(width / 2 + 190, 14, base - 230));
    return all;
}

CanvasPtr loginPicture()
{
    const QSize size = kLoginPictureSize;
    auto img = opaque(size, kLoginColor);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const QRectF frame(12, 12, 576, 496);
    QPainterPath clip;
    clip.addRoundedRect(frame, 18, 18);
    QLinearGradient g(frame.topLeft(), frame.bottomLeft());
    g.setColorAt(0, QColor(18, 38, 66));
    g.setColorAt(0.55, QColor(32, 64, 104));
    g.setColorAt(1, QColor(44, 86, 132));
    p.fillPath(clip, g);
    p.save();
    // From here until it is reset, clippedFill and drawPattern cut at the rounded frame. Drawing
    // that calls the painter directly is not cut.
    g_clip = clip;
    QRadialGradient light(300, 150, 320);
    light.setColorAt(0, QColor(120, 170, 220, 70));
    light.setColorAt(1, QColor(120, 170, 220, 0));
    clippedFill(p, rectPathOf(frame), light);
    drawPattern(p, frame, 48, QColor(255, 255, 255, 14));
    clippedFill(p, skylinePath(600, frame.bottom()), QColor(10, 24, 44, 70));
    // The clip is a global, so it has to be emptied before the function returns. Otherwise the
    // next picture's patterns and fills would be cut to this frame; p.restore() does not touch it.
    g_clip = QPainterPath();
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 2));
    p.drawRoundedRect(frame.adjusted(8, 8, -8, -8), 12, 12);
    p.setPen(QPen(withAlpha(kGoldLight, 110), 1));
    p.drawRoundedRect(frame.adjusted(13, 13, -13, -13), 9, 9);
    for (const QPointF &corner : {QPointF(30, 30), QPointF(570, 30), QPointF(30, 490), QPointF(570, 490)}) {
        // The pen is switched off because the line drawn just before would otherwise outline the
        // stars.
        p.setPen(Qt::NoPen);
        p.setBrush(kGold);
        p.drawPath(starPath(corner, 7));
    }

    drawMedallion(p, QPointF(300, 88), 56, false);
    drawText(p, QRectF(60, 150, 480, 46), kShortName, kTitleFont, 40, kGoldLight, true, Qt::AlignCenter,
             QColor(0, 0, 0, 120));
    drawText(p, QRectF(80, 197, 440, 24), kProgramName, kTextFont, 21, QColor(236, 232, 220), true, Qt::AlignCenter,
             QColor(0, 0, 0, 110));
    // The sign-in panel covers this band while it is shown.
    drawOrnamentRule(p, 150, 450, 244, kGold);
    drawText(p, QRectF(110, 258, 380, 40), QStringLiteral("پاسخ روشن به پرسش‌های دینی"),
             kTextFont, 24, QColor(226, 222, 208), true, Qt::AlignCenter, QColor(0, 0, 0, 100));
    drawText(p, QRectF(130, 298, 340, 26),
             QStringLiteral("به زبان فارسی، دسته‌بندی‌شده بر پایهٔ موضوع"),
             kTextFont, 17, QColor(200, 208, 220), false);
    drawOrnamentRule(p, 150, 450, 336, kGold);

    // The place of the way-in button at 254, 459 (62 x 23).
    drawText(p, QRectF(180, 424, 240, 24), QStringLiteral("برای ورود کلیک کنید"), kTextFont, 16,
             QColor(226, 222, 208, 220), false);
    // Leaves 10 pixels at the sides and 7 above and below the button: 254 - 10 = 244 and 62 + 20 =
    // 82 across, 459 - 7 = 452 and 23 + 14 = 37 down.
    const QRectF plate(244, 452, 82, 37);
    p.setPen(QPen(withAlpha(kGoldLight, 160), 1));
    p.setBrush(QColor(8, 20, 38, 120));
    p.drawRoundedRect(plate, 10, 10);
    // Position and size are worked out here from this run's caption and written into the SVG as
    // fixed numbers. A longer caption put in later is not shrunk to fit.
    drawText(p, QRectF(40, 468, 120, 16), versionCaption(), kTextFont, 13, QColor(190, 200, 214, 200), false,
             Qt::AlignLeft);
    return img;
}

// A shallow socket behind a round button, so each sits in a place of its own.
void drawSocket(QPainter &p, const QRectF &button)
{
    // The ring runs 3 pixels outside the button, measured on the shorter side: for 60 x 58 the
    // radius is 29 + 3 = 32. The shadow goes 3 further and fades out there.
    const qreal r = qMin(button.width(), button.height()) / 2 + 3;
    const QPointF c = button.center();
    p.save();
    p.setPen(Qt::NoPen);
    QRadialGradient g(c, r + 3);
    g.setColorAt(0.75, QColor(0, 0, 0, 90));
    g.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(g);
    p.drawEllipse(c, r + 3, r + 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(kGoldLight, 150), 1));
    p.drawEllipse(c, r, r);
    p.restore();
}

void drawFramedArea(QPainter &p, const QRectF &r, qreal radius)
{
    // The shadow comes first so that the panel covers its middle. Pen and brush are left as the
    // panel used them, so callers set their own before drawing on.
    drawSoftShadow(p, r, radius, 4, 40);
    p.setPen(QPen(QColor(196, 184, 150), 1));
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(246, 243, 235));
    g.setColorAt(1, QColor(236, 231, 218));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
}

void drawWell(QPainter &p, const QRectF &r, const QColor &fill)
{
    // The faint dark line just below the top edge makes the field look sunk into the panel. As in
    // drawFramedArea, the pen and brush are not put back.
    p.setPen(QPen(QColor(170, 164, 148), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(QColor(0, 0, 0, 28), 1));
    p.drawLine(QPointF(r.left() + 2, r.top() + 1.5), QPointF(r.right() - 2, r.top() + 1.5));
}

CanvasPtr mainPicture()
{
    auto img = opaque(kMainPictureSize, kMainColor);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const QRectF card(58, 12, 834, 720);
    // Drawn before the card, which then covers all of it but the edge.
    drawSoftShadow(p, card, 18, 8, 70);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 18, 18);
    QLinearGradient body(card.topLeft(), card.bottomLeft());
    body.setColorAt(0, QColor(252, 250, 245));
    body.setColorAt(1, QColor(240, 236, 226));
    p.fillPath(cardPath, body);

    p.save();
    // The bands below are plain rectangles as wide as the card; this clip gives them its rounded
    // corners. It stays set until the footer is done.
    g_clip = cardPath;
    // The lattice starts at 150, where the header ends (12 + 138), and runs to 690, just under the
    // footer's top edge at 688, which is painted over it.
    drawPattern(p, QRectF(card.left(), 150, card.width(), 540), 64, QColor(180, 160, 110, 22));
    // Header band.
    const QRectF header(card.left(), card.top(), card.width(), 138);
    QLinearGradient hg(header.topLeft(), header.bottomLeft());
    hg.setColorAt(0, kNavyDeep);
    hg.setColorAt(1, QColor(44, 84, 130));
    clippedFill(p, rectPathOf(header), hg);
    drawPattern(p, header, 46, QColor(255, 255, 255, 16));
    QRadialGradient sheen(475, 40, 300);
    sheen.setColorAt(0, QColor(150, 190, 235, 60));
    sheen.setColorAt(1, QColor(150, 190, 235, 0));
    clippedFill(p, rectPathOf(header), sheen);
    // A rule of 3 from 150 to 153, then a gap of 1 and a fainter line of 1 from 154 to 155.
    clippedFill(p, rectPathOf(QRectF(card.left(), header.bottom(), card.width(), 3)), kGold);
    clippedFill(p, rectPathOf(QRectF(card.left(), header.bottom() + 4, card.width(), 1)), withAlpha(kGold, 120));
    // Footer band with the exit and minimise buttons at 112..252, 691..722.
    const QRectF footer(card.left(), 688, card.width(), card.bottom() - 688);
    QLinearGradient fg(footer.topLeft(), footer.bottomLeft());
    fg.setColorAt(0, QColor(230, 222, 200));
    fg.setColorAt(1, QColor(214, 204, 176));
    clippedFill(p, rectPathOf(footer), fg);
    clippedFill(p, rectPathOf(QRectF(card.left(), footer.top(), card.width(), 1.5)), kGold);
    // Emptied before the texts and panels, and so that the next picture starts without a clip.
    g_clip = QPainterPath();
    p.restore();
    // The outline is drawn after the bands, which would otherwise cover the inner half of the
    // line.
    p.setPen(QPen(QColor(176, 160, 120), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cardPath);

    drawText(p, QRectF(268, 20, 392, 56), kProgramName, kTitleFont, 34, kGoldLight, true, Qt::AlignCenter,
             QColor(0, 0, 0, 140));
    drawOrnamentRule(p, 590, 714, 108, withAlpha(kGoldLight, 200));
    drawText(p, QRectF(592, 82, 120, 20), QStringLiteral("پرسش‌های دینی"), kTextFont, 15,
             QColor(220, 226, 236), true);
    drawText(p, QRectF(592, 114, 120, 20), QStringLiteral("به زبان فارسی"), kTextFont, 15, QColor(220, 226, 236), true);

    // Places for the round buttons of the header and the title search.
    drawSocket(p, QRectF(169, 83, 60, 58));
    drawSocket(p, QRectF(229, 102, 55, 55));
    drawSocket(p, QRectF(287, 114, 50, 50));
    drawSocket(p, QRectF(101, 53, 65, 71));
    drawSocket(p, QRectF(726, 53, 75, 71));

    // The logo at 354, 86 (220 x 164) hangs from the header on a plate of its own.
    const QPointF logoCentre(464, 152);
    p.setPen(Qt::NoPen);
    QRadialGradient halo(logoCentre, 84);
    halo.setColorAt(0.8, QColor(0, 0, 0, 60));
    halo.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(halo);
    p.drawEllipse(logoCentre, 84, 84);
    p.setBrush(kCream);
    p.setPen(QPen(kGold, 2.5));
    p.drawEllipse(logoCentre, 76, 76);
    p.setPen(QPen(withAlpha(kGold, 120), 1));
    p.drawEllipse(logoCentre, 71, 71);

    // Subject column: the title search (645, 175), its hit buttons, the tree (645, 224, 201 x 413)
    // and the branch tools (637, 643).
    drawFramedArea(p, QRectF(633, 158, 226, 524), 12);
    drawWell(p, QRectF(643, 173, 160, 24), QColor(244, 244, 244));
    drawSocket(p, QRectF(805, 166, 38, 38));
    // Stands 3 pixels outside the tree on every side: 645 - 3 and 224 - 3, with 201 + 6 and 413 +
    // 6.
    drawWell(p, QRectF(642, 221, 207, 419), Qt::white);

    // Page column: the information button (120, 206), the page title near 336, 260, the pages
    // (120, 279, 501 x 369) and the question tools (121, 654).
    p.setPen(QPen(withAlpha(kGold, 140), 1));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawRoundedRect(QRectF(114, 201, 167, 39), 10, 10);
    drawFramedArea(p, QRectF(108, 248, 526, 434), 12);
    // Ends at 279, one pixel over the top of the page well at 278. The well is drawn later and
    // covers that pixel, so no gap shows. The two stars sit 12 in from the ends, at 116 + 12 and
    // 626 - 12.
    const QRectF titleStrip(116, 254, 510, 25);
    QLinearGradient tg(titleStrip.topLeft(), titleStrip.bottomLeft());
    tg.setColorAt(0, QColor(52, 94, 142));
    tg.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(tg);
    p.drawRoundedRect(titleStrip, 6, 6);
    p.setBrush(kGoldLight);
    p.drawPath(starPath(QPointF(128, titleStrip.center().y()), 6));
    p.drawPath(starPath(QPointF(614, titleStrip.center().y()), 6));
    // One pixel outside the pages on every side: 120 - 1 and 279 - 1, with 501 + 2 and 369 + 2.
    drawWell(p, QRectF(119, 278, 503, 371), QColor(250, 250, 248));

    drawText(p, QRectF(640, 696, 226, 26), kProgramName, kTextFont, 17, kInk, true, Qt::AlignRight);
    drawText(p, QRectF(280, 696, 120, 26), versionCaption(), kTextFont, 14, QColor(90, 90, 90), false,
             Qt::AlignLeft);
    return img;
}

CanvasPtr nullPagePicture()
{
    const QSize size(495, 340);
    auto img = opaque(size, kCream);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(252, 250, 245));
    g.setColorAt(1, QColor(236, 232, 220));
    p.fillRect(img->rect(), g);
    drawPattern(p, QRectF(img->rect()), 56, QColor(180, 160, 110, 26));
    // Painted over the lattice in the colour of the ground: opaque in the middle and clear at 230
    // pixels out. The pattern fades away behind the words and stays visible towards the corners.
    QRadialGradient clear(247, 170, 230);
    clear.setColorAt(0, QColor(252, 250, 245, 255));
    clear.setColorAt(0.6, QColor(252, 250, 245, 210));
    clear.setColorAt(1, QColor(252, 250, 245, 0));
    p.fillRect(img->rect(), clear);
    p.setPen(QPen(withAlpha(kGold, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(10.5, 10.5, 474, 319), 10, 10);

    p.setPen(Qt::NoPen);
    // A flat, faint ellipse under the book, drawn before it, as its shadow.
    p.setBrush(QColor(0, 0, 0, 18));
    p.drawEllipse(QPointF(247, 156), 70, 9);
    drawGlyph(p, QRectF(182, 50, 130, 120), openBookGlyph, kNavyLight);
    drawText(p, QRectF(40, 176, 415, 44), QStringLiteral("این موضوع پرسشی ندارد"), kTitleFont, 28, kNavy);
    drawOrnamentRule(p, 160, 335, 232, kGold);
    drawText(p, QRectF(40, 244, 415, 28), QStringLiteral("موضوع دیگری را از فهرست موضوعات برگزینید"), kTextFont, 18,
             QColor(96, 100, 110), false);
    return img;
}

// The about window is cut to the pixels that differ from the bottom-left one and the picture is
// stored as JPEG, whose chroma is shared by 16 x 16 blocks. The plain white ground therefore
// meets only grey (chroma-free) pixels for more than a block's width, so the stored bytes
// decode to an exactly plain ground and the outline stays clean.
CanvasPtr aboutPicture()
{
    const QSize size(870, 210);
    auto img = opaque(size, Qt::white);
    QPainter p(img->device());
    img->begin(p);
    smooth(p);

    // Nothing may reach the bottom-left corner, whose pixel decides what counts as ground. The
    // banner begins at x = 16 and ends at y = 178 of 210, and the circle around the close button
    // ends at y = 37. On the right the medal touches the picture's edge exactly: 770 + 100 = 870.
    const QRectF banner(16, 32, 832, 146);
    const QPointF medal(770, 105);
    const qreal medalR = 100;
    const QPointF knob(19.5, 19);  // around the close button at 8, 8 (23 x 22)
    QPainterPath bannerPath, medalPath, knobPath;
    bannerPath.addRoundedRect(banner, 30, 30);
    medalPath.addEllipse(medal, medalR, medalR);
    knobPath.addEllipse(knob, 18, 18);
    // One united outline, so the rim's gradient runs through banner, medal and close button
    // without seams between them.
    const QPainterPath outline = bannerPath.united(medalPath).united(knobPath);

    // Silver rim.
    QLinearGradient rim(0, 0, 0, size.height());
    rim.setColorAt(0, QColor(244, 244, 244));
    rim.setColorAt(0.5, QColor(222, 222, 222));
    rim.setColorAt(1, QColor(196, 196, 196));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawPath(outline);
    // Has to stay above the 16 pixels of a block. A narrower rim would let the blue inside share a
    // block with the white ground.
    const qreal rimWidth = 19;
    QPainterPath innerBanner;
    innerBanner.addRoundedRect(banner.adjusted(rimWidth, rimWidth, -rimWidth, -rimWidth), 14, 14);
    QPainterPath innerMedal;
    innerMedal.addEllipse(medal, medalR - rimWidth, medalR - rimWidth);
    // The place of the close button is left out of the inner shape, so it stays grey: it lies too
    // near the ground for colour.
    const QPainterPath inner = innerBanner.united(innerMedal);
    QLinearGradient fill(0, banner.top(), 0, banner.bottom());
    fill.setColorAt(0, QColor(22, 46, 80));
    fill.setColorAt(1, QColor(44, 86, 132));
    p.fillPath(inner, fill);
    p.save();
    // The inner shape, not the outline, is the clip, so neither pattern nor sheen tints the grey
    // rim.
    g_clip = inner;
    drawPattern(p, banner, 44, QColor(255, 255, 255, 18));
    QRadialGradient sheen(420, 60, 360);
    sheen.setColorAt(0, QColor(150, 190, 235, 55));
    sheen.setColorAt(1, QColor(150, 190, 235, 0));
    clippedFill(p, rectPathOf(banner), sheen);
    g_clip = QPainterPath();
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kGold, 2));
    p.drawPath(inner);
    // A grey seat for the close button.
    p.setPen(QPen(QColor(176, 176, 176), 1));
    p.setBrush(QColor(226, 226, 226));
    p.drawEllipse(knob, 14, 14);

    // The radius is 100 - 19 - 4 = 77, so 4 pixels of the blue fill show between the medallion and
    // the rim.
    drawMedallion(p, medal, medalR - rimWidth - 4, false);

    drawText(p, QRectF(150, 56, 500, 56), kProgramName, kTitleFont, 38, kGoldLight, true, Qt::AlignRight,
             QColor(0, 0, 0, 150));
    drawOrnamentRule(p, 330, 650, 118, kGold);
    drawText(p, QRectF(400, 126, 250, 30), versionCaption(), kTextFont, 22, QColor(236, 232, 220), true,
             Qt::AlignRight);
    drawText(p, QRectF(60, 130, 320, 26), QStringLiteral("مرکز پاسخگویی نمونه"), kTextFont, 18, QColor(200, 210, 226),
             false, Qt::AlignLeft);
    return img;
}

CanvasPtr logoPicture(bool hover)
{
    auto img = canvas(QSize(220, 164));
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    // mainPicture's plate for the logo is placed by this centre, so the two have to be changed
    // together.
    const QPointF c(110, 66);
    const qreal r = 60;
    if (hover) {
        // The gradient is at full strength up to 0.7 * 78 = 54.6, which lies under the medallion
        // of radius 60. What shows is the part that fades out beyond it.
        QRadialGradient glow(c, r * 1.3);
        glow.setColorAt(0.7, withAlpha(QColor(255, 232, 160), 230));
        glow.setColorAt(1, withAlpha(QColor(255, 232, 160), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, r * 1.3, r * 1.3);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(c + QPointF(0, 3), r + 1, r + 1);
    drawMedallion(p, c, r, hover);
    // Drawn last, because the ribbon begins at 114 and crosses the lower edge of the medallion,
    // which reaches down to 126.
    drawRibbon(p, QRectF(38, 114, 144, 34), kShortName, hover);
    return img;
}

// ---- Menu and tree icons ----

void drawMenuIcon(QPainter &p, MenuIcon which)
{
    p.setPen(Qt::NoPen);
    // The icons are drawn straight in the pixels of a 25 x 25 picture. Most outlines lie on half
    // coordinates, so that a pen 1 wide fills one row of pixels instead of half shading two.
    switch (which) {
    case MenuIcon::AboutCentre: {  // about the centre: information
        QRadialGradient g(10, 8, 16);
        g.setColorAt(0, QColor(96, 150, 214));
        g.setColorAt(1, QColor(30, 80, 150));
        p.setBrush(g);
        p.setPen(QPen(QColor(20, 60, 120), 1));
        p.drawEllipse(QPointF(12.5, 12.5), 10.5, 10.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12.5, 7.6), 1.9, 1.9);
        p.drawRoundedRect(QRectF(11, 10.8, 3, 8.4), 1, 1);
        break;
    }
    case MenuIcon::WebSites: {  // web sites: a globe
        QRadialGradient g(10, 9, 15);
        g.setColorAt(0, QColor(110, 190, 200));
        g.setColorAt(1, QColor(30, 110, 140));
        p.setBrush(g);
        p.setPen(QPen(QColor(20, 80, 100), 1));
        p.drawEllipse(QPointF(12.5, 12.5), 10.5, 10.5);
        drawGlyph(p, QRectF(1.5, 1.5, 22, 22), globeGlyph, QColor(240, 250, 250));
        break;
    }
    case MenuIcon::FieldsOfAnswering: {  // fields of answering: four tiles
        const QColor tiles[] = {QColor(60, 110, 180), QColor(70, 150, 100), QColor(210, 160, 60), QColor(190, 90, 90)};
        for (int i = 0; i < 4; ++i) {
            // i % 2 is the column and i / 2 the row. Tiles of 9.5 at steps of 10.5 leave a gap of
            // 1; the last one, i = 3, starts at 13, 13 and ends at 22.5.
            const QRectF t(2.5 + (i % 2) * 10.5, 2.5 + (i / 2) * 10.5, 9.5, 9.5);
            p.setPen(QPen(tiles[i].darker(140), 1));
            p.setBrush(tiles[i]);
            p.drawRoundedRect(t, 2, 2);
        }
        break;
    }
    case MenuIcon::Print: {  // print
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(Qt::white);
        // Painted from back to front: the sheet going in, then the body over its lower edge, then
        // the printed sheet over the body.
        p.drawRect(QRectF(7.5, 2.5, 10, 8));
        QLinearGradient g(0, 9, 0, 19);
        g.setColorAt(0, QColor(150, 156, 166));
        g.setColorAt(1, QColor(90, 96, 106));
        p.setPen(QPen(QColor(60, 64, 72), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(2.5, 9.5, 20, 9), 2, 2);
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.5, 15.5, 12, 7));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.drawLine(QPointF(8.5, 18), QPointF(16.5, 18));
        p.drawLine(QPointF(8.5, 20.2), QPointF(14.5, 20.2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 220, 120));
        p.drawEllipse(QPointF(19.5, 12.5), 1.2, 1.2);
        break;
    }
    case MenuIcon::Copy: {  // copy: two pages
        // The second page is drawn over the first, 6 to the right and 5 down, so the first shows
        // as an edge at the left and the top. Its four lines are 3 apart, the last one 12.5 below
        // the top of a page 15 high.
        for (int i = 0; i < 2; ++i) {
            const QRectF page = i == 0 ? QRectF(3.5, 2.5, 12, 15) : QRectF(9.5, 7.5, 12, 15);
            p.setPen(QPen(QColor(70, 90, 120), 1));
            p.setBrush(i == 0 ? QColor(214, 224, 238) : Qt::white);
            p.drawRect(page);
            p.setPen(QPen(QColor(120, 140, 170), 1));
            for (int line = 0; line < 4; ++line)
                p.drawLine(QPointF(page.left() + 2.5, page.top() + 3.5 + line * 3),
                           QPointF(page.right() - 2.5, page.top() + 3.5 + line * 3));
        }
        break;
    }
    case MenuIcon::Save: {  // save: a diskette
        QPainterPath disk;
        disk.moveTo(3.5, 3.5);
        disk.lineTo(18.5, 3.5);
        disk.lineTo(21.5, 6.5);
        disk.lineTo(21.5, 21.5);
        disk.lineTo(3.5, 21.5);
        disk.closeSubpath();
        QLinearGradient g(0, 3, 0, 22);
        g.setColorAt(0, QColor(70, 110, 170));
        g.setColorAt(1, QColor(30, 60, 110));
        p.setPen(QPen(QColor(20, 40, 80), 1));
        p.setBrush(g);
        p.drawPath(disk);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 224, 230));
        p.drawRect(QRectF(7, 4, 10, 6));
        p.setBrush(QColor(40, 70, 120));
        p.drawRect(QRectF(13, 5, 2.5, 4));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(6, 13, 13, 8), 1, 1);
        p.setPen(QPen(QColor(160, 170, 190), 1));
        p.drawLine(QPointF(8, 16), QPointF(17, 16));
        p.drawLine(QPointF(8, 18.5), QPointF(17, 18.5));
        break;
    }
    case MenuIcon::Pictures: {  // pictures: a framed landscape
        p.setPen(QPen(QColor(110, 90, 60), 1));
        p.setBrush(QColor(240, 232, 212));
        p.drawRect(QRectF(2.5, 4.5, 20, 16));
        QRectF view(4.5, 6.5, 16, 12);
        QLinearGradient sky(view.topLeft(), view.bottomLeft());
        sky.setColorAt(0, QColor(120, 180, 230));
        sky.setColorAt(1, QColor(200, 230, 250));
        p.setPen(Qt::NoPen);
        p.fillRect(view, sky);
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QPointF(16.5, 9.5), 1.8, 1.8);
        QPainterPath hills;
        hills.moveTo(4.5, 18.5);
        hills.lineTo(9.5, 11);
        hills.lineTo(13, 15);
        hills.lineTo(15.5, 12.5);
        hills.lineTo(20.5, 18.5);
        hills.closeSubpath();
        p.setBrush(QColor(70, 140, 80));
        p.drawPath(hills);
        break;
    }
    case MenuIcon::Colours: {  // colours: a palette
        QPainterPath pal;
        pal.addEllipse(QRectF(2, 4, 21, 17));
        QPainterPath hole;
        hole.addEllipse(QPointF(16.5, 15.5), 2.3, 2.3);
        // The thumb hole is cut out of the shape instead of being painted over, so whatever lies
        // behind the icon shows through.
        pal = pal.subtracted(hole);
        p.setPen(QPen(QColor(140, 100, 50), 1));
        p.setBrush(QColor(226, 190, 130));
        p.drawPath(pal);
        p.setPen(Qt::NoPen);
        const QColor dots[] = {QColor(210, 50, 50), QColor(240, 190, 40), QColor(60, 160, 80), QColor(50, 100, 200)};
        const QPointF at[] = {QPointF(7, 10), QPointF(11.5, 8), QPointF(16.5, 9), QPointF(7.5, 15.5)};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(at[i], 2, 2);
        }
        break;
    }
    case MenuIcon::Exit: {  // exit: an open door and the way out
        p.setPen(QPen(QColor(90, 70, 50), 1));
        p.setBrush(QColor(236, 228, 210));
        p.drawRect(QRectF(9.5, 2.5, 12, 20));
        QPainterPath door;
        door.moveTo(9.5, 2.5);
        door.lineTo(16.5, 5);
        door.lineTo(16.5, 23.5);
        door.lineTo(9.5, 22.5);
        door.closeSubpath();
        p.setBrush(QColor(160, 100, 50));
        p.drawPath(door);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 220, 120));
        p.drawEllipse(QPointF(14.8, 13.5), 1, 1);
        // The arrow points left, out of the doorway. It is drawn last so that it lies over the
        // edge of the door.
        drawGlyph(p, QRectF(0.5, 7.5, 11, 11), arrowGlyph(0), QColor(200, 50, 40));
        break;
    }
    case MenuIcon::Password: {  // password: a key
        p.setPen(QPen(QColor(130, 96, 30), 1));
        QLinearGradient g(0, 2, 0, 23);
        g.setColorAt(0, QColor(250, 220, 120));
        g.setColorAt(1, QColor(200, 150, 50));
        p.setBrush(g);
        QPainterPath ring;
        ring.addEllipse(QPointF(7.5, 12.5), 5.5, 5.5);
        QPainterPath hole;
        hole.addEllipse(QPointF(6.3, 12.5), 1.9, 1.9);
        // The ring, shaft and two bits are united first and the hole is taken out last, so no part
        // can cover it again. The shaft starts at 12, inside the ring's edge at 13, which joins
        // the two.
        const QPainterPath key = ring.united(rectPath(QRectF(12, 11, 11, 3.5)))
                                     .united(rectPath(QRectF(18, 14, 2.2, 4)))
                                     .united(rectPath(QRectF(21, 14, 2, 3)))
                                     .subtracted(hole);
        p.drawPath(key);
        break;
    }
    case MenuIcon::Page:
    // Shares the page icon, so a value without a case of its own still gives a picture.
    default: {  // a page
        drawGlyph(p, QRectF(1.5, 1.5, 22, 22), pageGlyph, QColor(70, 90, 120));
        break;
    }
    }
}


CanvasPtr menuIconOf(MenuIcon which)
{
    auto img = canvas(QSize(25, 25));
    QPainter p(img->device());
    // begin() is left out here. This canvas has no fill, so it would draw nothing.
    smooth(p);
    drawMenuIcon(p, which);
    return img;
}

CanvasPtr treeIconOf(TreeIcon which)
{
    auto img = canvas(QSize(16, 16));
    QPainter p(img->device());
    img->begin(p);
    smooth(p);
    const bool selected = which == TreeIcon::SelectedNode;
    QLinearGradient g(0, 3, 0, 14);
    g.setColorAt(0, selected ? QColor(255, 226, 130) : QColor(232, 204, 130));
    g.setColorAt(1, selected ? QColor(232, 168, 50) : QColor(196, 160, 84));
    const QColor edge = selected ? QColor(150, 96, 10) : QColor(138, 108, 50);
    // The plain folder is finished and returned inside this branch; everything after it draws the
    // selected node. Only the gradient and the edge colour are shared.
    if (!selected) {
        QPainterPath f;
        f.moveTo(1.5, 3.5);
        f.lineTo(6, 3.5);
        f.lineTo(7.5, 5);
        f.lineTo(14.5, 5);
        f.lineTo(14.5, 13.5);
        f.lineTo(1.5, 13.5);
        f.closeSubpath();
        p.setPen(QPen(edge, 1));
        p.setBrush(g);
        p.drawPath(f);
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
        return img;
    }
    // The selected node: an open folder with its sheet showing.
    QPainterPath back;
    back.moveTo(1.5, 2.5);
    back.lineTo(6, 2.5);
    back.lineTo(7.5, 4);
    back.lineTo(13.5, 4);
    back.lineTo(13.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(214, 150, 40));
    p.drawPath(back);
    p.setPen(QPen(QColor(120, 130, 150), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 5.5, 8, 6));
    QPainterPath front;
    // The front is wider at the top, 0.5 to 15.5, than at the foot, 1.5 to 13.5, which makes the
    // folder look open. It begins at 7.5 and the sheet at 5.5, so 2 pixels of the sheet stay
    // visible above it.
    front.moveTo(0.5, 7.5);
    front.lineTo(12.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    p.drawPath(front);
    return img;
}


// The arrows that step through a list of hits and through printed pages: a triangle pointing
// the way the button moves, with a bar at the end for the first and the last.
CanvasPtr hitStep(bool towardsRight, bool toEnd)
{
    auto img = canvas(QSize(17, 15));
    QPainter p(img->device());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 84, 140));
    // The two directions mirror each other in the 17 pixel width: 17 - 12.5 = 4.5 for the tip and
    // 17 - 5 = 12 for the base. The bar follows the same rule, 13 to 15 or 2 to 4, and leaves half
    // a pixel to the tip.
    const qreal tip = towardsRight ? 12.5 : 4.5;
    const qreal base = towardsRight ? 5.0 : 12.0;
    QPainterPath path;
    path.moveTo(base, 2);
    path.lineTo(tip, 7.5);
    path.lineTo(base, 13);
    path.closeSubpath();
    p.drawPath(path);
    if (toEnd)
        p.drawRect(QRectF(towardsRight ? 13.0 : 2.0, 2, 2, 11));
    return img;
}

CanvasPtr pageStep(bool towardsLeft, bool withBar)
{
    auto img = canvas(QSize(22, 22));
    QPainter p(img->device());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 78, 120));
    QPainterPath arrow;
    arrow.moveTo(15, 5);
    arrow.lineTo(15, 17);
    arrow.lineTo(7, 11);
    arrow.closeSubpath();
    // Stays the identity for the arrow to the left. For the other direction it maps x to 22 - x,
    // so the tip goes from 7 to 15 and the bar from 4..6.5 to 15.5..18. Arrow and bar pass through
    // the same transform and keep their distance.
    QTransform mirror;
    if (!towardsLeft)
        mirror = QTransform(-1, 0, 0, 1, 22, 0);
    p.drawPath(mirror.map(arrow));
    if (withBar)
        p.drawPath(mirror.map(rectPathOf(QRectF(4, 5, 2.5, 12))));
    return img;
}

}  // namespace
}  // namespace Artwork

using namespace Artwork;

namespace {
// The output folder from the command line, without a trailing slash added; write() puts one
// between it and the name. Set in main() before the first write.
QString g_root;
// Counts the files that could not be written. A picture that differs from its reference is only
// reported in numbers and does not change the exit status.
int g_failures = 0;

QImage render(const QByteArray &svg, const QSize &size)
{
    QSvgRenderer renderer(svg);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds whatever was in memory, so it is cleared before the renderer paints,
    // which leaves transparent parts untouched.
    img.fill(Qt::transparent);
    QPainter p(&img);
    renderer.render(&p, QRectF(QPointF(), QSizeF(size)));
    return img;
}

// Writes the SVG, and compares what the SVG renderer makes of it with the painting code's own
// picture of the same size.
void write(const QString &name, const CanvasPtr &drawn, const QImage &reference)
{
    QByteArray bytes = drawn->bytes;
    // Puts the caption before the closing tag, behind everything painted, so it is shown on top.
    // It is cleared at once, or the next picture without a version would get it too.
    if (!g_versionCaption.isEmpty()) {
        bytes.insert(bytes.lastIndexOf("</svg>"), g_versionCaption);
        g_versionCaption.clear();
    }
    const QString path = g_root + QLatin1Char('/') + name + QStringLiteral(".svg");
    // Names such as "buttons/enter" contain a folder, which has to exist before the file is
    // opened. If it cannot be made, the open below fails and is counted.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A file written only in part counts as a failure too, hence the comparison with the full
    // size.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    // A null reference means there is no picture to compare with, so only the size is printed.
    if (reference.isNull()) {
        std::printf("%-28s %6d bytes\n", qPrintable(name), int(bytes.size()));
        return;
    }
    QByteArray shown = bytes;
    // The file on disk keeps the {version} placeholder. It is filled in on a copy, because the
    // reference shows the caption as text and the comparison would otherwise count the difference.
    shown.replace("{version}", Version::persianCaption().toUtf8());
    // Rendered at the reference's size, so the loops below can use one pair of coordinates for
    // both. Both images are brought to the same format before their pixels are read.
    const QImage a = render(shown, reference.size()).convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    qint64 total = 0;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest difference among the four channels of a pixel. 10, 20, 30 against 12,
            // 20, 25 with equal alpha counts as 5. The mean is taken over all the pixels, so a few
            // strong differences show in worst rather than in mean.
            const int d = qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))),
                               qMax(qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))));
            total += d;
            worst = qMax(worst, d);
        }
    const double mean = double(total) / (a.width() * a.height());
    std::printf("%-28s %6d bytes  mean %.2f  worst %d\n", qPrintable(name), int(bytes.size()), mean, worst);
    // The slash in the name would be read as a folder here, so "buttons/enter" is saved as
    // buttons_enter. The pair of pictures is for looking at side by side; whether saving worked is
    // not checked.
    a.save(QStringLiteral("/tmp/house-art/check/") + QString(name).replace('/', '_') + ".svg.png");
    b.save(QStringLiteral("/tmp/house-art/check/") + QString(name).replace('/', '_') + ".ref.png");
}
}

// Draws every picture of the program's artwork once into an SVG file under the folder given.
int main(int argc, char **argv)
{
    // Needed before any text is measured or drawn, since Qt's fonts depend on it. It also takes
    // Qt's own options out of argc, so the count below sees the tool's argument alone.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artwork-export FOLDER\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QStringLiteral("/tmp/house-art/check"));
    using P = Picture;
    // The drawing is finished before write() starts, as it is an argument of the call, so
    // g_versionCaption belongs to the picture being written.
    write("pictures/login", loginPicture(), storedPicture(P::Login));
    write("pictures/main", mainPicture(), storedPicture(P::Main));
    write("pictures/null-page", nullPagePicture(), storedPicture(P::NullPage));
    write("pictures/about", aboutPicture(), storedPicture(P::About));
    write("pictures/logo", logoPicture(false), storedPicture(P::Logo1));
    write("pictures/logo-hover", logoPicture(true), storedPicture(P::Logo2));

    using B = Button;
    struct Design
    {
        const char *name;
        B which;
        QSize size;
        // Takes the size and whether the pointer is over the button. The lambdas in the table add
        // the text or glyph that sets one button apart from others of its family.
        std::function<CanvasPtr(const QSize &, bool)> draw;
    };
    // The size is used both for the drawing and for the reference, so the two match pixel for
    // pixel. The arrows share one glyph: 0 degrees points left, which is onwards for a
    // right-to-left reader, 90 up, 180 right and 270 down.
    const Design designs[] = {
        {"enter", B::Enter, {62, 23}, [](const QSize &s, bool h) { return pillButton(s, h, QStringLiteral("ورود"), Glyph(), true); }},
        {"about", B::About, {58, 58}, [](const QSize &s, bool h) { return emblemButton(s, h); }},
        {"search", B::Search, {55, 55}, [](const QSize &s, bool h) { return roundButton(s, h, magnifierGlyph); }},
        {"font", B::Font, {50, 50}, [](const QSize &s, bool h) { return roundButton(s, h, fontGlyph); }},
        {"web-site", B::WebSite1, {65, 65}, [](const QSize &s, bool h) { return roundButton(s, h, globeGlyph, 0.56); }},
        {"magnifier", B::Magnifier, {38, 38}, [](const QSize &s, bool h) { return roundButton(s, h, magnifierGlyph, 0.52); }},
        {"next-hit", B::NextHit, {49, 22}, [](const QSize &s, bool h) { return pillButton(s, h, QStringLiteral("بعدی")); }},
        {"previous-hit", B::PreviousHit, {49, 22}, [](const QSize &s, bool h) { return pillButton(s, h, QStringLiteral("قبلی")); }},
        {"exit", B::Exit, {70, 31}, [](const QSize &s, bool h) { return pillButton(s, h, QStringLiteral("خروج"), powerGlyph); }},
        {"minimize", B::Minimize, {70, 31}, [](const QSize &s, bool h) { return pillButton(s, h, QStringLiteral("کوچک نمایی")); }},
        {"view", B::View, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, eyeGlyph); }},
        {"next-question", B::NextQuestion, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, arrowGlyph(0)); }},
        {"previous-question", B::PreviousQuestion, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, arrowGlyph(180)); }},
        {"back-to-list", B::BackToList, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, listGlyph); }},
        {"close", B::Close, {22, 22}, [](const QSize &s, bool h) { return closeButton(s, h); }},
        {"new-question", B::NewQuestion, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, newQuestionGlyph); }},
        {"delete", B::DeleteItem, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, trashGlyph); }},
        {"edit", B::EditItem, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, pencilGlyph); }},
        {"move-to-branch", B::MoveToBranch, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, moveToBranchGlyph); }},
        {"arrow-up", B::ArrowUp, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, arrowGlyph(90)); }},
        {"arrow-down", B::ArrowDown, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, arrowGlyph(270)); }},
        {"arrow-right", B::ArrowRight, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, arrowGlyph(180)); }},
        {"insert-branch", B::InsertBranch, {23, 22}, [](const QSize &s, bool h) { return flatButton(s, h, insertBranchGlyph); }},
    };
    // Writes each design twice, for instance buttons/enter and buttons/enter-hover, so the 23
    // entries make 46 files.
    for (const Design &d : designs)
        for (const bool hover : {false, true})
            write(QStringLiteral("buttons/%1%2").arg(QLatin1String(d.name), hover ? QStringLiteral("-hover") : QString()),
                  d.draw(d.size, hover), button(d.which, d.size, hover));

    const std::pair<const char *, MenuIcon> menus[] = {
        {"about-centre", MenuIcon::AboutCentre}, {"web-sites", MenuIcon::WebSites}, {"page", MenuIcon::Page},
        {"fields-of-answering", MenuIcon::FieldsOfAnswering}, {"print", MenuIcon::Print}, {"copy", MenuIcon::Copy},
        {"save", MenuIcon::Save}, {"pictures", MenuIcon::Pictures}, {"colours", MenuIcon::Colours},
        {"exit", MenuIcon::Exit}, {"password", MenuIcon::Password}};
    // The name in the table becomes the file name, while the enumerator picks both the drawing and
    // its reference. A wrong pairing of name and icon would therefore not show in the comparison.
    for (const auto &[name, which] : menus)
        write(QStringLiteral("menu/") + QLatin1String(name), menuIconOf(which), menuIcon(which));
    write("tree/node", treeIconOf(TreeIcon::Node), treeIcon(TreeIcon::Node));
    write("tree/selected-node", treeIconOf(TreeIcon::SelectedNode), treeIcon(TreeIcon::SelectedNode));
    // Drawn until now in the search window and the print preview; in right-to-left reading the
    // first lies to the right.
    write("steps/hit-first", hitStep(true, true), QImage());
    write("steps/hit-prior", hitStep(true, false), QImage());
    write("steps/hit-next", hitStep(false, false), QImage());
    write("steps/hit-last", hitStep(false, true), QImage());
    // The flag of pageStep is the opposite of hitStep's: false points right here, while true does
    // there. The first and the prior step point right in both sets, the next and the last point
    // left.
    write("steps/page-first", pageStep(false, true), QImage());
    write("steps/page-prior", pageStep(false, false), QImage());
    write("steps/page-next", pageStep(true, false), QImage());
    write("steps/page-last", pageStep(true, true), QImage());
    // One file that could not be written is enough for status 1; the others have been tried all
    // the same.
    return g_failures == 0 ? 0 : 1;
}
