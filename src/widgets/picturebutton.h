#pragma once
#include "core/artwork.h"

#include <QAbstractButton>
#include <QImage>

// A button drawn entirely from pictures: a normal one and one shown while the pointer is over
// it. Shows a hand cursor; takes the focus (a dotted frame marks it) and is pressed with Space
// or Enter; its hint is its accessible name.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);
    // A button of the program's artwork at a size of its own, named and with its hint (none
    // when empty).
    PictureButton(Artwork::Button art, const QSize &size, const QString &name, const QString &hint,
                  QWidget *parent = nullptr);
    void setPictures(const QImage &normal, const QImage &hover);
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    QSize sizeHint() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QImage m_normal;
    QImage m_hoverPicture;
    bool m_hovered = false;
};
