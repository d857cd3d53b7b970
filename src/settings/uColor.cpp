#include "uColor.h"

TfColor *fColor = nullptr;

TfColor::TfColor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fColor"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب رنگ"));
}
