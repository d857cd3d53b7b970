#include "widgets/datatree.h"
#include "widgets/picturebutton.h"
#include "core/persiandigits.h"
#include "platform/platform.h"
#include "widgets/busycursor.h"
#include "store/dataset.h"
#include "core/questiondocument.h"
#include "widgets/richview.h"
#include "widgets/shadedgrid.h"
#include "store/table.h"
#include "data/uDM.h"
#include "main/uMain.h"
#include "context/appcontext.h"
#include "search/searchhighlight.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextFrame>

void TfMain::wireBrowsing()
{
    dxDBTreeView1->bind(m_context.dm().tbSubject, QStringLiteral("SubID"), QStringLiteral("Parent"),
                        QStringLiteral("Title"));
    connect(dxDBTreeView1, &DataTree::nodeChanged, this, &TfMain::dxDBTreeView1Change);
    connect(AdvOfficePager1, &QTabWidget::currentChanged, this, &TfMain::AdvOfficePager1Change);
    connect(DBGrid1, &ShadedGrid::rowDoubleClicked, this, &TfMain::DBGrid1DblClick);
    connect(&m_context.dm(), &TDM::mainRecordChanged, this, &TfMain::composeMainView);
    // A question written or removed changes the count and perhaps the empty-branch page.
    connect(m_context.dm().tbMain, &DataSet::rowsChanged, this, [this] {
        if (m_context.dm().tbMain->state() == DataSet::Browse)
            showQuestionCount(false);
    });
    // The data module's messages reach the user through the platform's message box.
    connect(&m_context.dm(), &TDM::message, this, [this](const QString &text) {
        QWidget *owner = QApplication::activeModalWidget();
        m_context.platform().showMessage(owner ? owner : this, text);
    });
    connect(RzToolbarButton13, &QAbstractButton::clicked, this, &TfMain::RzToolbarButton13Click);
    connect(RzToolbarButton14, &QAbstractButton::clicked, this, &TfMain::RzToolbarButton14Click);
    connect(RzToolbarButton15, &QAbstractButton::clicked, this, &TfMain::RzToolbarButton15Click);
    connect(RzToolbarButton16, &QAbstractButton::clicked, this, &TfMain::RzToolbarButton16Click);

    m_marks = std::make_unique<SearchHighlight::Marks>(RichView1);
    auto *next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] {
        if (AdvOfficePager1->currentWidget() == TabView)
            m_marks->next();
    });
    auto *prior = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(prior, &QShortcut::activated, this, [this] {
        if (AdvOfficePager1->currentWidget() == TabView)
            m_marks->prior();
    });
}

void TfMain::dxDBTreeView1Change()
{
    const BusyCursor busy;
    // The filter is built from the branch's integer key only.
    m_context.dm().tbMain->setFilter(
        QStringLiteral("P = %1").arg(m_context.dm().tbSubject->fieldByName(QStringLiteral("SubID")).asInteger()));
    m_context.dm().tbMain->refresh();
    showQuestionCount(true);
}

void TfMain::showQuestionCount(bool branchChanged)
{
    const int count = m_context.dm().tbMain->isActive() ? m_context.dm().tbMain->recordCount() : 0;
    const bool hadQuestions = AdvOfficePager1->currentWidget() != TabNull;
    // The page goes first: hiding the tab of the page in front would bring another one forward.
    if (count != 0) {
        setPageShown(TabList, true);
        setPageShown(TabView, true);
        if (branchChanged || !hadQuestions)
            setActivePage(TabList);
        setPageShown(TabNull, false);
    } else {
        // The empty-branch page has no tab of its own, only the page.
        AdvOfficePager1->setTabEnabled(AdvOfficePager1->indexOf(TabNull), true);
        setActivePage(TabNull);
        setPageShown(TabList, false);
        setPageShown(TabView, false);
    }
    CountLabel->setText(QStringLiteral("تعداد سوالات : ") + persianNumber(count));
    placeCountLabel();
}

void TfMain::setPageShown(QWidget *page, bool shown)
{
    // A hidden page is disabled too, so that neither Ctrl+Tab nor the wheel turns to it.
    const int index = AdvOfficePager1->indexOf(page);
    AdvOfficePager1->tabBar()->setTabVisible(index, shown);
    AdvOfficePager1->setTabEnabled(index, shown);
}

void TfMain::setActivePage(QWidget *page)
{
    AdvOfficePager1->setCurrentWidget(page);
}

void TfMain::AdvOfficePager1Change()
{
    QWidget *page = AdvOfficePager1->currentWidget();
    if (page == TabView) {
        TitleLabel->setText(QStringLiteral("نمایش  سوال"));
        m_context.dm().tbMainAfterScroll(m_context.dm().tbMain);
    }
    if (page == TabList)
        TitleLabel->setText(QStringLiteral("لیست سوالات"));
    if (page == TabNull)
        TitleLabel->setText(QStringLiteral("بدون       سوال"));
}

void TfMain::DBGrid1DblClick()
{
    setActivePage(TabView);
}

QColor TfMain::DBGrid1DrawColumnCell(int recNo, bool current)
{
    if (current)
        return QColor(213, 205, 170);
    if (recNo % 2 != 0)
        return QColor(238, 235, 221);
    return QColor();
}

void TfMain::RzToolbarButton14Click()
{
    m_context.dm().tbMain->next();
}

void TfMain::RzToolbarButton15Click()
{
    m_context.dm().tbMain->prior();
}

void TfMain::RzToolbarButton16Click()
{
    setActivePage(TabList);
}

void TfMain::composeMainView()
{
    // Only a page that is really on show is composed: not while the window is being set up.
    if (AdvOfficePager1->currentWidget() != TabView || !isVisible())
        return;
    m_context.composeQuestion(RichView1);
    keepTextBesidePanel();
    RichView1->formatAndScrollToTop();
    // A search's marks belong to the question it found, and end when another one is shown.
    Table *questions = m_context.dm().tbMain;
    const bool found = m_found && questions->isActive() && questions->recordCount() > 0
        && questions->fieldByName(QStringLiteral("ID")).asInteger() == m_found->questionId;
    if (!found)
        m_found.reset();
    m_marks->show(found ? &m_found->expression : nullptr);
}

void TfMain::showFoundQuestion(qint64 questionId, qint64 branchId, const SearchExpression &expression)
{
    const BusyCursor busy;
    TDM &dm = m_context.dm();
    if (dxDBTreeView1->selectedKey() != branchId && !dxDBTreeView1->selectKey(branchId)) {
        m_context.platform().showMessage(this, QStringLiteral("شاخه موضوعی موجود نمی باشد"));
        return;
    }
    if (!dm.tbMain->locate(QStringLiteral("ID"), questionId))
        return;  // written away meanwhile: the branch's list is what there is to show
    m_found = Found{questionId, expression};
    if (AdvOfficePager1->currentWidget() == TabView)
        composeMainView();
    else
        setActivePage(TabView);
}

const QList<QTextCursor> &TfMain::foundMatches() const
{
    return m_marks->matches();
}

int TfMain::currentFoundMatch() const
{
    return m_marks->current();
}

void TfMain::keepTextBesidePanel()
{
    // The button panel floats over the view's left side, where right-to-left lines end: the
    // text keeps a margin as wide as the panel there.
    QTextFrame *root = RichView1->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const int margin = ViewButtonPanel->geometry().right() + 1 - RichView1->geometry().left() + 4;
    if (qFuzzyCompare(format.leftMargin(), qreal(margin)))
        return;
    format.setLeftMargin(margin);
    root->setFrameFormat(format);
}
