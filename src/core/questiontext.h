#pragma once
#include <QString>

// The list title of a question: the text without leading and trailing blanks (any character
// up to the space), cut to 500 UTF-16 units without splitting a surrogate pair.
QString questionListTitle(const QString &question);
constexpr int kListTitleLength = 500;
