#include "MoveUnit.h"

TMoveForm *MoveForm = nullptr;

TMoveForm::TMoveForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MoveForm"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب شاخه"));
}
