#pragma once
#include <QTableView>
#include <functional>

class DataSet;
class DataSetModel;

// A read-only grid over a dataset whose current row follows the dataset's cursor both ways.
// Each cell's background comes from a callback given the row's record number (from 1) and
// whether it is the current row.
class ShadedGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ShadedGrid(QWidget *parent = nullptr);

    void bind(DataSetModel *model);
    DataSetModel *dataSetModel() const { return m_model; }
    using Shading = std::function<QColor(int recNo, bool current)>;
    void setShading(Shading shading)
    {
        m_shading = std::move(shading);
        viewport()->update();
    }
    QColor cellBackground(int row) const;

signals:
    // A double click on a row, or Enter on the current row.
    void rowDoubleClicked(int row);

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitRowsToFont();
    void followCursor();
    DataSetModel *m_model = nullptr;
    Shading m_shading;
    bool m_syncing = false;
};
