#pragma once
#include <QLineEdit>

class QToolButton;

// A one-line edit with a small button at its end (the left end when laid out right to left).
// The user may type into it or fill it through the button.
class ButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);
    QToolButton *button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeButton();
    QToolButton *m_button;
};
