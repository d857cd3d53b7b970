/*
 * Fits controls placed in design units to a panel of any size. Each setGeometry call asks
 * mappingFor for a scale and for the room each stretch zone takes, keeps the answer in m_mapping,
 * places the items through it and then emits mapped, so a listener reads a mapping that matches
 * the controls. The zones, bands and split stay in design units and are read afresh on each call.
 */
#include "widgets/designlayout.h"

#include <QWidget>
#include <algorithm>

// Adds up how far the zones push a point along one axis: a zone wholly passed counts in full, one
// partly passed in proportion. With a zone from 100 to 200 and extra 50, the point 150 moves by 25
// and 300 by 50.
qreal DesignMapping::passed(const QList<Zone> &zones, qreal at)
{
    qreal sum = 0;
    for (const Zone &z : zones) {
        // An empty zone would divide by zero below.
        if (z.to <= z.from)
            continue;
        sum += z.extra * std::clamp((at - z.from) / (z.to - z.from), qreal(0), qreal(1));
    }
    return sum;
}

QRectF DesignMapping::mapCentred(const QRectF &r) const
{
    const QSizeF size = r.size() * scale;
    const QPointF centre = map(r.center());
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QList<qreal> DesignMapping::cuts(const QList<Zone> &zones, qreal length)
{
    QList<qreal> out{0};
    for (const Zone &z : zones)
        out << z.from << z.to;
    out << length;
    std::sort(out.begin(), out.end());
    // Zones that touch share an edge, which would otherwise give a slice of no width.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

DesignLayout::DesignLayout(const QSize &design, const QList<DesignMapping::Zone> &horizontal,
                           const DesignMapping::Zone &vertical, QWidget *parent)
    : QLayout(parent), m_design(design), m_horizontal(horizontal), m_vertical(vertical)
{
    setContentsMargins(0, 0, 0, 0);
    m_mapping.horizontal = m_horizontal;
    m_mapping.vertical = {m_vertical};
}

DesignLayout::~DesignLayout()
{
    // QLayout leaves its items to the subclass to delete; deleting a QWidgetItem leaves its widget
    // alone.
    for (const Placed &p : std::as_const(m_items))
        delete p.item;
}

void DesignLayout::addWidget(QWidget *widget, const QRect &designRect, Anchor anchor)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), designRect, anchor});
    invalidate();
}

void DesignLayout::setSplit(qreal left, qreal split, qreal right)
{
    m_left = left;
    m_split = split;
    m_right = right;
}

void DesignLayout::addBand(const QList<QRectF> &region, const QList<DesignMapping::Zone> &zones)
{
    m_bands.append({region, zones});
    invalidate();
}

void DesignLayout::setSecondShare(qreal share)
{
    m_secondShare = share;
    invalidate();
    // invalidate only marks the layout as out of date; running it here lets secondShare read the
    // new mapping at once.
    if (QWidget *w = parentWidget())
        setGeometry(w->rect());
}

qreal DesignLayout::secondShare() const
{
    const qreal left = m_mapping.mapX(m_left);
    const qreal right = m_mapping.mapX(m_right);
    return right > left ? (right - m_mapping.mapX(m_split)) / (right - left) : 0;
}

void DesignLayout::addItem(QLayoutItem *item)
{
    m_items.append({item, QRect(QPoint(0, 0), m_design), Anchor::Stretch});
}

QLayoutItem *DesignLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem *DesignLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index).item;
}

int DesignLayout::count() const
{
    return int(m_items.size());
}

QSize DesignLayout::sizeHint() const
{
    return m_design;
}

QSize DesignLayout::minimumSize() const
{
    // Below the design size the panel scales down; this is where it stops being usable.
    return m_design / 2;
}

DesignMapping DesignLayout::mappingFor(const QSize &size) const
{
    DesignMapping m;
    const qreal shrinkable = m_vertical.to - m_vertical.from;
    const qreal w = qMax(1, size.width());
    const qreal h = qMax(1, size.height());
    // Missing height is first taken from the vertical zone, and only then from the scale. For a
    // design of 800 by 600 with a zone 200 high, a panel of 800 by 500 keeps scale 1 and takes 100
    // from the zone, while 800 by 300 gives scale 0.75.
    m.scale = std::min({qreal(1), w / m_design.width(), h / (m_design.height() - shrinkable)});
    const qreal ex = w / m.scale - m_design.width();
    const qreal ey = std::max(h / m.scale - m_design.height(), -shrinkable);
    DesignMapping::Zone vertical = m_vertical;
    vertical.extra = ey;
    m.vertical = {vertical};
    m.horizontal = m_horizontal;
    if (m.horizontal.size() == 2) {
        DesignMapping::Zone &first = m.horizontal[0];
        DesignMapping::Zone &second = m.horizontal[1];
        const qreal span = m_right - m_left;
        const qreal share = m_secondShare >= 0 || span <= 0 ? m_secondShare : (m_right - m_split) / span;
        // The second area's wanted width less its drawn one. With left 0, split 400, right 600 and
        // ex 150, a share of 0.4 gives 0.4 * 750 - 200 = 100, which leaves 50 to the first zone.
        qreal extraSecond = span > 0 ? share * (span + ex) - (m_right - m_split) : ex / 2;
        // Neither area narrower than drawn: the splitter hands on the room there is to spare.
        extraSecond = std::clamp(extraSecond, qreal(0), ex);
        second.extra = extraSecond;
        first.extra = ex - extraSecond;
    } else if (!m.horizontal.isEmpty()) {
        for (DesignMapping::Zone &z : m.horizontal)
            z.extra = ex / m.horizontal.size();
    }
    m.bands = m_bands;
    for (DesignMapping::Band &band : m.bands)
        for (int i = 0; i < band.zones.size(); ++i)
            band.zones[i].extra = i < m.horizontal.size() ? m.horizontal[i].extra : 0;
    return m;
}

void DesignLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    m_mapping = mappingFor(rect.size());
    for (const Placed &p : std::as_const(m_items)) {
        // The band is picked by the centre in design units, so a control keeps its band at every
        // panel size.
        const DesignMapping m = m_mapping.inBand(m_mapping.bandAt(QRectF(p.design).center()));
        const QRectF mapped = p.anchor == Anchor::Stretch ? m.mapStretched(p.design) : m.mapCentred(p.design);
        // Edges rounded, not the size: neighbours drawn edge to edge stay so.
        const QPoint topLeft(qRound(mapped.left()), qRound(mapped.top()));
        const QPoint end(qRound(mapped.right()), qRound(mapped.bottom()));
        p.item->setGeometry(
            QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())).translated(rect.topLeft()));
    }
    emit mapped();
}
