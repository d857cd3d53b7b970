#pragma once
#include <QDialog>

class TfColor : public QDialog
{
    Q_OBJECT
public:
    explicit TfColor(QWidget *parent = nullptr);
};

extern TfColor *fColor;
