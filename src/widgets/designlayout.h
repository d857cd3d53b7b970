#pragma once
#include <QLayout>
#include <QList>
#include <QRectF>

// How a picture drawn for a fixed design size is fitted to a rectangle of any size: the whole
// design is scaled (never above its own size), and the room left over, or missing, is taken up
// by stretch zones, bands of the design that widen or narrow while everything else keeps its
// size. A point maps through the zones it has passed, so the areas drawn for the reading
// controls grow and the picture's frames stay aligned with them.
struct DesignMapping
{
    struct Zone
    {
        qreal from = 0;
        qreal to = 0;
        qreal extra = 0;  // design units added to the band (negative: taken away, at most its width)
    };
    qreal scale = 1;
    QList<Zone> horizontal;
    QList<Zone> vertical;
    // Regions (design rectangles) with horizontal zones of their own, so that what is drawn
    // there (a title, a logo, a caption) is never stretched. A band's zones must move its
    // region's edges as the main ones do, so that the two meet without a seam: its i-th zone
    // takes the room of the i-th main zone.
    struct Band
    {
        QList<QRectF> region;
        QList<Zone> zones;
    };
    QList<Band> bands;
    // The band whose region holds the point, if any (the first one listed).
    int bandAt(const QPointF &designPoint) const
    {
        for (int i = 0; i < bands.size(); ++i)
            for (const QRectF &r : bands.at(i).region)
                if (r.contains(designPoint))
                    return i;
        return -1;
    }

    // The mapping of what lies in a band (band < 0: the main mapping).
    DesignMapping inBand(int band) const
    {
        DesignMapping m = *this;
        if (band >= 0)
            m.horizontal = bands.at(band).zones;
        return m;
    }

    qreal mapX(qreal x) const { return scale * (x + passed(horizontal, x)); }
    qreal mapY(qreal y) const { return scale * (y + passed(vertical, y)); }
    QPointF map(const QPointF &p) const { return {mapX(p.x()), mapY(p.y())}; }
    // A rectangle that grows with the zones it spans.
    QRectF mapStretched(const QRectF &r) const { return QRectF(map(r.topLeft()), map(r.bottomRight())); }
    // A rectangle that keeps its (scaled) size, its centre mapped.
    QRectF mapCentred(const QRectF &r) const;
    // The design's cut lines (zone edges), in design units, along one axis of the given length.
    static QList<qreal> cuts(const QList<Zone> &zones, qreal length);

private:
    static qreal passed(const QList<Zone> &zones, qreal at);
};

// Places controls on a panel drawn for a design size, after DesignMapping: each control has
// its rectangle in design units and either grows with the zones (the reading areas, the
// picture behind them) or keeps its size about its mapped centre (buttons, the logo).
// The extra width is shared between two horizontal zones; the share of the second one is
// settable (a splitter moves it).
class DesignLayout : public QLayout
{
    Q_OBJECT
public:
    enum class Anchor { Stretch, Centre };

    // The design size; the horizontal zones (two) and the vertical zone, in design units.
    DesignLayout(const QSize &design, const QList<DesignMapping::Zone> &horizontal, const DesignMapping::Zone &vertical,
                 QWidget *parent);
    ~DesignLayout() override;

    void addWidget(QWidget *widget, const QRect &designRect, Anchor anchor);
    // Two areas side by side, [left, split] widened by the first zone and [split, right] by
    // the second, in design units: the second one takes this share of their mapped width
    // (as far as its zone allows); a share below 0 keeps the design's proportion.
    void setSplit(qreal left, qreal split, qreal right);
    // A region and its two zones, widened as the two main ones are; controls whose centre
    // lies in the region follow it.
    void addBand(const QList<QRectF> &region, const QList<DesignMapping::Zone> &zones);
    void setSecondShare(qreal share);
    qreal secondShare() const;
    const DesignMapping &mapping() const { return m_mapping; }
    // The mapping for a rectangle of the given size.
    DesignMapping mappingFor(const QSize &size) const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

signals:
    void mapped();

private:
    struct Placed
    {
        QLayoutItem *item;
        QRect design;
        Anchor anchor;
    };
    QSize m_design;
    QList<DesignMapping::Zone> m_horizontal;
    DesignMapping::Zone m_vertical;
    QList<DesignMapping::Band> m_bands;
    qreal m_left = 0;
    qreal m_split = 0;
    qreal m_right = 0;
    qreal m_secondShare = -1;
    QList<Placed> m_items;
    DesignMapping m_mapping;
};
