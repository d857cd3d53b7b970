#include "uPassword.h"

TfPassword *fPassword = nullptr;

TfPassword::TfPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fPassword"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("تغییر کلمه عبور"));
}
