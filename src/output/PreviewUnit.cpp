/*
 * Shows a document as printed pages in a dialog and lets the user page, zoom and print. preview()
 * formats the document into RVPrint, and the preview widget then calls back to have those pages
 * painted, so formatting must come before each repaint. Paging and zooming act on rvpp, which
 * holds the real state; the toolbar is brought in line with it afterwards. m_statusPage and
 * m_percent remember what the toolbar last showed, so that previewChanged() rewrites it only on a
 * real difference.
 */
#include "output/PreviewUnit.h"
#include "platform/application.h"
#include "core/appearance.h"
#include "core/artwork.h"
#include "core/documentoutput.h"
#include "output/documentprint.h"
#include "core/persiandigits.h"
#include "platform/platform.h"
#include "widgets/persiandigitsbox.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The tag is kept as a dynamic property, which btnPrintFirstClick() reads back to learn which step
// was asked for.
QToolButton *pageButton(QWidget *parent, const char *name, int tag, const QIcon &icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setProperty("tag", tag);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
}

// The printer has no parent to delete it, so the destructor does. The preview widget keeps using
// this same printer, which must therefore outlive it.
TPreviewForm::TPreviewForm(Platform &platform, QWidget *owner)
    : QDialog(owner), m_platform(platform), m_printer(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("پیش نمایش چاپ"));
    setLayoutDirection(Qt::RightToLeft);
    QFont base = Appearance::baseFont();
    base.setPointSize(9);
    setFont(base);
    resize(624, 546);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(38);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(Panel1);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(6, 2, 6, 2);
    bar->setSpacing(4);

    // Right to left: the status comes first, on the right side of the toolbar.
    lblPrintPreviewStatus = new QLabel(QStringLiteral("صفحه"), Panel1);
    lblPrintPreviewStatus->setObjectName(QStringLiteral("lblPrintPreviewStatus"));
    lblPrintPreviewStatus->setAlignment(Qt::AlignCenter);
    lblPrintPreviewStatus->setMinimumWidth(70);
    bar->addWidget(lblPrintPreviewStatus);

    btnPrintFirst = pageButton(Panel1, "btnPrintFirst", DocumentOutput::FirstPage,
                               Artwork::pageStepIcon(Artwork::Step::First), QStringLiteral("صفحه اول"));
    btnPrintPrior = pageButton(Panel1, "btnPrintPrior", DocumentOutput::PriorPage,
                               Artwork::pageStepIcon(Artwork::Step::Prior), QStringLiteral("صفحه قبل"));
    btnPrintNext = pageButton(Panel1, "btnPrintNext", DocumentOutput::NextPage,
                              Artwork::pageStepIcon(Artwork::Step::Next), QStringLiteral("صفحه بعد"));
    btnPrintLast = pageButton(Panel1, "btnPrintLast", DocumentOutput::LastPage,
                              Artwork::pageStepIcon(Artwork::Step::Last), QStringLiteral("صفحه آخر"));
    for (QToolButton *b : {btnPrintFirst, btnPrintPrior, btnPrintNext, btnPrintLast}) {
        bar->addWidget(b);
        // One handler serves the four buttons; the captured pointer tells it which was clicked.
        connectGuarded(b, &QToolButton::clicked, this, [this, b] { btnPrintFirstClick(b); });
    }

    cmbZoom = new QComboBox(Panel1);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->setEditable(true);
    // Typed percentages are applied without joining the list.
    cmbZoom->setInsertPolicy(QComboBox::NoInsert);
    cmbZoom->setMaxVisibleItems(20);
    cmbZoom->setFixedWidth(86);
    for (int percent : {200, 150, 100, 75, 50, 25, 10})
        cmbZoom->addItem(percentText(percent));
    cmbZoom->addItems({QStringLiteral("عرض صفحه"), QStringLiteral("تمام صفحه")});
    // No entry is chosen yet; the text comes from noticeZoom() once a document is shown.
    cmbZoom->setCurrentIndex(-1);
    // A typed number is taken as typed: "5" is five, not the 50 % of the list.
    cmbZoom->setCompleter(nullptr);
    showTypedDigitsInPersian(cmbZoom->lineEdit());
    cmbZoom->installEventFilter(this);
    cmbZoom->lineEdit()->installEventFilter(this);
    // The activated signal comes from the user's choice and not from setEditText(), so writing the
    // percentage back into the box does not start another zoom.
    connectGuarded(cmbZoom, &QComboBox::activated, this, [this] { UpdateZoom(); });
    bar->addWidget(cmbZoom);

    btnPrint = pageButton(Panel1, "btnPrint", 0, QIcon(QPixmap::fromImage(Artwork::menuIcon(Artwork::MenuIcon::Print))),
                          QStringLiteral("چاپ"));
    btnPrint->setIconSize(QSize(25, 25));
    connectGuarded(btnPrint, &QToolButton::clicked, this, &TPreviewForm::btnPrintClick);
    bar->addWidget(btnPrint);
    bar->addStretch(1);

    RVPrint = new DocumentPrint(this);
    RVPrint->setObjectName(QStringLiteral("RVPrint"));
    rvpp = new QPrintPreviewWidget(m_printer, this);
    rvpp->setObjectName(QStringLiteral("rvpp"));
    rvpp->setLayoutDirection(Qt::LeftToRight);  // pages are laid out by the document itself
    layout->addWidget(rvpp, 1);
    // The graphics view is an inner child of the preview widget, found by its type. Mouse events
    // arrive at its viewport, so the filter for page clicks sits there and not on rvpp.
    if (auto *view = rvpp->findChild<QGraphicsView *>()) {
        view->setFrameStyle(QFrame::Box | QFrame::Plain);
        view->verticalScrollBar()->setSingleStep(20);
        view->viewport()->installEventFilter(this);
    }
    // Runs whenever the preview is rebuilt, as by updatePreview(). It paints what RVPrint has
    // already laid out, from page 1 to the last.
    connectGuarded(rvpp, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        QPainter painter(printer);
        RVPrint->drawPages(&painter, printer, 1, RVPrint->pagesCount(), DocumentPrint::Drawing::Glyphs);
    });
    connectGuarded(rvpp, &QPrintPreviewWidget::previewChanged, this, &TPreviewForm::previewChanged);

    // Centres the dialog on its owner's screen, or on the primary one without an owner. At 624 by
    // 546 its own centre is (311, 272), so on an available area of 1920 by 1040 starting at (0,
    // 0), with centre (959, 519), it moves to (648, 247).
    if (QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TPreviewForm::~TPreviewForm()
{
    // Going away hides the zoom box, whose editor then reports its text once more.
    disconnect(cmbZoom, nullptr, this, nullptr);
    // Without this a late focus loss would reach eventFilter() and run UpdateZoom() during the
    // teardown.
    cmbZoom->removeEventFilter(this);
    cmbZoom->lineEdit()->removeEventFilter(this);
    delete rvpp;  // before the printer it previews
    delete m_printer;
}

// The order matters: margins go in before formatting, and formatting comes before updatePreview(),
// which paints the result. The page count read by the status and the buttons also comes from that
// formatting. Each call returns the zoom to page width.
void TPreviewForm::preview(const QTextDocument &document)
{
    RVPrint->setRightMargin(15);
    RVPrint->setTopMargin(15);
    RVPrint->formatPages(document, m_printer);
    rvpp->updatePreview();
    showPageStatus();
    UpdatePrintPreviewControls();
    rvpp->setZoomMode(QPrintPreviewWidget::FitToWidth);
    noticeZoom();
}

// UpdateZoom() reads this text back from the box, so whatever is written here must stay readable
// there.
QString TPreviewForm::percentText(int percent)
{
    return persianNumber(percent) + QChar(0x066A);
}

void TPreviewForm::showPageStatus()
{
    // Remembered so that previewChanged() can tell when scrolling has moved to another page.
    m_statusPage = rvpp->currentPage();
    lblPrintPreviewStatus->setText(toPersianDigits(DocumentOutput::pageStatus(m_statusPage, RVPrint->pagesCount())));
}

void TPreviewForm::UpdatePrintPreviewControls()
{
    const auto b = DocumentOutput::pageButtons(rvpp->currentPage(), RVPrint->pagesCount());
    btnPrintFirst->setEnabled(b.first);
    btnPrintPrior->setEnabled(b.prior);
    btnPrintNext->setEnabled(b.next);
    btnPrintLast->setEnabled(b.last);
}

void TPreviewForm::btnPrintFirstClick(QAbstractButton *button)
{
    const int tag = button->property("tag").toInt();
    rvpp->setCurrentPage(DocumentOutput::pageForButton(tag, rvpp->currentPage(), RVPrint->pagesCount()));
    UpdatePrintPreviewControls();
    showPageStatus();
}

void TPreviewForm::UpdateZoom()
{
    // A call arriving while another is at work, for instance when focus moves during the message
    // box, is dropped. The flag is cleared at the end, so nothing in between may return early.
    if (m_inUpdateZoom)
        return;
    m_inUpdateZoom = true;
    // Persian or ASCII digits, with the Persian or the Latin percent sign.
    QString typed = toAsciiDigits(cmbZoom->currentText());
    typed.replace(QChar(0x066A), QLatin1Char('%'));
    const auto request = DocumentOutput::parseZoom(typed);
    switch (request.kind) {
    case DocumentOutput::ZoomRequest::FitWidth: rvpp->setZoomMode(QPrintPreviewWidget::FitToWidth); break;
    case DocumentOutput::ZoomRequest::FitPage: rvpp->setZoomMode(QPrintPreviewWidget::FitInView); break;
    // The preview takes a factor, not a percentage: 75 becomes 0.75.
    case DocumentOutput::ZoomRequest::Percent: rvpp->setZoomFactor(request.percent / 100.0); break;
    case DocumentOutput::ZoomRequest::OutOfRange:
        m_platform.showErrorBox(
            this, QStringLiteral("بزرگنمایی"),
            QStringLiteral("لطفا عددی بین %1 تا %2 وارد نمایید.")
                .arg(persianNumber(DocumentOutput::kMinZoom), persianNumber(DocumentOutput::kMaxZoom)));
        break;
    }
    // The box shows the percentage reached, even when the page was already at it; a refused
    // text stays for correcting.
    if (request.kind != DocumentOutput::ZoomRequest::OutOfRange) {
        // No real percentage is -1, so noticeZoom() is sure to rewrite the box. Otherwise a plain
        // 100 typed at 100 % would stay without its percent sign.
        m_percent = -1;
        noticeZoom();
        showReadingEdge();
    }
    m_inUpdateZoom = false;
}

void TPreviewForm::rvppZoomChanged()
{
    cmbZoom->setEditText(percentText(m_percent));
}

void TPreviewForm::showReadingEdge()
{
    // A page wider than the window opens at its right edge, where its lines begin.
    auto *view = rvpp->findChild<QGraphicsView *>();
    if (!view)
        return;
    QScrollBar *bar = view->horizontalScrollBar();
    bar->setValue(bar->maximum());
    // Set once more from the event loop, since the scroll range can still change after a zoom.
    // With the bar as context, the call lapses if the bar is deleted first.
    QTimer::singleShot(0, bar, [bar] { bar->setValue(bar->maximum()); });
}

void TPreviewForm::noticeZoom()
{
    // Compared as a whole percentage: a factor of 0.754 counts as 75. An unchanged value leaves
    // the box alone, so a text being typed survives preview changes that do not alter the zoom.
    const int percent = qRound(rvpp->zoomFactor() * 100);
    if (percent == m_percent)
        return;
    m_percent = percent;
    rvppZoomChanged();
}

void TPreviewForm::previewChanged()
{
    noticeZoom();
    // Scrolling through the pages changes the current page too.
    if (m_statusPage >= 0 && rvpp->currentPage() != m_statusPage) {
        showPageStatus();
        UpdatePrintPreviewControls();
    }
}

// Switches between 100 % and the zoom before it. From page width at 75 %, the first click stores
// that mode and goes to 100 %, and the second returns to page width, whatever percentage that now
// gives. A percentage set by number returns through the stored factor instead. At 100 % with a
// negative stored mode, the zoom stays.
void TPreviewForm::pageClicked()
{
    if (m_percent != 100) {
        // Stored before setZoomFactor(), which itself changes the mode to custom zoom.
        m_previousMode = rvpp->zoomMode();
        m_previousFactor = rvpp->zoomFactor();
        rvpp->setZoomFactor(1.0);
    } else if (m_previousMode == QPrintPreviewWidget::FitToWidth || m_previousMode == QPrintPreviewWidget::FitInView) {
        rvpp->setZoomMode(QPrintPreviewWidget::ZoomMode(m_previousMode));
    } else if (m_previousMode >= 0) {
        rvpp->setZoomFactor(m_previousFactor);
    }
    noticeZoom();
    showReadingEdge();
}

void TPreviewForm::btnPrintClick()
{
    const int count = RVPrint->pagesCount();
    // The dialog gets the document's page range with all pages preselected. Cancelling it returns
    // before anything is printed or laid out again.
    m_printer->setFromTo(1, count);
    m_printer->setPrintRange(QPrinter::AllPages);
    if (!m_platform.printDialog(this, m_printer))
        return;
    RVPrint->print(m_printer, rvpp->currentPage());
    // Printing laid the pages out for the printer as the dialog left it; show the same pages.
    rvpp->updatePreview();
    showPageStatus();
    UpdatePrintPreviewControls();
}

// Watches the zoom box, its line edit and the page viewport. Enter in the box is consumed once
// applied; the other events, mouse clicks included, go on to their usual handling.
bool TPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == cmbZoom || watched == cmbZoom->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            UpdateZoom();
            return true;
        }
    }
    if ((watched == cmbZoom || watched == cmbZoom->lineEdit()) && event->type() == QEvent::FocusOut) {
        // Leaving the box for another control of this window; a message box or a popup taking
        // the focus is no leaving, or the message would call itself up again.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only the box's own event counts, so a loss of focus seen on its line edit as well does
        // not apply the zoom twice.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && watched == cmbZoom)
            UpdateZoom();
    }
    if (rvpp && watched != cmbZoom && watched != cmbZoom->lineEdit()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton)
                m_pressedAt = e->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A release counts as a click when the pointer moved less than 4 pixels, across and
            // down added together. From (100, 50) to (102, 51) is 3 and zooms; to (102, 52) is 4
            // and is taken as a drag.
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton && (e->position().toPoint() - m_pressedAt).manhattanLength() < 4)
                pageClicked();
        }
    }
    return QDialog::eventFilter(watched, event);
}
