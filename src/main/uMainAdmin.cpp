/*
 * Gives the main window its editing side: two strips of buttons, the tree's in-place title editor
 * and the menu actions that replace pictures. buildAdminControls wires these up and needs the
 * panels, the tree and the menu actions to exist already. A click typically passes a read-only
 * check and a test for records, then changes a table directly, calls Operations or opens a window
 * owned by the main one. A title edit runs from editBranchTitle through the tree's delegate to
 * storeBranchTitle, and comes back through resolveTitleConflict when another editor has changed
 * that title meanwhile.
 */
#include "editing/MoveUnit.h"
#include "core/artwork.h"
#include "store/backup.h"
#include "data/branchorder.h"
#include "widgets/busycursor.h"
#include "core/persiandigits.h"
#include "widgets/datatree.h"
#include "widgets/imagebox.h"
#include "widgets/picturebutton.h"
#include "platform/platform.h"
#include "main/readonlyrefusal.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "platform/application.h"
#include "output/uAbout.h"
#include "data/uDM.h"
#include "data/operations.h"
#include "core/pictureformat.h"
#include "editing/uInsTree.h"
#include "main/uMain.h"
#include "context/appcontext.h"
#include "editing/uPassword.h"
#include "editing/uZelkEdit.h"

#include <QAction>
#include <QTimer>
#include <functional>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItem>
#include <QStyledItemDelegate>

namespace {
// Makes one button of a strip, owned by the panel as its Qt parent. Size and top are fixed, so a
// caller only picks the left edge: a button at 5 is 23 wide and ends at 28, leaving 6 pixels
// before the next one at 34.
PictureButton *toolButton(QWidget *panel, const char *name, Artwork::Button art, int left, const QString &hint)
{
    auto *b = new PictureButton(panel);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 3, 23, 22);
    b->setPictures(Artwork::button(art, QSize(23, 22), false), Artwork::button(art, QSize(23, 22), true));
    b->setToolTip(hint);
    return b;
}

// The style is bound to the panel's object name, so the border and background stay off the child
// buttons. The name is read once, here, and must be set before this call.
void styleToolPanel(QFrame *panel)
{
    panel->setStyleSheet(QStringLiteral("#%1 { background: rgb(228, 237, 248); border: 1px solid rgb(160, 180, 205); "
                                        "border-radius: 6px; }")
                             .arg(panel->objectName()));
}

// The tree's in-place title edit. A kept text (Enter, or the edit box losing the focus) is
// handed over once the editor has closed, so the tree may rebuild its nodes when it is stored;
// Escape hands over nothing. The tree's model is never written by the editor.
class TitleEditDelegate : public TreeTitleDelegate
{
public:
    using Store = std::function<void(qint64 subId, const QString &title, const QVariant &seen)>;
    // closeEditor is emitted for a kept edit and for an abandoned one alike. finish tells them
    // apart by whether setModelData ran first and filled m_kept.
    TitleEditDelegate(DataTree *tree, Store store) : TreeTitleDelegate(tree), m_tree(tree), m_store(std::move(store))
    {
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this] { finish(); });
    }

    // seen: the title the user was shown, over which alone the kept text is written.
    void begin(qint64 key, const QVariant &seen)
    {
        // A key of 0 means that no edit is running. Clearing m_kept keeps a text from an earlier
        // edit from being stored under this branch.
        m_key = key;
        m_seen = seen;
        m_kept.reset();
    }
    bool editing() const { return m_key != 0; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->setLayoutDirection(Qt::RightToLeft);
        return editor;
    }

    // Called by the view when an edit is committed. It only remembers the text: the model argument
    // is left alone, so the tree shows the new title once it has been stored and not before.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_kept = line->text();
    }

