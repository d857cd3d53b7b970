/*
 * Shows a frameless window filled by a stored picture and cut to its outline, with a close button
 * and a line naming the knowledge base on top. The constructor builds everything at full banner
 * size; showEvent then fits the size to the screen, cuts the outline if that is due and centres
 * the window, in that order. m_outlineCut links the steps: fitBanner clears it when the size
 * changes, cutOutline sets it. Dragging runs through an event filter on the picture.
 */
#include "output/uAbout.h"
#include "platform/application.h"
#include "core/artwork.h"
#include "widgets/imagebox.h"
#include "core/pictureoutline.h"
#include "widgets/picturebutton.h"
#include "store/table.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "context/appcontext.h"

#include <QDir>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace {
const QSize kBanner(870, 210);
}

TfAbout::TfAbout(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("درباره نرم افزار"));
    setFixedSize(kBanner);

    RzFormShape1 = new ImageBox(this);
    RzFormShape1->setObjectName(QStringLiteral("RzFormShape1"));
    RzFormShape1->setGeometry(QRect(QPoint(0, 0), kBanner));
    // The picture covers the whole window beneath the button and the label, so presses meant for
    // dragging arrive there and not at the dialog.
    RzFormShape1->installEventFilter(this);

    CloseButton = new PictureButton(this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(8, 8, 23, 22);
    CloseButton->setPictures(Artwork::button(Artwork::Button::Close, QSize(23, 22), false),
                             Artwork::button(Artwork::Button::Close, QSize(23, 22), true));
    CloseButton->setCursor(Qt::PointingHandCursor);
    CloseButton->setToolTip(QStringLiteral("بستن"));
    CloseButton->setFocusPolicy(Qt::NoFocus);
    connectGuarded(CloseButton, &PictureButton::clicked, this, &QDialog::close);

    // Which knowledge base this run opened and how it was found, on the lower edge of the
    // banner, clear of the emblem. The path reads left to right inside the Persian line.
    KnowledgeBaseLabel = new QLabel(this);
    KnowledgeBaseLabel->setObjectName(QStringLiteral("KnowledgeBaseLabel"));
    KnowledgeBaseLabel->setStyleSheet(QStringLiteral(
        "QLabel { color: #f4efe2; background: rgba(20, 42, 72, 200); border-radius: 4px; padding: 0px 6px; }"));
    const AppFolders &folders = m_context.folders();
    const QString path = QDir::toNativeSeparators(folders.base());
    const QString line = QStringLiteral("بانک اطلاعات: \u2066%1\u2069 (%2)");
    const QRect band(40, 160, 640, 18);
    const QFontMetrics metrics(KnowledgeBaseLabel->font());
    // The width left for the path: if the fixed words need 200 pixels, 640 - 16 - 200 leaves 424.
    // A longer path loses its middle, and the tooltip keeps it whole.
    const int room = band.width() - 16 - metrics.horizontalAdvance(line.arg(QString(), folders.persianPlaceText()));
    KnowledgeBaseLabel->setText(line.arg(metrics.elidedText(path, Qt::ElideMiddle, room), folders.persianPlaceText()));
    KnowledgeBaseLabel->setToolTip(path);
    KnowledgeBaseLabel->adjustSize();
    KnowledgeBaseLabel->move(band.center().x() - KnowledgeBaseLabel->width() / 2, band.top());

    connectGuarded(&m_context, &AppContext::aboutPictureChanged, RzFormShape1, &ImageBox::setPicture);
    FormCreate();
}

void TfAbout::FormCreate()
{
    LoadPic(RzFormShape1, QStringLiteral("About"));
}

void TfAbout::LoadPic(ImageBox *shape, const QString &fieldName)
{
    // Bytes that are not a readable JPEG leave the plain rectangle.
    shape->setPicture(Operations::storedPicture(m_context.dm(), fieldName));
}

void TfAbout::cutOutline()
{
    // Set before the null check, so a missing picture is not tried again at each showing; with no
    // mask cut, the window stays a rectangle.
    m_outlineCut = true;
    const QImage picture = RzFormShape1->picture();
    if (picture.isNull())
        return;
    // The outline of the picture as it is drawn: stretched to the window.
    const QImage shown = picture.size() == size()
        ? picture
        : picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QRegion outline = PictureOutline::region(shown);
    // The close button stays usable whatever the picture holds at its place, and the line that
    // names the knowledge base readable.
    outline += CloseButton->geometry();
    outline += KnowledgeBaseLabel->geometry();
    // Points outside the mask are neither drawn nor clickable, so the children must be in their
    // final places before their areas are added.
    setMask(outline);
}

// The scale is capped at 1, so the banner is never enlarged. An area of 800 by 600 gives 800 /
// 870, about 0.92: the window becomes 800 by 193, and the label's band starts at 37, 147 and is
// 589 wide. The band's height stays 18.
void TfAbout::fitBanner(const QRect &available)
{
    // A screen narrower than the banner gets the whole banner, smaller.
    const qreal scale = std::min(
        {qreal(1), qreal(available.width()) / kBanner.width(), qreal(available.height()) / kBanner.height()});
    const QSize size(qRound(kBanner.width() * scale), qRound(kBanner.height() * scale));
    if (size == this->size())
        return;
    setFixedSize(size);
    RzFormShape1->setGeometry(rect());
    const QRect band(qRound(40 * scale), qRound(160 * scale), qRound(640 * scale), 18);
    KnowledgeBaseLabel->setMaximumWidth(band.width());
    KnowledgeBaseLabel->adjustSize();
    KnowledgeBaseLabel->move(band.center().x() - KnowledgeBaseLabel->width() / 2, band.top());
    // The mask was cut for the old size; clearing this makes showEvent cut a new one.
    m_outlineCut = false;
}

void TfAbout::showEvent(QShowEvent *event)
{
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        fitBanner(screen->availableGeometry());
    if (!m_outlineCut)
        cutOutline();
    // Centred every time, wherever it was dragged the last time.
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfAbout::FormKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
}

// The base class is not called, so QDialog's own handling of Enter does not run and keys other
// than Escape do nothing here.
void TfAbout::keyPressEvent(QKeyEvent *event)
{
    FormKeyPress(event);
}

bool TfAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == RzFormShape1) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() == Qt::LeftButton) {
                m_dragging = true;
                // The pointer's distance from the window's corner stays fixed during a drag:
                // pressed at 620, 350 with the window at 500, 300 it is 120, 50, so a pointer at
                // 700, 400 puts the window at 580, 350.
                m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *e = static_cast<QMouseEvent *>(event);
            // The held button is checked as well, so the window does not follow the pointer if the
            // release never arrived here.
            if (m_dragging && (e->buttons() & Qt::LeftButton)) {
                move(e->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: m_dragging = false; break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
