#include "editing/MoveUnit.h"
#include "core/appearance.h"
#include "context/appcontext.h"
#include "platform/application.h"
#include "core/artwork.h"
#include "data/branchorder.h"
#include "data/branchscope.h"
#include "widgets/datatree.h"
#include "widgets/picturebutton.h"
#include "platform/platform.h"
#include "widgets/searchfieldwatcher.h"
#include "data/titlesearch.h"
#include "data/uDM.h"
#include "data/operations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
PictureButton *smallButton(QWidget *parent, const char *name, Artwork::Button art, const QSize &size,
                           const QString &hint)
{
    auto *b = new PictureButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(size);
    b->setPictures(Artwork::button(art, size, false), Artwork::button(art, size, true));
    b->setToolTip(hint);
    return b;
}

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

TMoveForm::TMoveForm(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("MoveForm"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب شاخه"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(Appearance::baseFont());
    resize(320, 440);

    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("شاخه موردنظر خود را انتخاب و تأييد نماييد"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);

    dxDBTreeView2 = new DataTree(this);
    dxDBTreeView2->setObjectName(QStringLiteral("dxDBTreeView2"));
    dxDBTreeView2->setFrameShape(QFrame::StyledPanel);
    QIcon node(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::Node)));
    node.addPixmap(QPixmap::fromImage(Artwork::treeIcon(Artwork::TreeIcon::SelectedNode)), QIcon::Selected);
    dxDBTreeView2->setNodeIcons(node);
    layout->addWidget(dxDBTreeView2, 1);

    auto *searchRow = new QHBoxLayout;
    TreeSearchEdit = new QLineEdit(this);
    TreeSearchEdit->setObjectName(QStringLiteral("TreeSearchEdit"));
    TreeSearchEdit->setPlaceholderText(QStringLiteral("جستجو در موضوعات"));
    // Flush right even while empty: an empty box takes the input method's direction.
    TreeSearchEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    SearchButton = smallButton(this, "SearchButton", Artwork::Button::Magnifier, {26, 26}, QStringLiteral("جستجو"));
    PriorButton = smallButton(this, "PriorButton", Artwork::Button::PreviousHit, {44, 22}, QStringLiteral("مورد قبلی"));
    NextButton = smallButton(this, "NextButton", Artwork::Button::NextHit, {44, 22}, QStringLiteral("مورد بعدی"));
    searchRow->addWidget(TreeSearchEdit, 1);
    searchRow->addWidget(SearchButton);
    searchRow->addWidget(NextButton);
    searchRow->addWidget(PriorButton);
    layout->addLayout(searchRow);

    auto *bar = new QHBoxLayout;
    OkButton = barButton(this, "OkButton", QStringLiteral("تأييد"));
    CancelButton = barButton(this, "CancelButton", QStringLiteral("صرفنظر"));
    // A branch can go to the top level, which has no node of its own to pick.
    RootButton = barButton(this, "RootButton", QStringLiteral("انتقال به ریشه"));
    RootButton->hide();
    bar->addWidget(RootButton);
    bar->addStretch(1);
    bar->addWidget(OkButton);
    bar->addWidget(CancelButton);
    layout->addLayout(bar);

    new SearchFieldWatcher(
        TreeSearchEdit, [this] { TreeSearchEditEnter(); }, [this](int key) { TreeSearchEditKeyPress(key); });
    connect(SearchButton, &PictureButton::clicked, this, &TMoveForm::SearchButtonClick);
    connect(PriorButton, &PictureButton::clicked, this, &TMoveForm::PriorButtonClick);
    connect(NextButton, &PictureButton::clicked, this, &TMoveForm::NextButtonClick);
    connect(OkButton, &QPushButton::clicked, this, &TMoveForm::OkButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TMoveForm::CancelButtonClick);
    connect(RootButton, &QPushButton::clicked, this, &TMoveForm::RootButtonClick);

    bindTree();
    FormCreate();
}

