#pragma once
#include <QDialog>

class RichView;

// The page window: a read-only rich-text window that shows one of the information pages. Fonts, colours and alignments come from the page.
class TfView : public QDialog
{
    Q_OBJECT
public:
    explicit TfView(QWidget *parent = nullptr);

    // Cleared, loaded, laid out and shown modally with the caption; a page that cannot be read
    // leaves the window empty, and it still opens.
    void showPage(const QString &path, const QString &caption);

protected:
    void showEvent(QShowEvent *event) override;

private:
    RichView *RichView1;
};
