#include "widgets/imagebox.h"
#include "core/artwork.h"
#include "widgets/designlayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

ImageBox::ImageBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ImageBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_content = Artwork::builtInContent(Artwork::builtInTag(picture));
    update();
}

void ImageBox::setMapping(const DesignMapping *mapping, const QSize &design)
{
    m_mapping = mapping;
    m_design = design;
    update();
}

void ImageBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_mapping && !m_design.isEmpty()) {
        paintMapped(p);
        return;
    }
    // The program's own panel pictures show without their margins, so that the window's
    // colour, whatever it is now, reaches the drawn panel; other pictures show as stored.
    const QPainterPath &content = m_content;
    if (!content.isEmpty()) {
        p.setRenderHint(QPainter::Antialiasing);
        QTransform toWidget;
        toWidget.scale(qreal(width()) / m_picture.width(), qreal(height()) / m_picture.height());
        p.setClipPath(toWidget.map(content));
    }
    p.drawImage(rect(), m_picture);
}

void ImageBox::paintMapped(QPainter &p)
{
    const DesignMapping &m = *m_mapping;
    const qreal toPictureX = qreal(m_picture.width()) / m_design.width();
    const qreal toPictureY = qreal(m_picture.height()) / m_design.height();
    if (!m_content.isEmpty()) {
        // The content outline in design units, its points moved as the zones move them.
        QTransform toDesign;
        toDesign.scale(qreal(m_design.width()) / m_picture.width(), qreal(m_design.height()) / m_picture.height());
        QPainterPath outline = toDesign.map(m_content);
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element e = outline.elementAt(i);
            const QPointF at = m.map(QPointF(e.x, e.y));
            outline.setElementPositionAt(i, at.x(), at.y());
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(outline);
    }
    // Cut where either mapping changes, so that each slice is drawn by one of them whole.
    QList<qreal> ys = DesignMapping::cuts(m.vertical, m_design.height());
    QList<DesignMapping::Zone> zones = m.horizontal;
    for (const DesignMapping::Band &band : m.bands)
        zones += band.zones;
    QList<qreal> xs = DesignMapping::cuts(zones, m_design.width());
    for (const DesignMapping::Band &band : m.bands) {
        for (const QRectF &r : band.region) {
            ys << r.top() << r.bottom();
            xs << r.left() << r.right();
        }
    }
    for (QList<qreal> *cuts : {&xs, &ys}) {
        std::sort(cuts->begin(), cuts->end());
        cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
    }
    QList<DesignMapping> bandMappings;
    for (int b = 0; b < m.bands.size(); ++b)
        bandMappings << m.inBand(b);
    // Slice edges on whole device pixels, and each slice reaching one device pixel into the next
    // one, which is drawn over it: at a fractional scale (150 %) no pixel is left half covered,
    // and no edge pixel blended with what lies outside its slice shows as a seam.
    const QTransform device = p.deviceTransform();
    const qreal sx = device.m11() > 0 ? device.m11() : 1;
    const qreal sy = device.m22() > 0 ? device.m22() : 1;
    const auto alignedX = [&](qreal v) { return (std::round(v * sx + device.dx()) - device.dx()) / sx; };
    const auto alignedY = [&](qreal v) { return (std::round(v * sy + device.dy()) - device.dy()) / sy; };
    for (int j = 0; j + 1 < ys.size(); ++j) {
        for (int i = 0; i + 1 < xs.size(); ++i) {
            const int inBand = m.bandAt(QPointF((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2));
            const DesignMapping &row = inBand >= 0 ? bandMappings.at(inBand) : m;
            QRectF source(QPointF(xs[i] * toPictureX, ys[j] * toPictureY),
                          QPointF(xs[i + 1] * toPictureX, ys[j + 1] * toPictureY));
            QRectF target(QPointF(alignedX(row.mapX(xs[i])), alignedY(row.mapY(ys[j]))),
                          QPointF(alignedX(row.mapX(xs[i + 1])), alignedY(row.mapY(ys[j + 1]))));
            if (target.width() <= 0 || target.height() <= 0 || source.isEmpty())
                continue;
            const qreal perX = source.width() / target.width();
            const qreal perY = source.height() / target.height();
            if (i + 2 < xs.size()) {
                target.setRight(target.right() + 1 / sx);
                source.setRight(qMin<qreal>(m_picture.width(), source.right() + perX / sx));
            }
            if (j + 2 < ys.size()) {
                target.setBottom(target.bottom() + 1 / sy);
                source.setBottom(qMin<qreal>(m_picture.height(), source.bottom() + perY / sy));
            }
            p.drawImage(target, m_picture, source);
        }
    }
}

void ImageBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void ImageBox::enterEvent(QEnterEvent *)
{
    emit entered();
}

void ImageBox::leaveEvent(QEvent *)
{
    emit left();
}
