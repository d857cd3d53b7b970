/*
 * Keeps its own clone of a text document, laid out in pages at a printer's resolution, and draws
 * it page by page. formatPages comes first: it stores the source, sets the margins and builds the
 * clone that drawPages reads. print clones the same source again, turns the printer's range, order
 * and copies into one list of page numbers, and draws them in turn. Both ways meet in drawPage,
 * which uses either Qt's document layout or drawGlyphs.
 */
#include "output/documentprint.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QGlyphRun>
#include <QPrinter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QVector>

#include <algorithm>

DocumentPrint::DocumentPrint(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("RVPrint"));
}

DocumentPrint::~DocumentPrint() = default;

// The source is kept as a bare pointer and print clones it again, so it has to outlive the last
// print call. Margins are set before layOut, which takes the page size from the area they leave.
void DocumentPrint::formatPages(const QTextDocument &source, QPrinter *printer)
{
    m_source = &source;
    printer->setPageMargins(m_margins, QPageLayout::Millimeter);
    layOut(printer);
}

void DocumentPrint::layOut(QPrinter *printer)
{
    m_copy.reset(m_source->clone());
    // Laid out at the printer's resolution, so that what is previewed is what is printed.
    m_copy->documentLayout()->setPaintDevice(printer);
    // The printer's margins already frame the text; the document's own would narrow the page a
    // second time.
    m_copy->setDocumentMargin(0);
    QTextFrameFormat root = m_copy->rootFrame()->frameFormat();
    root.clearBackground();
    // Room a window keeps beside its own buttons is no part of the page.
    root.setLeftMargin(0);
    m_copy->rootFrame()->setFrameFormat(root);
    m_copy->setPageSize(printer->pageRect(QPrinter::DevicePixel).size());
}

int DocumentPrint::pagesCount() const
{
    return m_copy ? m_copy->pageCount() : 0;
}

// Pages count from 1 and lie one below another in the document: with a height of 1000, page 3 is
// the band from 2000 to 3000, moved up by 2000. The clip is set before the shift and so is in page
// coordinates. m_copy must exist: drawPages checks it, print lays it out first.
void DocumentPrint::drawPage(QPainter *painter, int page, Drawing drawing) const
{
    const QSizeF size = m_copy->pageSize();
    const QRectF onDocument(0, (page - 1) * size.height(), size.width(), size.height());
    painter->save();
    painter->setClipRect(QRectF(QPointF(0, 0), size));
    painter->translate(0, -onDocument.top());
    if (drawing == Drawing::Layout) {
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = onDocument;
        context.palette.setColor(QPalette::Text, Qt::black);
        m_copy->documentLayout()->draw(painter, context);
    } else {
        drawGlyphs(painter, onDocument);
    }
    painter->restore();
}

// The preview records pages as pictures, and a picture replays a recorded text item as a
// left-to-right string, which puts the neutral characters of a right-to-left line in the wrong
// place. Positioned glyphs are recorded as outlines and come back exactly as laid out.
void DocumentPrint::drawGlyphs(QPainter *painter, const QRectF &onDocument) const
{
    QAbstractTextDocumentLayout *layout = m_copy->documentLayout();
    const qreal width = m_copy->pageSize().width();
    for (QTextBlock block = m_copy->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        if (!blockRect.intersects(onDocument))
            continue;
        const QTextBlockFormat format = block.blockFormat();
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            const QTextLength length = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
            const qreal ruleWidth = length.type() == QTextLength::PercentageLength ? width * length.rawValue() / 100
                                                                                   : length.value(width);
            // A block of length 1 holds nothing but its separator, so the rule runs through its
            // middle; otherwise it goes along the bottom edge, under the text.
            const qreal y = block.length() == 1 ? blockRect.center().y() : blockRect.bottom();
            painter->setPen(QPen(QColor(160, 160, 160), 0));
            painter->drawLine(QLineF(blockRect.left(), y, blockRect.left() + ruleWidth, y));
        }
        QTextLayout *text = block.layout();
        const QPointF origin = text->position();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            if (!line.rect().translated(origin).intersects(onDocument))
                continue;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat chars = fragment.charFormat();
                const QBrush brush = chars.foreground();
                painter->setPen(brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color());
                // glyphRuns counts from the start of the block, a fragment's position from the
                // start of the document: a fragment at 125 in a block at 120 begins at 5. A
                // fragment that wraps yields just its glyphs on this line.
                const auto runs = line.glyphRuns(fragment.position() - block.position(), fragment.length());
                for (const QGlyphRun &run : runs)
                    painter->drawGlyphRun(origin, run);
            }
        }
    }
}

void DocumentPrint::drawPages(QPainter *painter, QPrinter *printer, int first, int last, Drawing drawing) const
{
    if (!m_copy)
        return;
    for (int page = first; page <= last; ++page) {
        if (page != first)
            printer->newPage();
        drawPage(painter, page, drawing);
    }
}

bool DocumentPrint::print(QPrinter *printer, int currentPage)
{
    if (!m_source)
        return false;
    // The dialog may have changed the printer, its paper or its resolution.
    layOut(printer);
    const int count = pagesCount();
    int first = 1;
    int last = count;
    switch (printer->printRange()) {
    case QPrinter::AllPages: break;
    case QPrinter::PageRange:
        // Zero means a bound is not set. With 5 pages, 3 to 9 becomes 3 to 5, while 7 to 9 becomes
        // 7 to 5 and prints nothing.
        first = std::max(1, printer->fromPage());
        last = std::min(count, printer->toPage() > 0 ? printer->toPage() : count);
        break;
    case QPrinter::CurrentPage: first = last = std::clamp(currentPage, 1, count); break;
    case QPrinter::Selection: return false;
    }
    if (first > last)
        return false;

    QVector<int> pages;
    for (int p = first; p <= last; ++p)
        pages << p;
    if (printer->pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    // A printer that makes copies itself gets the pages once.
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    // Pages 1 and 2 in two copies give 1 2 1 2 when collated and 1 1 2 2 when not; with the last
    // page first, 2 1 2 1 and 2 2 1 1.
    QVector<int> sequence;
    if (printer->collateCopies()) {
        for (int c = 0; c < copies; ++c)
            sequence += pages;
    } else {
        for (int p : std::as_const(pages))
            for (int c = 0; c < copies; ++c)
                sequence << p;
    }

    printer->setDocName(QStringLiteral("Test"));
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    for (int i = 0; i < sequence.size(); ++i) {
        // begin has already opened the first page, so a new one is needed only between pages.
        if (i > 0)
            printer->newPage();
        drawPage(&painter, sequence[i], Drawing::Layout);
    }
    return painter.end();
}
