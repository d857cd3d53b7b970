/*
 * Paints a button from two pictures and overlays its pressed and focused states. The pointer and
 * focus handlers only record the change or ask for a repaint; paintEvent then chooses the picture
 * from m_hovered and reads the rest from the button itself.
 */
#include "widgets/picturebutton.h"

#include <QKeyEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

PictureButton::PictureButton(Artwork::Button art, const QSize &size, const QString &name, const QString &hint,
                             QWidget *parent)
    : PictureButton(parent)
{
    setObjectName(name);
    resize(size);
    setPictures(Artwork::button(art, size, false), Artwork::button(art, size, true));
    if (!hint.isEmpty()) {
        setToolTip(hint);
        setAccessibleName(hint);
    }
    setAccessibleDescription(QStringLiteral("دکمه تصویری؛ با فاصله یا ورود فشرده می شود"));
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
    // Without a hover picture the normal one stays while the pointer is over the button.
    const QImage &img = (m_hovered && !m_hoverPicture.isNull()) ? m_hoverPicture : m_normal;
    if (!img.isNull())
        p.drawImage(rect(), img);
    // The pressed look is a faint black tint over whichever picture is shown, so no third picture
    // is needed.
    if (isDown())
        p.fillRect(rect(), QColor(0, 0, 0, 40));
    if (hasFocus()) {
        // The focus mark: a dotted frame in the highlight colour, visible on dark and light art.
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::Highlight), 2, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the outline, so an inset of 1 keeps the whole frame
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Space presses it as any button; Enter does too, a picture button being no default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Holds the button down for a moment before the click, so the pressed tint is seen as with
        // the mouse.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PictureButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void PictureButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    update();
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
