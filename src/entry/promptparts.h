#pragma once
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// The parts the entry's password prompts share: a note across the top, wrapped at the prompt's
// width, and the two buttons centred on the last row.
inline QLabel *addPromptNote(QGridLayout *grid, const QString &text)
{
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setVerticalSpacing(8);
    auto *note = new QLabel(text, grid->parentWidget());
    note->setObjectName(QStringLiteral("NoteLabel"));
    note->setWordWrap(true);
    note->setFixedWidth(320);
    note->setContentsMargins(0, 0, 0, 6);
    grid->addWidget(note, 0, 0, 1, 2);
    return note;
}

// ok is the default button; other (later, cancel) never takes Enter.
inline void addPromptButtons(QGridLayout *grid, int row, QPushButton *ok, QPushButton *other)
{
    ok->setDefault(true);
    other->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(other);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
