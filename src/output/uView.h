#pragma once
#include <QDialog>

class RichView;

// The page window: a read-only rich-text window into which the main window loads one of its
// information pages before showing it. Fonts, colours and alignments come from the page.
class TfView : public QDialog
{
    Q_OBJECT
public:
    explicit TfView(QWidget *parent = nullptr);

    RichView *RichView1;

protected:
    void showEvent(QShowEvent *event) override;
};

extern TfView *fView;
