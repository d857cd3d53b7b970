/*
 * Fills an editable combo box with the installed font families and reads or sets the name in its
 * edit field, which need not be in the list.
 */
#include "widgets/fontnamebox.h"

#include <QCompleter>
#include <QFontDatabase>
#include <QLineEdit>

FontNameBox::FontNameBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(16);
    // A scrolling list of that many rows, not one as tall as the screen.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    addItems(QFontDatabase::families());
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    completer()->setCompletionMode(QCompleter::PopupCompletion);
}

QString FontNameBox::fontName() const
{
    return currentText().trimmed();
}

void FontNameBox::setFontName(const QString &name)
{
    const QString family = name.trimmed();
    if (family.isEmpty()) {
        setCurrentIndex(-1);
        setEditText(QString());
        return;
    }
    // MatchFixedString compares whole names without regard to case, so a differently cased name
    // selects the listed spelling instead of adding a second entry.
    int index = findText(family, Qt::MatchFixedString);
    if (index < 0) {
        insertItem(0, family);
        index = 0;
    }
    setCurrentIndex(index);
}