private:
    void finish()
    {
        // The state is copied and cleared before the callback runs, because storing may rebuild
        // the tree or lead to a new edit. A second closeEditor for the same edit then finds key 0
        // and stores nothing.
        const qint64 key = m_key;
        const std::optional<QString> kept = m_kept;
        const QVariant seen = m_seen;
        m_key = 0;
        m_kept.reset();
        // Takes back the editing right that editBranchTitle gave this node. The node is looked up
        // by key, not held as a pointer, since it may have been replaced or removed while the box
        // was open.
        if (QStandardItem *item = m_tree->nodeOf(key))
            item->setEditable(false);
        // Tests whether a text was kept, not whether it has characters: a title cleared and
        // confirmed with Enter is still handed over, as an empty string.
        if (key && kept)
            m_store(key, *kept, seen);
    }

    DataTree *m_tree;
    Store m_store;
    qint64 m_key = 0;
    QVariant m_seen;
    // Mutable because setModelData is const in Qt's interface yet has to leave its result here for
    // finish.
    mutable std::optional<QString> m_kept;
};

// False for a closed table as well as an empty one; the count is asked only of an open table.
// Handlers check this before they edit, delete or move the current question.
bool hasQuestions(const TDM &dm)
{
    return dm.tbMain->isActive() && dm.tbMain->recordCount() > 0;
}

// The same test for the branches, made before the current or selected branch is used.
bool hasBranches(const TDM &dm)
{
    return dm.tbSubject->isActive() && dm.tbSubject->recordCount() > 0;
}

// The tree's delegate, when it is the title editor this window installed.
TitleEditDelegate *titleEditor(DataTree *tree)
{
    // TitleEditDelegate has no Q_OBJECT macro, so qobject_cast cannot be used for it. The result
    // is null while another delegate is installed, and editBranchTitle then does nothing.
    return dynamic_cast<TitleEditDelegate *>(tree->itemDelegate());
}
}

