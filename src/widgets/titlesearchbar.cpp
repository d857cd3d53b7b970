/*
 * Builds a search box with three picture buttons in one of two arrangements, and brings each way
 * of searching to step(). A button click calls it, and Enter in the box gets there by clicking the
 * search button. step() passes the box's text to Operations::titleSearchStep, then shows a refusal
 * as a message or emits branchFound. Row leaves placing to a QHBoxLayout, while Stacked has no
 * layout and relies on resizeEvent.
 */
#include "widgets/titlesearchbar.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "widgets/picturebutton.h"
#include "widgets/searchfieldwatcher.h"

#include <QHBoxLayout>
#include <QLineEdit>

TitleSearchBar::TitleSearchBar(TDM &dm, Platform &platform, Arrangement arrangement, const Names &names,
                               QWidget *parent)
    : QWidget(parent), m_dm(dm), m_platform(platform), m_edit(new QLineEdit(this)), m_arrangement(arrangement)
{
    m_edit->setObjectName(names.edit);
    m_edit->setPlaceholderText(QStringLiteral("جستجو در موضوعات"));
    // Flush right even while empty: an empty box takes the input method's direction.
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);

    using B = Artwork::Button;
    if (arrangement == Arrangement::Stacked) {
        // Drawn into the main window's picture: the box in a well, the magnifier in a socket.
        m_edit->setFrame(false);
        m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(244, 244, 244); }"));
        m_search = new PictureButton(B::Magnifier, {38, 38}, names.search, QStringLiteral("جستجو در موضوعات"), this);
        m_next = new PictureButton(B::NextHit, {49, 22}, names.next, QString(), this);
        m_prior = new PictureButton(B::PreviousHit, {49, 22}, names.prior, QString(), this);
        // Drawn for 198 x 52; the owner may widen the box or scale the whole down.
        resize(198, 52);
    } else {
        m_search = new PictureButton(B::Magnifier, {26, 26}, names.search, QStringLiteral("جستجو"), this);
        m_prior = new PictureButton(B::PreviousHit, {44, 22}, names.prior, QStringLiteral("مورد قبلی"), this);
        m_next = new PictureButton(B::NextHit, {44, 22}, names.next, QStringLiteral("مورد بعدی"), this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_edit, 1);
        for (PictureButton *b : {m_search, m_next, m_prior}) {
            // Pins the button at its present size, so that spare width goes to the box alone.
            b->setFixedSize(b->size());
            row->addWidget(b);
        }
    }

    m_edit->setAccessibleName(QStringLiteral("جستجو در موضوعات"));
    if (m_next->accessibleName().isEmpty())
        m_next->setAccessibleName(QStringLiteral("مورد بعدی"));
    if (m_prior->accessibleName().isEmpty())
        m_prior->setAccessibleName(QStringLiteral("مورد قبلی"));
    // Set explicitly because Qt's default order follows creation, and the Row branch creates
    // m_prior before m_next.
    setTabOrder(m_edit, m_search);
    setTabOrder(m_search, m_next);
    setTabOrder(m_next, m_prior);

    // The box becomes the watcher's parent and deletes it, so no pointer is kept.
    new SearchFieldWatcher(
        m_edit, [this] { m_platform.switchToPersianKeyboard(); },
        [this](int key) {
            // The key still reaches the box.
            if (SearchFieldWatcher::isEnter(key))
                m_search->click();
        });
    connectGuarded(m_search, &PictureButton::clicked, this, [this] { step(Operations::TitleSearchStep::Search); });
    connectGuarded(m_next, &PictureButton::clicked, this, [this] { step(Operations::TitleSearchStep::Next); });
    connectGuarded(m_prior, &PictureButton::clicked, this, [this] { step(Operations::TitleSearchStep::Prior); });
}

void TitleSearchBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_arrangement != Arrangement::Stacked)
        return;
    // Only the height sets the scale; extra width goes to the box. At a height of 78, k is 1.5:
    // the magnifier is 57 square at the right edge and the box gives up 63 of the width.
    const qreal k = height() / 52.0;
    auto scaled = [k](qreal x, qreal y, qreal w, qreal h) {
        return QRect(qRound(x * k), qRound(y * k), qRound(w * k), qRound(h * k));
    };
    const int magnifier = qRound(38 * k);
    m_search->setGeometry(width() - magnifier, 0, magnifier, magnifier);
    // The limits keep the width from going negative in a very narrow bar and the box at least 16
    // high when scaled down.
    m_edit->setGeometry(0, qRound(9 * k), qMax(0, width() - qRound(42 * k)), qMax(qRound(21 * k), 16));
    m_prior->setGeometry(scaled(0, 30, 49, 22));
    m_next->setGeometry(scaled(50, 30, 49, 22));
}

void TitleSearchBar::step(Operations::TitleSearchStep step)
{
    // The current text goes along with Next and Prior too. A result neither refused nor done leads
    // to no message and no signal.
    const Operations::TitleHit hit = Operations::titleSearchStep(m_dm, step, m_edit->text());
    if (hit.refused())
        m_platform.showMessage(window(), hit.message);
    else if (hit.done())
        emit branchFound(hit.branch);
}
