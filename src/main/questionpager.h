#pragma once
#include "core/searchexpression.h"

#include <QTabWidget>

class AppContext;
class DataSetModel;
class ImageBox;
class QLabel;
class ReadingArea;
class ShadedGrid;

// The main window's question pages, "AdvOfficePager1": the list of the branch on show
// (TabList, the grid DBGrid1 over tbMain), the reading area (TabView) and the page for a
// branch without questions (TabNull, its picture and no tab of its own), with the count of
// the branch's questions (CountLabel) at the end of the tab row.
class QuestionPager : public QTabWidget
{
    Q_OBJECT
public:
    explicit QuestionPager(AppContext &context, QWidget *parent = nullptr);

    // The branch change: the list becomes the branch's questions, the count is shown and the
    // list comes forward (the empty page when there are none).
    void showBranch(qint64 subId);
    // The count label and the pages for tbMain's rows as they are now: the list, or the empty
    // page alone. After a branch change the list comes forward; after a write the page stays.
    void showQuestionCount(bool branchChanged);
    // The branch's list in front with the focus, when the branch has questions.
    void openList();
    // A hit of the search window, one of the list's questions: shown in the reading area with
    // the search's matches marked. False when the list does not have it (written away meanwhile).
    bool showFound(qint64 questionId, const SearchExpression &expression);
    void setEmptyPagePicture(const QImage &picture);

    ShadedGrid *grid() const { return DBGrid1; }
    ReadingArea *readingArea() const { return m_reading; }

signals:
    // The page on show changed: what TitleLabel says for it.
    void pageTitleChanged(const QString &title);
    // "نمایش" in the reading area.
    void enlargeRequested();

protected:
    bool event(QEvent *event) override;

private:
    void AdvOfficePager1Change();
    void DBGrid1DblClick();
    static QColor DBGrid1DrawColumnCell(int recNo, bool current);
    // Recomposes the reading area when it is really on show (not while the window is set up).
    void composeIfShown();
    void setPageShown(QWidget *page, bool shown);
    void placeCountLabel();

    AppContext &m_context;
    QWidget *TabList;
    ShadedGrid *DBGrid1;
    DataSetModel *DBGrid1Model;
    ReadingArea *m_reading;
    QWidget *TabNull;
    ImageBox *ImageNull;
    QLabel *CountLabel = nullptr;
};
