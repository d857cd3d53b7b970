#include "widgets/picturebutton.h"

#include <QPainter>

PictureButton::PictureButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

PictureButton::PictureButton(Artwork::Button art, const QSize &size, const QString &name, const QString &hint,
                             QWidget *parent)
    : PictureButton(parent)
{
    setObjectName(name);
    resize(size);
    setPictures(Artwork::button(art, size, false), Artwork::button(art, size, true));
    if (!hint.isEmpty())
        setToolTip(hint);
}

void PictureButton::setPictures(const QImage &normal, const QImage &hover)
{
    m_normal = normal;
    m_hoverPicture = hover;
    update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage &img = (m_hovered && !m_hoverPicture.isNull()) ? m_hoverPicture : m_normal;
    if (!img.isNull())
        p.drawImage(rect(), img);
    if (isDown())
        p.fillRect(rect(), QColor(0, 0, 0, 40));
}

void PictureButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void PictureButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

QSize PictureButton::sizeHint() const
{
    return m_normal.isNull() ? QSize(40, 30) : m_normal.size();
}
