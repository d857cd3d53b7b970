#pragma once
#include <QImage>
#include <QPainterPath>
#include <QWidget>

struct DesignMapping;
class QPainter;

// A picture control that draws its picture stretched to its rectangle, or nothing.
class ImageBox : public QWidget
{
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    void clear() { setPicture(QImage()); }
    QImage picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // Drawn in slices after a layout's mapping of a design of this size (the picture is
    // stretched to the design size first); null: stretched whole.
    void setMapping(const DesignMapping *mapping, const QSize &design);

signals:
    void clicked();
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    void paintMapped(QPainter &p);
    QImage m_picture;
    QPainterPath m_content;
    const DesignMapping *m_mapping = nullptr;
    QSize m_design;  // the drawn part of the program's own panel picture, else empty
};
