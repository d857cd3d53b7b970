#include "editing/MoveUnit.h"
#include "context/appcontext.h"
#include "core/appearance.h"
#include "core/artwork.h"
#include "data/branchscope.h"
#include "data/operations.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "store/table.h"
#include "widgets/datatree.h"
#include "widgets/titlesearchbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton *barButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter belongs to the search box: it must never confirm a move.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumWidth(80);
    return b;
}
}

TMoveForm::TMoveForm(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context),
      m_branches(new Table(&context.dm().database(), QStringLiteral("Subject"), this))
{
    setObjectName(QStringLiteral("MoveForm"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب شاخه"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(Appearance::baseFont());
    resize(320, 440);
    m_branches->setObjectName(QStringLiteral("PickerBranches"));
    m_branches->setIndexFieldNames(QStringLiteral("Parent;ItemOrder;SubID"));

    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("شاخه موردنظر خود را انتخاب و تأیید نمایید"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    dxDBTreeView2 = new DataTree(this);
    dxDBTreeView2->setObjectName(QStringLiteral("dxDBTreeView2"));
    dxDBTreeView2->setFrameShape(QFrame::StyledPanel);
    QIcon node(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::Node)));
    node.addPixmap(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::SelectedNode)), QIcon::Selected);
    dxDBTreeView2->setNodeIcons(node);
    // Expand buttons and lines on the right, titles read right to left.
    dxDBTreeView2->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(dxDBTreeView2, 1);

    m_titleSearch = new TitleSearchBar(context.dm(), context.platform(), TitleSearchBar::Arrangement::Row,
                                       {QStringLiteral("TreeSearchEdit"), QStringLiteral("SearchButton"),
                                        QStringLiteral("NextButton"), QStringLiteral("PriorButton")},
                                       this);
    layout->addWidget(m_titleSearch);
    // The tree follows its table; a hit deleted since the search is not found there.
    connectGuarded(m_titleSearch, &TitleSearchBar::branchFound, this,
                   [this](qint64 subId) { TitleSearch::selectBranch(*m_branches, subId); });

    auto *bar = new QHBoxLayout;
    OkButton = barButton(this, "OkButton", QStringLiteral("تأیید"));
    CancelButton = barButton(this, "CancelButton", QStringLiteral("صرفنظر"));
    // A branch can go to the top level, which has no node of its own to pick.
    RootButton = barButton(this, "RootButton", QStringLiteral("انتقال به ریشه"));
    RootButton->hide();
    bar->addWidget(RootButton);
    bar->addStretch(1);
    bar->addWidget(OkButton);
    bar->addWidget(CancelButton);
    layout->addLayout(bar);

    connectGuarded(OkButton, &QPushButton::clicked, this, &TMoveForm::OkButtonClick);
    connectGuarded(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(RootButton, &QPushButton::clicked, this, &TMoveForm::RootButtonClick);

    m_branches->open();
    dxDBTreeView2->bind(m_branches, QStringLiteral("SubID"), QStringLiteral("Parent"), QStringLiteral("Title"));
}

TMoveForm::~TMoveForm() = default;

std::optional<qint64> TMoveForm::chooseBranch(Purpose purpose, qint64 start)
{
    m_purpose = purpose;
    m_start = start;
    m_chosen = -1;
    RootButton->setVisible(purpose == Purpose::MoveBranch);
    if (exec() != QDialog::Accepted || m_chosen < 0)
        return std::nullopt;
    return m_chosen;
}

void TMoveForm::showEvent(QShowEvent *event)
{
    // The branches as stored now, the start selected. Qt calls this: a failed read is reported
    // once the window shows, not thrown through Qt.
    Application::guarded([this] {
        m_branches->refresh();
        if (m_start != 0)
            dxDBTreeView2->selectKey(m_start);
    });
    QDialog::showEvent(event);
}

void TMoveForm::done(int result)
{
    m_closedOn = dxDBTreeView2->selectedKey();
    QDialog::done(result);
}

void TMoveForm::OkButtonClick()
{
    const qint64 chosen = dxDBTreeView2->selectedKey();
    if (chosen == 0)
        return;
    // Below itself the branch and its sub-branches would form a cycle, cut off from the top.
    if (m_purpose == Purpose::MoveBranch
        && branchWithDescendants(m_context.dm().database(), m_start).contains(chosen)) {
        m_context.platform().showMessage(this, Operations::branchCycleRefusal());
        return;
    }
    m_chosen = chosen;
    accept();
}

void TMoveForm::RootButtonClick()
{
    if (m_purpose != Purpose::MoveBranch)
        return;
    m_chosen = 0;
    accept();
}
