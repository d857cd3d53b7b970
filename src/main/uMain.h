#pragma once
#include <QDialog>

// The main window: the hub once a reader has entered or an administrator has signed in.
class TfMain : public QDialog
{
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);

    QWidget *RzPanel1;

private:
    void FormCreate();
};
