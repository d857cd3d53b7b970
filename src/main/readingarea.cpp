/*
 * Shows the current question in a text view, with a floating panel of four buttons and a context
 * menu beside it. The buttons only emit signals, so moving to another question or page is left to
 * whoever listens. compose() fills the view through the context, restores the left margin, lays
 * the text out and then marks a search's matches. markFound() merely notes what to mark, so it has
 * to run before the compose() that shows the question.
 */
#include "main/readingarea.h"
#include "core/documentoutput.h"
#include "context/appcontext.h"
#include "data/uDM.h"
#include "output/outputcommands.h"
#include "platform/application.h"
#include "search/searchhighlight.h"
#include "store/table.h"
#include "widgets/menuiconstyle.h"
#include "widgets/picturebutton.h"
#include "widgets/richview.h"

#include <QFrame>
#include <QShortcut>
#include <QTextFrame>
#include <QVBoxLayout>

ReadingArea::ReadingArea(AppContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("TabView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichView1 = new RichView(this);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    RichView1->setAccessibleName(QStringLiteral("متن سوال و پاسخ"));
    RichView1->setStyleSheetObject(&m_context.documentStyle());
    RichView1->setTiledBackground(AppContext::paperTile());
    layout->addWidget(RichView1);

    // Floats over the view's lower left corner, kept there as the page resizes.
    ViewButtonPanel = new QFrame(this);
    ViewButtonPanel->setObjectName(QStringLiteral("ViewButtonPanel"));
    ViewButtonPanel->setGeometry(19, 229, 29, 105);
    ViewButtonPanel->setStyleSheet(QStringLiteral(
        "#ViewButtonPanel { background: rgb(228, 237, 248); border: 1px solid rgb(160, 180, 205); border-radius: 6px; }"));
    using B = Artwork::Button;
    const QSize small(23, 23);
    RzToolbarButton13 = new PictureButton(B::View, small, QStringLiteral("RzToolbarButton13"), QStringLiteral("نمایش"),
                                          ViewButtonPanel);
    RzToolbarButton14 = new PictureButton(B::NextQuestion, small, QStringLiteral("RzToolbarButton14"),
                                          QStringLiteral("سوال بعدی"), ViewButtonPanel);
    RzToolbarButton15 = new PictureButton(B::PreviousQuestion, small, QStringLiteral("RzToolbarButton15"),
                                          QStringLiteral("سوال قبلی"), ViewButtonPanel);
    RzToolbarButton16 = new PictureButton(B::BackToList, small, QStringLiteral("RzToolbarButton16"),
                                          QStringLiteral("لیست سوالات"), ViewButtonPanel);
    // The buttons stand at 3, 28, 53 and 78; the last ends at 101, inside the panel's height of
    // 105. A fifth would need a panel 25 pixels taller.
    int top = 3;
    for (PictureButton *b : {RzToolbarButton13, RzToolbarButton14, RzToolbarButton15, RzToolbarButton16}) {
        b->move(3, top);
        top += 25;
    }
    connect(RzToolbarButton13, &PictureButton::clicked, this, &ReadingArea::enlargeRequested);
    connect(RzToolbarButton14, &PictureButton::clicked, this, &ReadingArea::nextRequested);
    connect(RzToolbarButton15, &PictureButton::clicked, this, &ReadingArea::priorRequested);
    connect(RzToolbarButton16, &PictureButton::clicked, this, &ReadingArea::listRequested);

    // Copy and save as RTF; the print item is there, hidden, as in the other question views.
    using M = Artwork::MenuIcon;
    PopupMenu2 = pictureMenu(this, "PopupMenu2");
    N5 = addMenuItem(PopupMenu2, "N5", QStringLiteral("کپی"), M::Copy);
    rtf1 = addMenuItem(PopupMenu2, "rtf1", DocumentOutput::saveCommandText(), M::Save);
    N6 = addMenuItem(PopupMenu2, "N6", QStringLiteral("چاپ"), M::Print);
    OutputCommands::attach(m_context.platform(), RichView1, N5, rtf1, N6, this);
    connectGuarded(RichView1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint &pos) { PopupMenu2->exec(RichView1->viewport()->mapToGlobal(pos)); });

    // Made after RichView1, which it works on, and before any compose() can use it.
    m_marks = std::make_unique<SearchHighlight::Marks>(RichView1);
    // Only while this page is on show.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] {
        if (isVisible())
            m_marks->next();
    });
    auto *prior = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(prior, &QShortcut::activated, this, [this] {
        if (isVisible())
            m_marks->prior();
    });
}

// Defined here because the header only declares Marks, and the unique_ptr needs the full type to
// delete it. Members go before the base class deletes the child widgets, so RichView1 still exists
// while the marks are destroyed.
ReadingArea::~ReadingArea() = default;

// The text is composed first, since the margin, the layout and the marks all apply to the document
// then in the view.
void ReadingArea::compose()
{
    m_context.composeQuestion(RichView1);
    keepTextBesidePanel();
    RichView1->formatAndScrollToTop();
    // A search's marks belong to the question it found, and end when another one is shown.
    Table *questions = &m_context.dm().questions();
    // The table is checked for being open and having rows before its ID is read. With no current
    // question the search counts as not found, and its note is dropped like any other mismatch.
    const bool found = m_found && questions->isActive() && questions->recordCount() > 0
        && questions->fieldByName(QStringLiteral("ID")).asInteger() == m_found->questionId;
    // Dropping the note makes the marks last for one stay: after markFound(7), composing 7 marks
    // it, composing 8 forgets the search, and returning to 7 shows no marks.
    if (!found)
        m_found.reset();
    m_marks->show(found ? &m_found->expression : nullptr);
}

// Draws nothing itself; a second call before compose() replaces the first.
void ReadingArea::markFound(qint64 questionId, const SearchExpression &expression)
{
    m_found = Found{questionId, expression};
}

const QList<QTextCursor> &ReadingArea::foundMatches() const
{
    return m_marks->matches();
}

int ReadingArea::currentFoundMatch() const
{
    return m_marks->current();
}

void ReadingArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the vertical place changes: in a page 369 high the panel's top goes to 369 - 105 - 9 =
    // 255.
    ViewButtonPanel->move(19, height() - ViewButtonPanel->height() - 9);
    keepTextBesidePanel();
}

void ReadingArea::keepTextBesidePanel()
{
    // The button panel floats over the view's left side, where right-to-left lines end: the
    // text keeps a margin as wide as the panel there.
    QTextFrame *root = RichView1->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // right() is the last pixel inside the panel, hence the + 1. With the panel at 19, 29 wide,
    // and the view at 0, this gives 47 + 1 - 0 + 4 = 52, four pixels clear of the panel.
    const int margin = ViewButtonPanel->geometry().right() + 1 - RichView1->geometry().left() + 4;
    // Setting a frame format makes the document lay itself out again, so a resize that leaves the
    // margin as it was stops here.
    if (qFuzzyCompare(format.leftMargin(), qreal(margin)))
        return;
    format.setLeftMargin(margin);
    root->setFrameFormat(format);
}
