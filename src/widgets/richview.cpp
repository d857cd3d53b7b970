/*
 * Shows a read-only, right-to-left rich text document whose numbered styles can change while it is
 * open. The style object's changed signal runs restyle, which rewrites the character formats in
 * place. Painting is done here instead of in QTextBrowser, so that extra marks and the reader's
 * selection are drawn in a set order and without a caret.
 */
#include "widgets/richview.h"
#include "core/longtext.h"
#include "core/rvstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

RichView::RichView(QWidget *parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    // Tab goes on to the next control rather than from link to link.
    setTabChangesFocus(true);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    // Must follow setReadOnly, which sets interaction flags of its own. With no link flags here,
    // links react to neither mouse nor keyboard.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing can be typed here: no caret, while the keyboard still selects for copying.
    setCursorWidth(0);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void RichView::setStyleSheetObject(RVStyle *style)
{
    // Cuts the old style off first, so that its later changes no longer restyle this view.
    if (m_style)
        disconnect(m_style, nullptr, this, nullptr);
    m_style = style;
    if (m_style)
        connect(m_style, &RVStyle::changed, this, &RichView::restyle);
}

void RichView::restyle()
{
    QTextDocument *doc = document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int number = RVStyle::styleNumber(fragment.charFormat());
            // Text that carries no style number keeps the format it has.
            if (number < 0)
                continue;
            QTextCursor c(doc);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(m_style->charFormat(number));
        }
    }
    // The formats just set replace the marks that keep long paragraphs' words whole.
    LongText::keepWordsWhole(doc);
    viewport()->update();
}

void RichView::formatAndScrollToTop()
{
    // The text is laid out to the viewport's width first, since the layout decides the ranges of
    // the scroll bars set next.
    document()->setTextWidth(viewport()->width());
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void RichView::setTiledBackground(const QImage &tile)
{
    QPalette pal = viewport()->palette();
    pal.setBrush(QPalette::Base, QBrush(tile));
    viewport()->setPalette(pal);
    // paintEvent takes its colours from the view's palette while the background comes from the
    // viewport's, so both are set.
    setPalette(pal);
}

QString RichView::selectedText() const
{
    QString text = textCursor().selectedText();
    // QTextCursor marks the breaks in a selection with Unicode separators, not newlines; each
    // becomes a CR LF pair.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void RichView::paintEvent(QPaintEvent *event)
{
    if (!isReadOnly()) {
        QTextBrowser::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const QScrollBar *h = horizontalScrollBar();
    // Right to left, the bar's minimum stands for the right edge: with a maximum of 300, value 0
    // gives an offset of 300.
    const int xOffset = isRightToLeft() ? h->maximum() - h->value() : h->value();
    const int yOffset = verticalScrollBar()->value();
    QRect clip = event->rect();
    painter.translate(-xOffset, -yOffset);
    // The clip moves opposite to the painter, into document coordinates: scrolled down by 200, an
    // exposed strip from 0 to 50 becomes 200 to 250.
    clip.translate(xOffset, yOffset);
    painter.setClipRect(clip, Qt::IntersectClip);

    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette = palette();
    context.cursorPosition = -1;
    for (const QTextEdit::ExtraSelection &mark : extraSelections())
        context.selections << QAbstractTextDocumentLayout::Selection{mark.cursor, mark.format};
    // The reader's own selection goes over the marks, in the palette's selection colours.
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = cursor;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        context.selections << selection;
    }
    document()->documentLayout()->draw(&painter, context);
}
