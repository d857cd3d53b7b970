/*
 * Puts a second, read-only text next to an edit box and turns one of three button clicks into the
 * box's new content. The constructor builds the widgets and leaves the panel hidden. offer fills
 * and shows it, and a click runs choose, which may rewrite the box, then closes the panel through
 * withdraw and emits resolved. A direct call of withdraw closes it without that signal.
 */
#include "editing/conflictpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ConflictPanel::ConflictPanel(QPlainTextEdit *box, QWidget *parent) : QWidget(parent), m_box(box)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    OtherLabel = new QLabel(QStringLiteral("متن ویرایشگر دیگر (در این میان ذخیره شده):"), this);
    OtherLabel->setObjectName(QStringLiteral("OtherLabel"));
    OtherLabel->setWordWrap(true);
    QFont bold = OtherLabel->font();
    bold.setBold(true);
    OtherLabel->setFont(bold);
    layout->addWidget(OtherLabel);

    OtherText = new QPlainTextEdit(this);
    OtherText->setObjectName(QStringLiteral("OtherText"));
    OtherText->setReadOnly(true);
    OtherText->setLayoutDirection(Qt::RightToLeft);
    QTextOption option = OtherText->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight);
    OtherText->document()->setDefaultTextOption(option);
    // Marked as not the user's own: a pale amber page with a border of the same hue.
    OtherText->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(255, 246, 222); "
                                            "border: 2px solid rgb(214, 160, 60); }"));
    OtherText->setAccessibleName(QStringLiteral("متن ویرایشگر دیگر"));
    OtherLabel->setBuddy(OtherText);
    layout->addWidget(OtherText, 1);

    auto *buttons = new QHBoxLayout;
    KeepMineButton = new QPushButton(QStringLiteral("متن من بماند"), this);
    KeepMineButton->setObjectName(QStringLiteral("KeepMineButton"));
    TakeOtherButton = new QPushButton(QStringLiteral("متن ویرایشگر دیگر"), this);
    TakeOtherButton->setObjectName(QStringLiteral("TakeOtherButton"));
    KeepBothButton = new QPushButton(QStringLiteral("هر دو، برای ویرایش"), this);
    KeepBothButton->setObjectName(QStringLiteral("KeepBothButton"));
    // With auto-default off, Enter in a surrounding dialog does not press one of these by itself.
    for (QPushButton *b : {KeepMineButton, TakeOtherButton, KeepBothButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { choose(b); });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // An explicitly hidden child stays hidden when its parent is shown, so the panel appears only
    // through offer.
    hide();
}

void ConflictPanel::offer(const QString &otherText)
{
    OtherText->setPlainText(otherText);
    // A flag of its own, since isVisible() would also be false while the parent window is hidden.
    // A further offer while open replaces the text shown.
    m_open = true;
    show();
}

QString ConflictPanel::otherText() const
{
    return OtherText->toPlainText();
}

void ConflictPanel::withdraw()
{
    m_open = false;
    hide();
}

// An empty side adds no separator: "a" and "b" give "a", a blank line, "b", while "" and "b" give
// just "b". Blanks alone count as text.
QString ConflictPanel::joined(const QString &typed, const QString &other)
{
    if (typed.isEmpty())
        return other;
    if (other.isEmpty())
        return typed;
    return typed + QStringLiteral("\n\n") + other;
}

void ConflictPanel::choose(QPushButton *button)
{
    // KeepMineButton matches neither branch, so the box keeps its text, cursor and undo history;
    // setPlainText in the other two clears that history.
    if (button == TakeOtherButton)
        m_box->setPlainText(OtherText->toPlainText());
    else if (button == KeepBothButton)
        m_box->setPlainText(joined(m_box->toPlainText(), OtherText->toPlainText()));
    // Closed before resolved is emitted, so a connected slot already sees isOpen() false.
    // otherText() still returns the text, which withdraw does not clear.
    withdraw();
    m_box->setFocus();
    emit resolved();
}
