#pragma once
#include <QMarginsF>
#include <QObject>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;

// The print component of the preview: a print copy of a view's document laid out in pages for
// a printer, drawn page by page into the preview or onto paper. The copy has no background, so
// neither the preview nor the paper shows the view's tiled picture.
class DocumentPrint : public QObject
{
    Q_OBJECT
public:
    explicit DocumentPrint(QObject *parent = nullptr);
    ~DocumentPrint() override;

    // In millimetres; 20 on all four sides until changed.
    QMarginsF margins() const { return m_margins; }
    void setLeftMargin(qreal mm) { m_margins.setLeft(mm); }
    void setRightMargin(qreal mm) { m_margins.setRight(mm); }
    void setTopMargin(qreal mm) { m_margins.setTop(mm); }
    void setBottomMargin(qreal mm) { m_margins.setBottom(mm); }

    // Puts the margins on the printer and lays a copy of the document out on its pages.
    void formatPages(const QTextDocument &source, QPrinter *printer);
    int pagesCount() const;
    // Layout: the document layout draws the text, as on paper. Glyphs: every line is drawn as
    // positioned glyphs, for a painter that records what it is given (the preview).
    enum class Drawing { Layout, Glyphs };
    // Draws the pages first..last (1-based) onto a painter open on the printer, with a new page
    // between two pages.
    void drawPages(QPainter *painter, QPrinter *printer, int first, int last, Drawing drawing) const;
    // Prints what the printer's range asks for (all pages, a page range, the current page; a
    // selection prints nothing) with its copies and collation. False when nothing was printed.
    bool print(QPrinter *printer, int currentPage);

private:
    void layOut(QPrinter *printer);
    void drawPage(QPainter *painter, int page, Drawing drawing) const;
    void drawGlyphs(QPainter *painter, const QRectF &onDocument) const;

    QMarginsF m_margins{20, 20, 20, 20};
    std::unique_ptr<QTextDocument> m_copy;
    const QTextDocument *m_source = nullptr;
};
