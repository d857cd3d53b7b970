/*
 * Keeps a tool button inside a line edit: a resize or a change of layout direction recomputes both
 * its place and the text margin beside it.
 */
#include "widgets/buttonedit.h"

#include <QEvent>
#include <QToolButton>

ButtonEdit::ButtonEdit(QWidget *parent) : QLineEdit(parent), m_button(new QToolButton(this))
{
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    placeButton();
}

void ButtonEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void ButtonEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // A change of direction need not bring a resize, so the button is moved here as well.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeButton();
}

void ButtonEdit::placeButton()
{
    // A height of 30 gives a button 22 wide and 26 high; a height of 20 gives 16 by 16.
    const int side = qMax(12, height() - 4);
    const int width = qMin(side, 22);
    const int x = layoutDirection() == Qt::RightToLeft ? 2 : this->width() - width - 2;
    m_button->setGeometry(x, (height() - side) / 2, width, side);
    // Keep typed text clear of the button, whichever end it sits at.
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(width + 2, 0, 0, 0);
    else
        setTextMargins(0, 0, width + 2, 0);
}