void TfMain::buildAdminControls()
{
    using B = Artwork::Button;
    styleToolPanel(ToolsPanel);
    RzToolbarButton3 = toolButton(ToolsPanel, "RzToolbarButton3", B::NewQuestion, 5, QStringLiteral("سوال جدید"));
    RzToolbarButton4 = toolButton(ToolsPanel, "RzToolbarButton4", B::DeleteItem, 34, QStringLiteral("حذف سوال"));
    RzToolbarButton5 = toolButton(ToolsPanel, "RzToolbarButton5", B::EditItem, 63, QStringLiteral("ویرایش"));
    RzToolbarButton6 = toolButton(ToolsPanel, "RzToolbarButton6", B::MoveToBranch, 96,
                                  QStringLiteral("انتقال به شاخه دیگر"));
    connect(RzToolbarButton3, &PictureButton::clicked, this, &TfMain::RzToolbarButton3Click);
    connect(RzToolbarButton4, &PictureButton::clicked, this, &TfMain::RzToolbarButton4Click);
    connect(RzToolbarButton5, &PictureButton::clicked, this, &TfMain::RzToolbarButton5Click);
    connect(RzToolbarButton6, &PictureButton::clicked, this, &TfMain::RzToolbarButton6Click);

    styleToolPanel(TreePanel);
    RzToolbarButton11 = toolButton(TreePanel, "RzToolbarButton11", B::ArrowUp, 6, QStringLiteral("انتقال به بالا"));
    RzToolbarButton12 = toolButton(TreePanel, "RzToolbarButton12", B::ArrowDown, 31, QStringLiteral("انتقال به پایین"));
    RzToolbarButton10 = toolButton(TreePanel, "RzToolbarButton10", B::MoveToBranch, 56,
                                   QStringLiteral("انتقال به شاخه دیگر"));
    RzToolbarButton7 = toolButton(TreePanel, "RzToolbarButton7", B::ArrowRight, 82, QStringLiteral("انتقال به ریشه"));
    RzToolbarButton8 = toolButton(TreePanel, "RzToolbarButton8", B::DeleteItem, 108, QStringLiteral("حذف شاخه"));
    RzToolbarButton9 = toolButton(TreePanel, "RzToolbarButton9", B::EditItem, 136, QStringLiteral("ویرایش"));
    RzMenuToolbarButton1 = toolButton(TreePanel, "RzMenuToolbarButton1", B::InsertBranch, 162,
                                      QStringLiteral("درج شاخه"));
    // The step is added to the branch's place among its neighbours: -1 moves it up, 1 moves it
    // down.
    connect(RzToolbarButton11, &PictureButton::clicked, this, [this] { moveBranchOnePlace(-1); });
    connect(RzToolbarButton12, &PictureButton::clicked, this, [this] { moveBranchOnePlace(1); });
    connect(RzToolbarButton7, &PictureButton::clicked, this, &TfMain::RzToolbarButton7Click);
    connect(RzToolbarButton8, &PictureButton::clicked, this, &TfMain::RzToolbarButton8Click);
    connect(RzToolbarButton9, &PictureButton::clicked, this, &TfMain::RzToolbarButton9Click);
    connect(RzToolbarButton10, &PictureButton::clicked, this, &TfMain::RzToolbarButton10Click);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    PopupMenu3->setLayoutDirection(Qt::RightToLeft);
    N20 = PopupMenu3->addAction(QStringLiteral("درج در ریشه"));
    N20->setObjectName(QStringLiteral("N20"));
    N21 = PopupMenu3->addAction(QStringLiteral("درج در زیرشاخه"));
    N21->setObjectName(QStringLiteral("N21"));
    connect(N20, &QAction::triggered, this, &TfMain::N20Click);
    connect(N21, &QAction::triggered, this, &TfMain::N21Click);
    connect(RzMenuToolbarButton1, &PictureButton::clicked, this, [this] {
        // Drops down below the button, its right edge under the button's right edge.
        const QPoint corner = RzMenuToolbarButton1->mapToGlobal(
            QPoint(RzMenuToolbarButton1->width(), RzMenuToolbarButton1->height()));
        // sizeHint is used because a menu has no reliable width before it is first shown. With the
        // button's lower right corner at (523, 122) and a menu 140 wide, the menu opens at (383,
        // 122).
        PopupMenu3->popup(corner - QPoint(PopupMenu3->sizeHint().width(), 0));
    });

    // The delegate knows nothing of the store: it calls back with the branch key, the kept text
    // and the title the user started from. That last value is what lets a conflicting change be
    // noticed.
    dxDBTreeView1->setItemDelegate(
        new TitleEditDelegate(dxDBTreeView1, [this](qint64 subId, const QString &title, const QVariant &seen) {
            storeBranchTitle(subId, title, seen);
        }));

    connect(N8, &QAction::triggered, this, &TfMain::N8Click);
    connect(N9, &QAction::triggered, this, &TfMain::N9Click);
    connect(N4041, &QAction::triggered, this, &TfMain::N4041Click);
    connect(N16, &QAction::triggered, this, &TfMain::N16Click);
    connect(N18, &QAction::triggered, this, &TfMain::N18Click);
    connect(N19, &QAction::triggered, this, &TfMain::N19Click);
    connect(N11, &QAction::triggered, this, &TfMain::N11Click);
}

void TfMain::RzToolbarButton3Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    // A question belongs to a branch: without one it could never be reached from the tree.
    if (!hasBranches(m_context.dm())) {
        m_context.platform().showMessage(
            this, QStringLiteral("ابتدا یک شاخه بسازید یا انتخاب کنید؛ سوال جدید در شاخه انتخاب شده ذخیره می شود."));
        return;
    }
    // The table enters insert state before the editor opens. openForEditing takes no argument, so
    // this state is what sets a new question apart from the edit made by RzToolbarButton5Click.
    m_context.dm().tbMain->insert();
    editor().openForEditing();
}

void TfMain::RzToolbarButton4Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasQuestions(m_context.dm()))
        return;
    if (!m_context.platform().confirm(this, QStringLiteral("آیا از حذف سوال اطمینان دارید؟")))
        return;
    m_context.dm().tbMain->remove();
}

void TfMain::RzToolbarButton5Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasQuestions(m_context.dm()))
        return;
    // Puts the current question into edit state first, then opens the same editor that serves new
    // questions.
    m_context.dm().tbMain->edit();
    editor().openForEditing();
}

