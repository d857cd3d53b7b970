#pragma once
#include <QDialog>

class TfSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfSearch(QWidget *parent = nullptr);
};

extern TfSearch *fSearch;
