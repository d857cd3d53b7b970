#pragma once
#include <QDialog>

class TMoveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMoveForm(QWidget *parent = nullptr);
};

extern TMoveForm *MoveForm;