void TfMain::RzToolbarButton6Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasQuestions(m_context.dm()))
        return;
    // The picker is one window reused for questions and branches, so ActType has to be set before
    // each exec; otherwise it would keep the value of its previous use.
    picker().ActType = QStringLiteral("MoveZelk");
    picker().exec();
}

void TfMain::RzToolbarButton7Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasBranches(m_context.dm()))
        return;
    // The target 0 is no branch's key but stands for the root, so the branch becomes a top-level
    // one. A refusal changes nothing here beyond showing its message.
    const Operations::Outcome moved = Operations::moveBranch(m_context.dm(), 0);
    if (moved.refused())
        m_context.platform().showMessage(this, moved.message);
}

void TfMain::RzToolbarButton8Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasBranches(m_context.dm()))
        return;
    // The key is read once, before the confirmation, and used for both the question and the
    // deletion, so what is deleted is the branch the user was asked about. 0 means nothing is
    // selected.
    const qint64 selected = dxDBTreeView1->selectedKey();
    if (selected == 0)
        return;
    if (!m_context.platform().confirm(this, Operations::deleteBranchQuestion(m_context.dm(), selected)))
        return;
    // Created after the confirmation, so the busy cursor covers the deletion and not the time the
    // user takes to answer. It lasts until the end of the function.
    const BusyCursor busy;
    // The cascade takes the branches below and all their questions in the same transaction.
    Operations::deleteBranch(m_context.dm(), selected);
}

void TfMain::RzToolbarButton9Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasBranches(m_context.dm()))
        return;
    Table *branches = m_context.dm().tbSubject;
    // The cursor's record is what the tree shows.
    editBranchTitle(branches->fieldByName(QStringLiteral("SubID")).asInteger(),
                    branches->fieldByName(QStringLiteral("Title")).value());
}

// Opens the edit box on one branch. Without typed the box keeps the tree's title, as for the edit
// button; with it the box starts from the text of an attempt that met a conflict. If the branch
// has no node any more, nothing opens.
void TfMain::editBranchTitle(qint64 subId, const QVariant &seen, const std::optional<QString> &typed)
{
    QStandardItem *item = dxDBTreeView1->nodeOf(subId);
    TitleEditDelegate *titles = titleEditor(dxDBTreeView1);
    if (!item || !titles)
        return;
    if (dxDBTreeView1->selectedKey() != subId)
        dxDBTreeView1->selectKey(subId);
    // Only this node, and only now: the tree stays read-only for every other way of editing.
    item->setEditable(true);
    // The order matters: the view refuses to edit a node that is not editable, and the delegate
    // must know the key and the seen title before the box can close.
    titles->begin(subId, seen);
    dxDBTreeView1->setFocus();
    dxDBTreeView1->edit(item->index());
    if (typed)
        if (auto *box = qobject_cast<QLineEdit *>(dxDBTreeView1->indexWidget(item->index())))
            box->setText(*typed);
}

void TfMain::moveBranchOnePlace(int step)
{
    if (!hasBranches(m_context.dm()))
        return;
    const qint64 key = dxDBTreeView1->selectedKey();
    if (key == 0)
        return;
    // The outcome is refused when the move cannot be made, and its message tells the user why.
    const Operations::Outcome moved = Operations::moveBranchOnePlace(m_context.dm(), key, step);
    if (moved.refused())
        m_context.platform().showMessage(this, moved.message);
}

void TfMain::storeBranchTitle(qint64 subId, const QString &title, const QVariant &seen)
{
    // Stored as typed, without letter folding.
    try {
        // Passing seen makes the rename conditional: if the stored title is no longer the one the
        // user was shown, a Conflict is thrown instead of overwriting the other editor's title.
        Operations::renameBranch(m_context.dm(), subId, title, seen);
    } catch (const StoreError &e) {
        // Only a conflict is settled here; other store errors go on to the caller unchanged.
        if (e.kind() != StoreError::Kind::Conflict)
            throw;
        // The tree is still closing the edit box: the question and the new box come after.
        QTimer::singleShot(0, this, [this, subId, title, seen] {
            // This runs from the event loop, long after the try block above has been left, so
            // errors from the second attempt need a guard of their own. The values are captured by
            // copy for the same reason.
            Application::guarded([&] { resolveTitleConflict(subId, title, seen); });
        });
    }
}

