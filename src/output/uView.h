#pragma once
#include <QDialog>

class TfView : public QDialog
{
    Q_OBJECT
public:
    explicit TfView(QWidget *parent = nullptr);
};

extern TfView *fView;
