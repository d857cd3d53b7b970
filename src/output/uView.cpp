#include "uView.h"

TfView *fView = nullptr;

TfView::TfView(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fView"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral(""));
}