// Suppose the user saw "A" and typed "B" while someone else stored "C". Yes reopens the box with
// "B" and takes "C" as the seen title, so Enter replaces "C". No reopens it with "B" but still
// with "A" as seen, so Enter meets the conflict again while "C" is stored.
void TfMain::resolveTitleConflict(qint64 subId, const QString &typed, const QVariant &seen)
{
    const QVariant now = Operations::storedBranchTitle(m_context.dm(), subId);
    const bool reload = m_context.platform().confirm(
        this,
        QStringLiteral(
            "عنوان این شاخه را ویرایشگر دیگری در این میان به «%1» تغییر داده است. "
            "شاخه همان‌گونه که اکنون هست بارگذاری شود و عنوانی که نوشته‌اید نگه داشته شود؟")
            .arg(now.toString()));
    // Yes: the tree shows the branch as it is now, and the next Enter writes over that title.
    if (reload)
        followChangesElsewhere();
    // Comes after the reload, which may replace the nodes; editBranchTitle looks the branch up
    // afresh.
    editBranchTitle(subId, reload ? now : seen, typed);
}

void TfMain::RzToolbarButton10Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    if (!hasBranches(m_context.dm()))
        return;
    picker().ActType = QStringLiteral("MoveTree");
    picker().exec();
}

void TfMain::N20Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    // The inserter is reused like the picker, so InsType is set before each exec to choose between
    // a root branch and a child.
    branchInserter().InsType = QStringLiteral("Root");
    branchInserter().exec();
}

void TfMain::N21Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    branchInserter().InsType = QStringLiteral("Child");
    branchInserter().exec();
}

// Lets the user choose a picture file and stores it in the named column, which also decides the
// formats offered. A null image means there is nothing new to show: read-only, cancelled or not
// stored. Callers test for that and otherwise leave the picture on screen as it is.
QImage TfMain::SavePic(const QString &fieldName)
{
    if (refusedAsReadOnly(m_context, this))
        return QImage();
    const QString path = m_context.platform().openPictureFileName(
        this, QStringLiteral("انتخاب تصویر"), PictureFormat::fileFilter(PictureFormat::ofColumn(fieldName)));
    if (path.isEmpty())
        return QImage();
    const BusyCursor busy;
    const Operations::PictureOutcome stored = Operations::storePicture(m_context.dm(), fieldName, path);
    if (stored.refused())
        m_context.platform().showMessage(this, stored.message);
    // Only a completed store yields a picture, so the window does not show one that was not saved.
    return stored.done() ? stored.picture : QImage();
}

void TfMain::N8Click()
{
    // The entry window reads it at the next start.
    SavePic(QStringLiteral("Login"));
}

void TfMain::N9Click()
{
    const QImage picture = SavePic(QStringLiteral("Main"));
    if (!picture.isNull())
        ImageMain->setPicture(picture);
}

void TfMain::N4041Click()
{
    const QImage picture = SavePic(QStringLiteral("NullPage"));
    if (!picture.isNull())
        ImageNull->setPicture(picture);
}

void TfMain::N16Click()
{
    const QImage picture = SavePic(QStringLiteral("About"));
    // Announced through the context instead of being set on a widget here, unlike the main picture
    // and the logos, which this window holds itself.
    if (!picture.isNull())
        m_context.announceAboutPicture(picture);
}

void TfMain::N18Click()
{
    const QImage picture = SavePic(QStringLiteral("Logo1"));
    if (!picture.isNull())
        Image1->setPicture(picture);
}

void TfMain::N19Click()
{
    const QImage picture = SavePic(QStringLiteral("Logo2"));
    if (!picture.isNull())
        Image2->setPicture(picture);
}

void TfMain::N11Click()
{
    if (refusedAsReadOnly(m_context, this))
        return;
    passwordWindow().exec();
}
