#pragma once
#include <QTextBrowser>

class RVStyle;

// A read-only rich-text view drawing with a shared style sheet. When the style sheet
// changes, the text already on show takes the new styles at once.
class RichView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit RichView(QWidget *parent = nullptr);

    void setStyleSheetObject(RVStyle *style);
    RVStyle *styleSheetObject() const { return m_style; }
    // Lays the document out for the current width and scrolls to the top.
    void formatAndScrollToTop();
    void setTiledBackground(const QImage &tile);
    // The plain Unicode text of the selection; empty when nothing is selected.
    QString selectedText() const;

protected:
    // Draws the document as the text edit does, but never the caret: Qt draws a small
    // direction tick beside even a zero-width caret, which a read-only view must not show.
    void paintEvent(QPaintEvent *event) override;

private:
    void restyle();
    RVStyle *m_style = nullptr;
};
