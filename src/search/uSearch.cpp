#include "uSearch.h"

TfSearch *fSearch = nullptr;

TfSearch::TfSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fSearch"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("جستجو"));
}
