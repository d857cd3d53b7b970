#include "main/questionpager.h"
#include "context/appcontext.h"
#include "core/persiandigits.h"
#include "data/uDM.h"
#include "main/readingarea.h"
#include "platform/application.h"
#include "store/table.h"
#include "widgets/busycursor.h"
#include "widgets/datasetmodel.h"
#include "widgets/imagebox.h"
#include "widgets/shadedgrid.h"
#include "widgets/visibletabbar.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

QuestionPager::QuestionPager(AppContext &context, QWidget *parent) : QTabWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("AdvOfficePager1"));
    // The empty-branch page's tab is never shown: a screen reader must not find it either.
    auto *bar = new VisibleTabBar(this);
    bar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
    bar->setAccessibleName(QStringLiteral("برگه های سوالات"));
    setTabBar(bar);
    setTabPosition(QTabWidget::South);
    setAccessibleName(QStringLiteral("صفحه های سوالات"));
    setTabShape(QTabWidget::Triangular);
    setDocumentMode(false);
    tabBar()->setExpanding(false);

    TabList = new QWidget;
    TabList->setObjectName(QStringLiteral("TabList"));
    auto *listLayout = new QVBoxLayout(TabList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new ShadedGrid(TabList);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("لیست سوالات"));
    listLayout->addWidget(DBGrid1);
    DBGrid1Model = new DataSetModel(&m_context.dm().questions(), {{QStringLiteral("Q2"), QStringLiteral("پرسش")}},
                                    this);
    DBGrid1->bind(DBGrid1Model);
    DBGrid1->setShading(&QuestionPager::DBGrid1DrawColumnCell);

    m_reading = new ReadingArea(m_context);

    TabNull = new QWidget;
    TabNull->setObjectName(QStringLiteral("TabNull"));
    auto *nullLayout = new QVBoxLayout(TabNull);
    nullLayout->setContentsMargins(0, 0, 0, 0);
    ImageNull = new ImageBox(TabNull);
    ImageNull->setObjectName(QStringLiteral("ImageNull"));
    nullLayout->addWidget(ImageNull);

    addTab(TabList, QStringLiteral("لیست سوالات"));
    addTab(m_reading, QStringLiteral("نمایش سوال"));
    addTab(TabNull, QString());
    // The view page is in front until the first branch change picks the list or the empty page.
    setCurrentWidget(m_reading);
    setPageShown(TabNull, false);

    // Not a corner widget: the pager hides its corners with the last visible tab, and the count
    // is shown for an empty branch too.
    CountLabel = new QLabel(QStringLiteral("تعداد : ."), this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 102, 204); background: transparent; }"));
    CountLabel->setContentsMargins(6, 0, 6, 0);

    TDM &dm = m_context.dm();
    connectGuarded(this, &QTabWidget::currentChanged, this, &QuestionPager::AdvOfficePager1Change);
    connectGuarded(DBGrid1, &ShadedGrid::rowDoubleClicked, this, &QuestionPager::DBGrid1DblClick);
    connectGuarded(&dm, &TDM::mainRecordChanged, this, &QuestionPager::composeIfShown);
    // A question written or removed changes the count and perhaps the empty-branch page.
    connectGuarded(&dm.questions(), &DataSet::rowsChanged, this, [this] {
        if (m_context.dm().questions().state() == DataSet::Browse)
            showQuestionCount(false);
    });
    connectGuarded(m_reading, &ReadingArea::nextRequested, this, [this] { m_context.dm().questions().next(); });
    connectGuarded(m_reading, &ReadingArea::priorRequested, this, [this] { m_context.dm().questions().prior(); });
    connectGuarded(m_reading, &ReadingArea::listRequested, this, [this] { setCurrentWidget(TabList); });
    connect(m_reading, &ReadingArea::enlargeRequested, this, &QuestionPager::enlargeRequested);
}

