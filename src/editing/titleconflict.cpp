/*
 * Asks in a modal dialog which of two titles should stay and reports the answer as a Choice; it
 * stores nothing and hands back no text. The constructor fills both titles in and ties each button
 * to one Choice. ask runs the dialog, and a click goes through choose, which records the answer in
 * m_choice and ends the event loop so that ask can return it. joined is static, so the text for
 * Choice::Both can be built without a dialog.
 */
#include "editing/titleconflict.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Both titles are set here and nowhere else, so one dialog object serves one pair of titles.
TfTitleConflict::TfTitleConflict(const QString &typed, const QString &other, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fTitleConflict"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("عنوان شاخه"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setVerticalSpacing(8);
    Label1 = new QLabel(QStringLiteral("عنوان این شاخه را ویرایشگر دیگری در این میان تغییر داده است. "
                                       "کدام عنوان بماند؟"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1, 0, 0, 1, 2);

    MineLabel = new QLabel(QStringLiteral("عنوانی که نوشته‌اید:"), this);
    MineLabel->setObjectName(QStringLiteral("MineLabel"));
    MineTitle = new QLineEdit(typed, this);
    MineTitle->setObjectName(QStringLiteral("MineTitle"));
    // Read-only on both sides: the dialog returns only a Choice, so an edit made here would be
    // lost.
    MineTitle->setReadOnly(true);
    MineTitle->setAccessibleName(QStringLiteral("عنوانی که نوشته‌اید"));
    MineTitle->setMinimumWidth(300);
    MineLabel->setBuddy(MineTitle);
    layout->addWidget(MineLabel, 1, 0);
    layout->addWidget(MineTitle, 1, 1);

    OtherLabel = new QLabel(QStringLiteral("عنوان ویرایشگر دیگر (در این میان ذخیره شده):"), this);
    OtherLabel->setObjectName(QStringLiteral("OtherLabel"));
    QFont bold = OtherLabel->font();
    bold.setBold(true);
    OtherLabel->setFont(bold);
    OtherTitle = new QLineEdit(other, this);
    OtherTitle->setObjectName(QStringLiteral("OtherTitle"));
    OtherTitle->setReadOnly(true);
    OtherTitle->setAccessibleName(QStringLiteral("عنوان ویرایشگر دیگر"));
    // Marked as not the user's own, as the question editor marks another editor's text.
    OtherTitle->setStyleSheet(
        QStringLiteral("QLineEdit { background: rgb(255, 246, 222); border: 2px solid rgb(214, 160, 60); }"));
    OtherLabel->setBuddy(OtherTitle);
    layout->addWidget(OtherLabel, 2, 0);
    layout->addWidget(OtherTitle, 2, 1);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    KeepMineButton = new QPushButton(QStringLiteral("عنوان من بماند"), this);
    KeepMineButton->setObjectName(QStringLiteral("KeepMineButton"));
    TakeOtherButton = new QPushButton(QStringLiteral("عنوان ویرایشگر دیگر"), this);
    TakeOtherButton->setObjectName(QStringLiteral("TakeOtherButton"));
    KeepBothButton = new QPushButton(QStringLiteral("هر دو، برای ویرایش"), this);
    KeepBothButton->setObjectName(QStringLiteral("KeepBothButton"));
    CancelButton = new QPushButton(QStringLiteral("ادامهٔ نوشتن"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Each button's answer is fixed in this table; a new button needs a row here to be laid out
    // and connected by the loop below.
    const std::pair<QPushButton *, Choice> buttons[] = {{KeepMineButton, Choice::Mine},
                                                        {TakeOtherButton, Choice::Other},
                                                        {KeepBothButton, Choice::Both},
                                                        {CancelButton, Choice::KeepTyping}};
    for (const auto &[button, choice] : buttons) {
        // Enter chooses nothing by itself: each way drops or writes a title.
        button->setAutoDefault(false);
        bar->addWidget(button);
        // The init-capture copies the value: before C++20 a lambda cannot capture a structured
        // binding by name, and the copy outlives the loop.
        connect(button, &QPushButton::clicked, this, [this, choice = choice] { choose(choice); });
    }
    // Index 3 is the place after the three title buttons, so the row becomes Mine, Other, Both,
    // stretch, KeepTyping, which sets the button that decides nothing apart.
    bar->insertStretch(3, 1);
    layout->addLayout(bar, 3, 0, 1, 2);
    // Room for two long titles, within a small screen.
    setMinimumWidth(560);
}

TfTitleConflict::Choice TfTitleConflict::ask()
{
    // Reset before each run, because Escape and the window's close button end the dialog without
    // going through choose. Without it, a second ask closed that way would return the first one's
    // answer. The result of exec is not needed, as m_choice tells more than accepted or rejected.
    m_choice = Choice::KeepTyping;
    exec();
    return m_choice;
}

// Joined on one line, as a line edit holds no line breaks: "A" and "B" give "A / B". With one side
// empty the other comes back alone, without the slash.
QString TfTitleConflict::joined(const QString &typed, const QString &other)
{
    if (typed.isEmpty())
        return other;
    if (other.isEmpty())
        return typed;
    return typed + QStringLiteral(" / ") + other;
}

void TfTitleConflict::choose(Choice choice)
{
    // Recorded before accept or reject, which end the exec that ask is waiting in.
    m_choice = choice;
    if (choice == Choice::KeepTyping)
        reject();
    else
        accept();
}
