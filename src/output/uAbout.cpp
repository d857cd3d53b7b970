#include "uAbout.h"

TfAbout *fAbout = nullptr;

TfAbout::TfAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fAbout"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("درباره نرم افزار"));
}
