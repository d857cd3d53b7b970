#pragma once
#include <QStyledItemDelegate>

// Draws each item's text in its own direction: a row that starts in a Latin script reads left
// to right, a Persian one right to left, whatever the view's layout direction. The alignment
// is the model's, so an absolute right alignment keeps every row flush right.
class ReadingOrderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
