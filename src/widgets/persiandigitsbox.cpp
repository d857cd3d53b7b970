#include "widgets/persiandigitsbox.h"
#include "core/persiandigits.h"

#include <QLineEdit>

void showTypedDigitsInPersian(QLineEdit *box)
{
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString shown = toPersianDigits(text);
        if (shown == text)
            return;
        // One character for one: the caret and the selection stay where they were.
        const int caret = box->cursorPosition();
        box->setText(shown);
        box->setCursorPosition(caret);
    });
}
