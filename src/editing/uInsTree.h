#pragma once
#include <QDialog>

class TfInsTree : public QDialog
{
    Q_OBJECT
public:
    explicit TfInsTree(QWidget *parent = nullptr);
};

extern TfInsTree *fInsTree;
