#pragma once
#include <QDialog>
#include <optional>

class AppContext;
class DataTree;
class QLabel;
class QPushButton;
class Table;
class TitleSearchBar;

// The branch picker: a tree of its own, with the subject title search, from which the user
// confirms one branch. It changes no data: the opener does what the choice is for.
class TMoveForm : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose {
        MoveQuestion,  // the branch a question goes to
        MoveBranch,    // the branch another one goes below; start is the branch being moved
        SearchScope,   // the branch that limits a word search
    };

    explicit TMoveForm(AppContext &context, QWidget *parent = nullptr);
    ~TMoveForm() override;

    // Opens modally with start selected (0, or a branch that is gone: where the tree was) and
    // returns the branch confirmed with "تأیید", or nothing when the picker was cancelled. For
    // MoveBranch, "انتقال به ریشه" confirms the top level (0), and the branch being moved or
    // one below it is refused with "شاخه انتخابی صحیح نمی باشد" while the picker stays open.
    std::optional<qint64> chooseBranch(Purpose purpose, qint64 start);
    // The branch selected in the tree when the picker last closed, confirmed or not (0: none).
    qint64 closedOn() const { return m_closedOn; }
    // Why the picker was opened last.
    Purpose purpose() const { return m_purpose; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QLabel *Label1;
    DataTree *dxDBTreeView2;
    TitleSearchBar *m_titleSearch;
    QPushButton *OkButton;
    QPushButton *CancelButton;
    // Shown for moving a branch: puts it at the top level.
    QPushButton *RootButton;

    void OkButtonClick();
    void RootButtonClick();

    AppContext &m_context;
    // The picker's own cursor over the branches, read again at every opening.
    Table *m_branches;
    Purpose m_purpose = Purpose::MoveQuestion;
    qint64 m_start = 0;
    qint64 m_chosen = 0;
    qint64 m_closedOn = 0;
};
