#include "uFont.h"

TfFont *fFont = nullptr;

TfFont::TfFont(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fFont"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("تنظيمات فونت"));
}
