#include "widgets/shadedgrid.h"
#include "platform/application.h"
#include "store/dataset.h"
#include "widgets/datasetmodel.h"

#include "platform/readingorder.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QApplication>

namespace {
class ShadingDelegate : public ReadingOrderDelegate
{
public:
    explicit ShadingDelegate(ShadedGrid *grid) : ReadingOrderDelegate(grid), m_grid(grid) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QColor bg;
        Application::guarded([&] { bg = m_grid->cellBackground(index.row()); });
        if (bg.isValid())
            painter->fillRect(opt.rect, bg);
        // The shading replaces the selection highlight; text keeps the grid's font and colour.
        const bool focused = opt.state & QStyle::State_HasFocus;
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, m_grid->palette().color(QPalette::Text));
        // Paints the prepared option as it is, without the base class preparing it again.
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // The row with the keyboard focus is framed while the grid has the focus.
        if (focused) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(opt);
            frame.rect = opt.rect.adjusted(1, 1, -1, -1);
            frame.backgroundColor = bg.isValid() ? bg : opt.palette.color(QPalette::Base);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
        }
    }

private:
    ShadedGrid *m_grid;
};
}

ShadedGrid::ShadedGrid(QWidget *parent) : QTableView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole rows: Tab goes on to the next control, not to the next cell.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(true);
    setWordWrap(false);
    setItemDelegate(new ShadingDelegate(this));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowsToFont();
    verticalHeader()->setFixedWidth(14);
    setLayoutDirection(Qt::RightToLeft);
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { emit rowDoubleClicked(i.row()); });
}

void ShadedGrid::fitRowsToFont()
{
    // Room for the dots above and below Persian letters at any list font.
    verticalHeader()->setDefaultSectionSize(qMax(22, fontMetrics().height() + 8));
}

void ShadedGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitRowsToFont();
}

void ShadedGrid::keyPressEvent(QKeyEvent *event)
{
    const int rows = m_model ? m_model->rowCount() : 0;
    if (rows > 0 && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // The shaded row is the data set's current record, also when a reload of the rows
            // left the view without a current index.
            const int row = currentIndex().isValid() ? currentIndex().row() : m_model->dataSet()->recNo() - 1;
            if (row >= 0 && row < rows)
                emit rowDoubleClicked(row);
            return;
        }
        case Qt::Key_Home:
        case Qt::Key_End:
            // Whole rows: the first or the last question, not the first or last column.
            setCurrentIndex(m_model->index(event->key() == Qt::Key_Home ? 0 : rows - 1, 0));
            return;
        default: break;
        }
    }
    QTableView::keyPressEvent(event);
}

void ShadedGrid::bind(DataSetModel *model)
{
    m_model = model;
    setModel(model);
    DataSet *set = model->dataSet();
    connect(set, &DataSet::afterScroll, this, &ShadedGrid::followCursor);
    // Queued, so called from the event loop: an error is reported, not thrown into Qt.
    connect(
        set, &DataSet::rowsChanged, this, [this] { Application::guarded([this] { followCursor(); }); },
        Qt::QueuedConnection);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (m_syncing || !current.isValid() || !m_model)
            return;
        // Called from Qt's mouse and key handling: a failed move is reported afterwards, and
        // the grid goes back to the row the cursor is on.
        if (!Application::guarded([&] { m_model->dataSet()->moveTo(current.row()); }))
            QMetaObject::invokeMethod(this, &ShadedGrid::followCursor, Qt::QueuedConnection);
        viewport()->update();
        verticalHeader()->viewport()->update();
    });
}

void ShadedGrid::followCursor()
{
    if (!m_model)
        return;
    DataSet *set = m_model->dataSet();
    const int row = set->recNo() - 1;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex i = m_model->index(row, 0);
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    }
    m_syncing = false;
    viewport()->update();
    verticalHeader()->viewport()->update();
}

QColor ShadedGrid::cellBackground(int row) const
{
    if (!m_shading || !m_model)
        return QColor();
    return m_shading(row + 1, row == m_model->dataSet()->recNo() - 1);
}
