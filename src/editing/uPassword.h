#pragma once
#include <QDialog>

class TfPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfPassword(QWidget *parent = nullptr);
};

extern TfPassword *fPassword;
