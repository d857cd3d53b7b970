#include "platform/readingorder.h"

void ReadingOrderDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty())
        return;
    const Qt::LayoutDirection own = option->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    // A relative alignment would follow the text's own direction from here on; it keeps the
    // side the view's direction gave it.
    if (!(option->displayAlignment & Qt::AlignAbsolute) && own != option->direction)
        option->displayAlignment = QStyle::visualAlignment(option->direction, option->displayAlignment)
            | Qt::AlignAbsolute;
    option->direction = own;
}
