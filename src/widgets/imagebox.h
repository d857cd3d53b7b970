#pragma once
#include <QImage>
#include <QPainterPath>
#include <QWidget>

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
    QImage m_picture;
    QPainterPath m_content;  // the drawn part of the program's own panel picture, else empty
};
