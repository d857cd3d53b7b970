#pragma once
#include "core/searchexpression.h"
#include "search/searchhighlight.h"

#include <QDialog>
#include <QTextCursor>
#include <memory>
#include <optional>

class SearchRun;
class QCheckBox;
class QTimer;
class DataSetModel;
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class RVStyle;
class RichView;
class ShadedGrid;

class AppContext;
class TMoveForm;

// The search window: search words, columns and scope run the word search into the data
// module's QrySearch; its hits are listed, and one at a time read in full. Created once and
// reused: between openings the text, the choices, the hits and the tab on show all stay.
class TfSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfSearch(AppContext &context, QWidget *parent = nullptr);
    ~TfSearch() override;

    // The scope's branch list of the last branch-scoped search: the branch first, then every
    // branch below it ("12,14,13").
    QString Par;

    // The branch the picker had selected when it last closed from this window; it limits a
    // search while "انتخاب شاخه" is selected.
    std::optional<qint64> scopeBranch() const { return m_scopeBranch; }

    // The branch picker that chooses the scope, made at its first use.
    TMoveForm &picker();

    // A search is running (off the window's thread).
    bool isSearching() const;
    // The matches marked in the full view, in document order, and the one last gone to.
    const QList<QTextCursor> &matches() const { return m_marks->matches(); }
    int currentMatch() const { return m_marks->current(); }
    // The search whose hits are listed, if one ran.
    const SearchExpression *shownExpression() const;

signals:
    // The reader asked to see the current hit in its branch of the main window; the window
    // has closed. expression is the search that found it.
    void showInBranch(qint64 questionId, qint64 branchId, const SearchExpression &expression);

private:
    QFrame *RzPanel1;
    QLabel *Label1;
    QLineEdit *SearchEdit;
    QPushButton *AndButton;
    QPushButton *OrButton;
    QPushButton *ExceptButton;
    QGroupBox *RzGroupBox1;
    QRadioButton *RzRadioButton1;
    QRadioButton *RzRadioButton2;
    QGroupBox *RzGroupBox2;
    QComboBox *ComboBox1;
    QPushButton *SearchButton;
    // Checked: the tolerant search (letters and marks folded); not: the exact search. The choice
    // is the user's setting and survives a restart.
    QCheckBox *FoldLettersCheck;
    // Shown while a search has run for a moment: stops it; the list is then empty.
    QPushButton *CancelButton;
    QLabel *CountLabel;
    QLabel *Image1;
    QTabWidget *RzPageControl1;
    QWidget *SearchListTab;
    QWidget *SearchViewTab;
    ShadedGrid *DBGrid1;
    DataSetModel *DBGrid1Model;
    RichView *RichViewEdit1;
    QFrame *NavigationBar;
    QToolButton *FirstButton;
    QToolButton *PriorButton;
    QToolButton *NextButton;
    QToolButton *LastButton;
    QMenu *PopupMenu2;
    QAction *N5, *rtf1, *N6;
    // The current hit in its branch of the main window (Ctrl+Enter, and the list's and view's menus).
    QAction *ShowInBranchAction;

    void SearchEditEnter();
    // A key in the search box or the column list (a Qt key code): Enter runs the search.
    void SearchEditKeyPress(int key);
    void AndButtonClick();
    void OrButtonClick();
    void ExceptButtonClick();
    void SearchButtonClick();
    void RzRadioButton1Click();
    void RzRadioButton2Click();
    static QColor DBGrid1DrawColumnCell(int recNo, bool current);
    void DBGrid1DblClick();
    void RzPageControl1Change();
    // Composes the current hit of QrySearch into the full view.
    void AddRV();
    void FirstButtonClick();
    void PriorButtonClick();
    void NextButtonClick();
    void LastButtonClick();
    void CancelButtonClick();
    // F3 and Shift+F3 in the full view: the next and the previous match of the search's terms.
    void nextMatch();
    void priorMatch();

protected:
    void showEvent(QShowEvent *event) override;
    // Closing the window stops its search: nothing of it shows up later.
    void hideEvent(QHideEvent *event) override;

private:
    AppContext &m_context;
    // Another program changed the knowledge base: the listed hits follow.
    void followChangesElsewhere();
    bool m_hitsStale = false;
    void searchFinished(int count);
    void searchFailed(const QString &message, bool refused);
    void endBusy();
    void showCount(int count);
    void showCurrentInBranch();
    void buildControls();
    void buildMenu();
    void appendOperator(QChar op);
    RVStyle *styleSheetObject();

    std::optional<qint64> m_scopeBranch;
    std::unique_ptr<TMoveForm> m_picker;
    SearchRun *m_run = nullptr;
    QTimer *m_cancelDelay = nullptr;
    bool m_busyCursor = false;
    std::unique_ptr<SearchHighlight::Marks> m_marks;
};