void QuestionPager::showBranch(qint64 subId)
{
    const BusyCursor busy;
    // The filter is built from the branch's integer key only.
    Table *questions = &m_context.dm().questions();
    questions->setFilter(QStringLiteral("P = %1").arg(subId));
    questions->refresh();
    showQuestionCount(true);
}

void QuestionPager::showQuestionCount(bool branchChanged)
{
    Table *questions = &m_context.dm().questions();
    const int count = questions->isActive() ? questions->recordCount() : 0;
    const bool hadQuestions = currentWidget() != TabNull;
    // The page goes first: hiding the tab of the page in front would bring another one forward.
    if (count != 0) {
        setPageShown(TabList, true);
        setPageShown(m_reading, true);
        if (branchChanged || !hadQuestions)
            setCurrentWidget(TabList);
        setPageShown(TabNull, false);
    } else {
        // The empty-branch page has no tab of its own, only the page.
        setTabEnabled(indexOf(TabNull), true);
        setCurrentWidget(TabNull);
        setPageShown(TabList, false);
        setPageShown(m_reading, false);
    }
    CountLabel->setText(QStringLiteral("تعداد سوالات : ") + persianNumber(count));
    placeCountLabel();
}

void QuestionPager::openList()
{
    if (!tabBar()->isTabVisible(indexOf(TabList)))
        return;
    setCurrentWidget(TabList);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

bool QuestionPager::showFound(qint64 questionId, const SearchExpression &expression)
{
    if (!m_context.dm().questions().locate(QStringLiteral("ID"), questionId))
        return false;
    m_reading->markFound(questionId, expression);
    if (currentWidget() == m_reading)
        composeIfShown();
    else
        setCurrentWidget(m_reading);
    return true;
}

void QuestionPager::setEmptyPagePicture(const QImage &picture)
{
    ImageNull->setPicture(picture);
}

void QuestionPager::setPageShown(QWidget *page, bool shown)
{
    // A hidden page is disabled too, so that neither Ctrl+Tab nor the wheel turns to it.
    const int index = indexOf(page);
    tabBar()->setTabVisible(index, shown);
    setTabEnabled(index, shown);
}

void QuestionPager::AdvOfficePager1Change()
{
    QWidget *page = currentWidget();
    if (page == m_reading) {
        emit pageTitleChanged(QStringLiteral("نمایش  سوال"));
        // The view always shows the current question when the page is opened.
        m_context.dm().tbMainAfterScroll(&m_context.dm().questions());
    }
    if (page == TabList)
        emit pageTitleChanged(QStringLiteral("لیست سوالات"));
    if (page == TabNull)
        emit pageTitleChanged(QStringLiteral("بدون       سوال"));
}

void QuestionPager::DBGrid1DblClick()
{
    setCurrentWidget(m_reading);
}

QColor QuestionPager::DBGrid1DrawColumnCell(int recNo, bool current)
{
    if (current)
        return QColor(213, 205, 170);
    if (recNo % 2 != 0)
        return QColor(238, 235, 221);
    return QColor();
}

void QuestionPager::composeIfShown()
{
    if (currentWidget() != m_reading || !isVisible())
        return;
    m_reading->compose();
}

bool QuestionPager::event(QEvent *event)
{
    const bool handled = QTabWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        placeCountLabel();
    return handled;
}

void QuestionPager::placeCountLabel()
{
    // At the pager's bottom, on the left: the end of the tab row in reading order.
    if (!CountLabel)
        return;
    const QSize hint = CountLabel->sizeHint();
    bool tabsShown = false;
    for (int i = 0; i < count(); ++i)
        tabsShown = tabsShown || tabBar()->isTabVisible(i);
    if (!tabsShown) {
        // No tab row (an empty branch): inside the page's frame, clear of its lower border.
        const int inset = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 3;
        CountLabel->setGeometry(inset, this->height() - hint.height() - inset, hint.width(), hint.height());
        CountLabel->raise();
        return;
    }
    const int height = qMax(hint.height(), tabBar()->sizeHint().height());
    CountLabel->setGeometry(2, this->height() - height, hint.width(), height);
    CountLabel->raise();
}
