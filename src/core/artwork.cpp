#include "artwork.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Artwork {

namespace {
QImage canvas(const QSize &size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void drawCaption(QPainter &p, const QRect &r, const QString &text, int pixelSize, const QColor &color, bool bold = true)
{
    QFont f(QStringLiteral("Nazli"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    p.setFont(f);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

QImage background(const QSize &size, const QColor &top, const QColor &bottom, const QString &title)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    if (!title.isEmpty())
        drawCaption(p, QRect(0, size.height() / 12, size.width(), size.height() / 6), title,
                    qMax(16, size.height() / 14), QColor(255, 255, 255));
    return img;
}
}

QImage storedPicture(Picture which)
{
    switch (which) {
    case Picture::Login:
        return background(QSize(600, 520), QColor(40, 78, 120), QColor(196, 214, 232), QStringLiteral("پرسش و پاسخ"));
    case Picture::Main:
        return background(QSize(950, 742), QColor(230, 236, 244), QColor(200, 212, 228), QString());
    case Picture::NullPage:
        return background(QSize(495, 340), QColor(244, 244, 244), QColor(222, 226, 232), QStringLiteral("در این موضوع پرسشی نیست"));
    case Picture::About:
        return background(QSize(870, 210), QColor(40, 78, 120), QColor(90, 130, 170), QStringLiteral("پرسش و پاسخ"));
    case Picture::Logo1:
    case Picture::Logo2: {
        QImage img = canvas(QSize(220, 164));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(which == Picture::Logo1 ? QColor(40, 78, 120) : QColor(180, 120, 40));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(40, 12, 140, 140));
        drawCaption(p, QRect(40, 12, 140, 140), QStringLiteral("پاسخ"), 34, Qt::white);
        return img;
    }
    }
    return QImage();
}

QByteArray storedPictureBytes(Picture which)
{
    const bool png = which == Picture::Logo1 || which == Picture::Logo2;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    storedPicture(which).save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 90);
    return bytes;
}

QImage button(Button which, const QSize &size, bool hover)
{
    QImage img = canvas(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, hover ? QColor(98, 150, 210) : QColor(70, 110, 160));
    g.setColorAt(1, hover ? QColor(50, 92, 150) : QColor(36, 66, 110));
    p.setBrush(g);
    p.setPen(QPen(QColor(20, 40, 70), 1));
    p.drawRoundedRect(QRectF(img.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QString text;
    switch (which) {
    case Button::Enter:
    case Button::SignIn: text = QStringLiteral("ورود"); break;
    case Button::Exit: text = QStringLiteral("خروج"); break;
    case Button::Minimize: text = QStringLiteral("_"); break;
    case Button::NextHit: text = QStringLiteral("بعدی"); break;
    case Button::PreviousHit: text = QStringLiteral("قبلی"); break;
    default: break;
    }
    if (!text.isEmpty())
        drawCaption(p, img.rect(), text, qMax(10, size.height() * 11 / 20), Qt::white);
    return img;
}

QImage menuIcon(int index)
{
    QImage img = canvas(QSize(25, 25));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv((index * 37) % 360, 140, 190));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(3, 3, 19, 19), 4, 4);
    return img;
}

QImage treeIcon(int index)
{
    QImage img = canvas(QSize(16, 16));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(index == 1 ? QColor(214, 160, 40) : QColor(120, 150, 190));
    p.setPen(QPen(QColor(60, 70, 90), 1));
    p.drawRoundedRect(QRectF(2.5, 4.5, 11, 8), 2, 2);
    return img;
}

}