void TMoveForm::bindTree()
{
    if (m_bound)
        return;
    dxDBTreeView2->bind(m_context.dm().SubHTable, QStringLiteral("SubID"), QStringLiteral("Parent"),
                        QStringLiteral("Title"));
    m_bound = true;
}

void TMoveForm::FormCreate()
{
    // Expand buttons and lines on the right, titles read right to left.
    dxDBTreeView2->setLayoutDirection(Qt::RightToLeft);
}

void TMoveForm::showEvent(QShowEvent *event)
{
    bindTree();
    // Branches written through tbSubject since the last opening show up; the current record,
    // and so the selected node, stays.
    // Qt calls this: a failed read is reported once the window shows, not thrown through Qt.
    if (m_context.dm().SubHTable->isActive() && m_context.dm().SubHTable->state() == DataSet::Browse)
        Application::guarded([this] { m_context.dm().SubHTable->refresh(); });
    RootButton->setVisible(ActType == QLatin1String("MoveTree"));
    QDialog::showEvent(event);
}

qint64 TMoveForm::chosenBranch() const
{
    Table *t = m_context.dm().SubHTable;
    if (!t || !t->isActive() || t->isEmpty())
        return 0;
    return t->fieldByName(QStringLiteral("SubID")).asInteger();
}

QString TMoveForm::chosenTitle() const
{
    Table *t = m_context.dm().SubHTable;
    if (!t->isActive() || t->isEmpty())
        return QString();
    return t->fieldByName(QStringLiteral("Title")).asString();
}

void TMoveForm::OkButtonClick()
{
    const qint64 chosen = chosenBranch();
    if (chosen == 0)
        return;
    if (ActType == QLatin1String("Search")) {
        accept();
    } else if (ActType == QLatin1String("MoveZelk")) {
        Table *questions = m_context.dm().tbMain;
        if (!questions->isActive() || questions->isEmpty())
            return;
        Operations::moveQuestion(m_context.dm(), chosen);
        accept();
    } else if (ActType == QLatin1String("MoveTree")) {
        Table *branches = m_context.dm().tbSubject;
        if (!branches->isActive() || branches->isEmpty())
            return;
        // Below itself the branch and its sub-branches would form a cycle, cut off from the top.
        const Operations::Outcome moved = Operations::moveBranch(m_context.dm(), chosen);
        if (moved.refused()) {
            m_context.platform().showMessage(this, moved.message);
            return;
        }
        accept();
    }
}

void TMoveForm::RootButtonClick()
{
    Table *branches = m_context.dm().tbSubject;
    if (ActType != QLatin1String("MoveTree") || !branches->isActive() || branches->isEmpty())
        return;
    const Operations::Outcome moved = Operations::moveBranch(m_context.dm(), 0,
                                                             Operations::SiblingOrder::AfterLastChild);
    if (moved.refused()) {
        m_context.platform().showMessage(this, moved.message);
        return;
    }
    accept();
}

void TMoveForm::CancelButtonClick()
{
    reject();
}

void TMoveForm::TreeSearchEditEnter()
{
    m_context.platform().switchToPersianKeyboard();
}

void TMoveForm::TreeSearchEditKeyPress(int key)
{
    if (SearchFieldWatcher::isEnter(key))
        SearchButton->click();
}

void TMoveForm::titleSearch(Operations::TitleSearchStep step)
{
    const auto found = Operations::titleSearchStep(m_context.dm(), *m_context.dm().SubHTable, step,
                                                   TreeSearchEdit->text());
    if (found.refused())
        m_context.platform().showMessage(this, found.message);
}

void TMoveForm::SearchButtonClick()
{
    titleSearch(Operations::TitleSearchStep::Search);
}

void TMoveForm::PriorButtonClick()
{
    titleSearch(Operations::TitleSearchStep::Prior);
}

void TMoveForm::NextButtonClick()
{
    titleSearch(Operations::TitleSearchStep::Next);
}
