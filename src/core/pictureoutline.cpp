/*
 * Turns a picture into a 1-bit mask by comparing each pixel with the bottom-left one, and that
 * mask into a region of merged rectangles. region() builds on mask(), so both agree on each pixel.
 */
#include "core/pictureoutline.h"

#include <QVector>
#include <cstdlib>

namespace PictureOutline {

namespace {
// With a tolerance of 8, a channel of 200 against 208 still counts as equal; 209 does not.
bool differs(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
        || std::abs(qBlue(a) - qBlue(b)) > tolerance;
}
}

QImage mask(const QImage &picture, int tolerance)
{
    if (picture.isNull())
        return QImage();
    // 32 bits a pixel, which the cast of the scan lines to QRgb below needs.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QImage out(rgb.size(), QImage::Format_MonoLSB);
    out.setColorCount(2);
    out.setColor(0, qRgb(255, 255, 255));
    out.setColor(1, qRgb(0, 0, 0));
    out.fill(0);
    const QRgb key = rgb.pixel(0, rgb.height() - 1);
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (differs(line[x], key, tolerance))
                out.setPixel(x, y, 1);
    }
    return out;
}

QRegion region(const QImage &picture, int tolerance)
{
    const QImage m = mask(picture, tolerance);
    if (m.isNull())
        return QRegion();
    // Runs of one row become rectangles; equal rows in a row are merged into one band, so a
    // picture of plain shapes gives a handful of rectangles.
    QVector<QRect> rects;
    QVector<QRect> previous;
    auto flush = [&rects](QVector<QRect> &band) {
        rects += band;
        band.clear();
    };
    for (int y = 0; y < m.height(); ++y) {
        QVector<QRect> row;
        int x = 0;
        while (x < m.width()) {
            if (!m.pixelIndex(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m.width() && m.pixelIndex(x, y))
                ++x;
            row.append(QRect(start, y, x - start, 1));
        }
        bool same = row.size() == previous.size();
        for (int i = 0; same && i < row.size(); ++i)
            same = row[i].left() == previous[i].left() && row[i].right() == previous[i].right();
        // The band grows by one row: a run at columns 3 to 5 in each of rows 0 to 9 ends as one
        // rectangle.
        if (same && !row.isEmpty()) {
            for (QRect &r : previous)
                r.setBottom(y);
        } else {
            flush(previous);
            previous = row;
        }
    }
    // The last band has no later row to flush it.
    flush(previous);
    QRegion result;
    // setRects() needs rectangles sorted by top, then left, without overlap; flushing the bands in
    // row order keeps to that.
    result.setRects(rects.constData(), int(rects.size()));
    return result;
}

}
