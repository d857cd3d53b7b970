#include "widgets/imagebox.h"
#include "core/artwork.h"

#include <QMouseEvent>
#include <QPainter>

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

void ImageBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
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
