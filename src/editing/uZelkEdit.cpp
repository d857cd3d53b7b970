#include "uZelkEdit.h"

TfZelkEdit *fZelkEdit = nullptr;

TfZelkEdit::TfZelkEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fZelkEdit"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("پرسش"));
}
