#include "uInsTree.h"

TfInsTree *fInsTree = nullptr;

TfInsTree::TfInsTree(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fInsTree"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("درج شاخه"));
}
