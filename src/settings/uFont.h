#pragma once
#include <QDialog>

class TfFont : public QDialog
{
    Q_OBJECT
public:
    explicit TfFont(QWidget *parent = nullptr);
};

extern TfFont *fFont;
