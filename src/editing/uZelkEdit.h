#pragma once
#include <QDialog>

class TfZelkEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfZelkEdit(QWidget *parent = nullptr);
};

extern TfZelkEdit *fZelkEdit;
