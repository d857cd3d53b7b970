#pragma once
#include "core/artwork.h"

#include <QFrame>
#include <QVariant>
#include <optional>

class AppContext;
class DataTree;
class OpenedWindows;
class PictureButton;
class QAction;
class QMenu;

// The administrator's tool panels of the main window: small framed rows of picture buttons,
// one below the question pages for the questions, one below the tree for the branches. Every
// command that would write is turned away on a read-only knowledge base before any window
// opens, and a command that needs a question or a branch does nothing without one.
class AdminToolPanel : public QFrame
{
    Q_OBJECT
protected:
    AdminToolPanel(AppContext &context, OpenedWindows &windows, const QString &name, QWidget *parent);
    PictureButton *addButton(const char *name, Artwork::Button art, int left, const QString &hint);
    // True (after the message) when the knowledge base is read-only.
    bool refusedAsReadOnly();

    AppContext &m_context;
    OpenedWindows &m_windows;
};

// "ToolsPanel": a new question in the branch on show, delete, edit, and move to another branch,
// each on the question list's current question.
class QuestionToolPanel : public AdminToolPanel
{
    Q_OBJECT
public:
    QuestionToolPanel(AppContext &context, OpenedWindows &windows, QWidget *parent = nullptr);

private:
    void RzToolbarButton3Click();
    void RzToolbarButton4Click();
    void RzToolbarButton5Click();
    void RzToolbarButton6Click();

    PictureButton *RzToolbarButton3, *RzToolbarButton4, *RzToolbarButton5, *RzToolbarButton6;
};

// "TreePanel": the branch selected in the tree one place up or down among its siblings, below
// another branch, to the top level, deleted, renamed in place, and a new branch inserted at
// the top level or below it.
class BranchToolPanel : public AdminToolPanel
{
    Q_OBJECT
public:
    BranchToolPanel(AppContext &context, OpenedWindows &windows, DataTree *tree, QWidget *parent = nullptr);

signals:
    // The tree should show the branches as stored now (another editor changed a title).
    void reloadRequested();

private:
    void RzToolbarButton7Click();
    void RzToolbarButton8Click();
    void RzToolbarButton9Click();
    void RzToolbarButton10Click();
    void N20Click();
    void N21Click();
    // The up (-1) and down (+1) arrows.
    void moveBranchOnePlace(int step);
    // Opens the tree's in-place title edit on the branch, whose title the user was shown as
    // seen; typed, when given, goes into the box in place of the title.
    void editBranchTitle(qint64 subId, const QVariant &seen, const std::optional<QString> &typed = std::nullopt);
    // Writes a kept in-place title edit into the branch, over the title seen only.
    void storeBranchTitle(qint64 subId, const QString &title, const QVariant &seen);
    // Another editor changed the title meanwhile: asks whether to load the branch as it is now;
    // either way the title edit opens again with what was typed.
    void resolveTitleConflict(qint64 subId, const QString &typed, const QVariant &seen);
    bool hasBranches() const;
    // The tree's selected branch for a command that writes; 0 (after the message) on a read-only
    // knowledge base, and when there is no branch.
    qint64 branchToWrite();

    DataTree *m_tree;
    PictureButton *RzToolbarButton7, *RzToolbarButton8, *RzToolbarButton9, *RzToolbarButton10;
    PictureButton *RzToolbarButton11, *RzToolbarButton12, *RzMenuToolbarButton1;
    QMenu *PopupMenu3;
    QAction *N20, *N21;
};
