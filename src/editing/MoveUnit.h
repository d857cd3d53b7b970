#pragma once
#include "data/operations.h"

#include <QDialog>

class DataTree;
class PictureButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The branch picker: a tree of its own over SubHTable, with a title search, that confirms one
// branch. What the confirmation does depends on ActType, set by the opener before each opening:
// "MoveZelk" moves tbMain's current question to the branch, "MoveTree" moves tbSubject's current
// branch below it, "Search" confirms it as the search window's scope.
class AppContext;

class TMoveForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMoveForm(AppContext &context, QWidget *parent = nullptr);

    QString ActType;

    // The chosen branch: the current record of SubHTable; 0 when the table has none.
    qint64 chosenBranch() const;
    // Its title; empty when the table has none.
    QString chosenTitle() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *Label1;
    DataTree *dxDBTreeView2;
    QLineEdit *TreeSearchEdit;
    PictureButton *SearchButton;
    PictureButton *PriorButton;
    PictureButton *NextButton;
    QPushButton *OkButton;
    QPushButton *CancelButton;
    // Shown for moving a branch: puts it at the top level, after the last top-level branch.
    QPushButton *RootButton;

    void FormCreate();
    void OkButtonClick();
    void CancelButtonClick();
    void RootButtonClick();
    void TreeSearchEditEnter();
    void TreeSearchEditKeyPress(int key);
    void SearchButtonClick();
    void PriorButtonClick();
    void NextButtonClick();

    void titleSearch(Operations::TitleSearchStep step);
    AppContext &m_context;
    void bindTree();
    bool m_bound = false;
};
