/*
 * Turns button clicks into writes on the question and branch tables, directly or through
 * Operations, with the picker, editor and inserter windows taken from OpenedWindows. A branch
 * title takes a longer path: editBranchTitle unlocks one tree node and opens its box,
 * TitleEditDelegate holds the text until the box has closed, and storeBranchTitle writes it over
 * the title the user saw. If the stored title has changed by then, resolveTitleConflict asks and
 * may send the text back to either step. A branch key of 0 means no branch as a selection, but the
 * top level as a target.
 */
#include "main/admintoolpanels.h"
#include "context/appcontext.h"
#include "data/operations.h"
#include "data/uDM.h"
#include "editing/MoveUnit.h"
#include "editing/uInsTree.h"
#include "editing/titleconflict.h"
#include "editing/uZelkEdit.h"
#include "main/openedwindows.h"
#include "main/readonlyrefusal.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "widgets/busycursor.h"
#include "widgets/datatree.h"
#include "widgets/menuiconstyle.h"
#include "widgets/picturebutton.h"

#include <QLineEdit>
#include <QMenu>
#include <QStandardItem>
#include <QTimer>
#include <functional>

namespace {
bool hasRecord(const Table *t)
{
    // isActive() is tested first, so a closed table counts as having no record and is not asked
    // for its count.
    return t->isActive() && t->recordCount() > 0;
}

// The tree's in-place title edit. A kept text (Enter, or the edit box losing the focus) is
// handed over once the editor has closed, so the tree may rebuild its nodes when it is stored;
// Escape hands over nothing. The tree's model is never written by the editor.
class TitleEditDelegate : public TreeTitleDelegate
{
public:
    using Store = std::function<void(qint64 subId, const QString &title, const QVariant &seen)>;
    TitleEditDelegate(DataTree *tree, Store store) : TreeTitleDelegate(tree), m_tree(tree), m_store(std::move(store))
    {
        // Qt's delegates commit the text before they emit closeEditor, so setModelData has already
        // filled m_kept when finish() runs. After Escape there is no commit and m_kept is still
        // empty.
        connectGuarded(this, &QAbstractItemDelegate::closeEditor, this, [this] { finish(); });
    }

    // seen: the title the user was shown, over which alone the kept text is written.
    void begin(qint64 key, const QVariant &seen)
    {
        m_key = key;
        m_seen = seen;
        // Clears text left from an earlier edit; otherwise Escape in this one could store it under
        // the new key.
        m_kept.reset();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            editor->setLayoutDirection(Qt::RightToLeft);
        return editor;
    }

    // Overrides the step that would normally write to the model and only remembers the text. An
    // emptied box is kept as an empty string, which differs from nothing kept.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_kept = line->text();
    }

private:
    void finish()
    {
        // The edit is copied out and cleared before m_store runs, since storing may rebuild the
        // tree or lead to another begin(). A second closeEditor then finds key 0 and stores
        // nothing.
        const qint64 key = m_key;
        const std::optional<QString> kept = m_kept;
        const QVariant seen = m_seen;
        m_key = 0;
        m_kept.reset();
        // The node is locked again before the store, while it can still be looked up; it may
        // already be gone if the tree was rebuilt during the edit.
        if (QStandardItem *item = m_tree->nodeOf(key))
            item->setEditable(false);
        if (key && kept)
            m_store(key, *kept, seen);
    }

    DataTree *m_tree;
    Store m_store;
    qint64 m_key = 0;
    QVariant m_seen;
    // Mutable because setModelData is const in Qt's interface, yet has to leave the text here for
    // finish().
    mutable std::optional<QString> m_kept;
};
}

AdminToolPanel::AdminToolPanel(AppContext &context, OpenedWindows &windows, const QString &name, QWidget *parent)
    : QFrame(parent), m_context(context), m_windows(windows)
{
    // The style below selects by this object name, so that the border and background stay on the
    // panel and are not inherited by its buttons. The two names must match.
    setObjectName(name);
    setStyleSheet(QStringLiteral("#%1 { background: rgb(228, 237, 248); border: 1px solid rgb(160, 180, 205); "
                                 "border-radius: 6px; }")
                      .arg(name));
}

PictureButton *AdminToolPanel::addButton(const char *name, Artwork::Button art, int left, const QString &hint)
{
    auto *b = new PictureButton(art, QSize(23, 22), QLatin1String(name), hint, this);
    // Places the button by hand, as the panel has no layout. Each is 23 wide, so lefts of 5 and 34
    // leave a gap of 6; a new button needs its left worked out the same way.
    b->move(left, 3);
    return b;
}

bool AdminToolPanel::refusedAsReadOnly()
{
    // The leading :: reaches the free function, which this member's own name would otherwise hide.
    return ::refusedAsReadOnly(m_context, window());
}

QuestionToolPanel::QuestionToolPanel(AppContext &context, OpenedWindows &windows, QWidget *parent)
    : AdminToolPanel(context, windows, QStringLiteral("ToolsPanel"), parent)
{
    using B = Artwork::Button;
    RzToolbarButton3 = addButton("RzToolbarButton3", B::NewQuestion, 5, QStringLiteral("سوال جدید"));
    RzToolbarButton4 = addButton("RzToolbarButton4", B::DeleteItem, 34, QStringLiteral("حذف سوال"));
    RzToolbarButton5 = addButton("RzToolbarButton5", B::EditItem, 63, QStringLiteral("ویرایش"));
    RzToolbarButton6 = addButton("RzToolbarButton6", B::MoveToBranch, 96, QStringLiteral("انتقال به شاخه دیگر"));
    connectGuarded(RzToolbarButton3, &PictureButton::clicked, this, &QuestionToolPanel::RzToolbarButton3Click);
    connectGuarded(RzToolbarButton4, &PictureButton::clicked, this, &QuestionToolPanel::RzToolbarButton4Click);
    connectGuarded(RzToolbarButton5, &PictureButton::clicked, this, &QuestionToolPanel::RzToolbarButton5Click);
    connectGuarded(RzToolbarButton6, &PictureButton::clicked, this, &QuestionToolPanel::RzToolbarButton6Click);
}

void QuestionToolPanel::RzToolbarButton3Click()
{
    if (refusedAsReadOnly())
        return;
    // A question belongs to a branch: without one it could never be reached from the tree.
    if (!hasRecord(&m_context.dm().branches())) {
        m_context.platform().showMessage(
            window(),
            QStringLiteral("ابتدا یک شاخه بسازید یا انتخاب کنید؛ سوال جدید در شاخه انتخاب شده ذخیره می شود."));
        return;
    }
    // The record is begun first and the window opened second. RzToolbarButton5Click keeps the same
    // order with edit(), and both use the one editor window.
    m_context.dm().questions().insert();
    m_windows.editor().openForEditing();
}

void QuestionToolPanel::RzToolbarButton4Click()
{
    // The read-only test comes first, so its message appears even when the list is empty; an empty
    // list alone ends the command silently.
    if (refusedAsReadOnly() || !hasRecord(&m_context.dm().questions()))
        return;
    if (!m_context.platform().confirmLoss(window(), QStringLiteral("آیا از حذف سوال اطمینان دارید؟")))
        return;
    m_context.dm().questions().remove();
}

void QuestionToolPanel::RzToolbarButton5Click()
{
    if (refusedAsReadOnly() || !hasRecord(&m_context.dm().questions()))
        return;
    m_context.dm().questions().edit();
    m_windows.editor().openForEditing();
}

void QuestionToolPanel::RzToolbarButton6Click()
{
    Table *questions = &m_context.dm().questions();
    if (refusedAsReadOnly() || !hasRecord(questions))
        return;
    // Both keys are read before the picker opens, so the move applies to the question that was
    // current at the click, wherever the cursor stands afterwards. Leaving the picker without a
    // choice moves nothing.
    const qint64 question = questions->fieldByName(QStringLiteral("ID")).asInteger();
    const qint64 branch = questions->fieldByName(QStringLiteral("P")).asInteger();
    if (const auto chosen = m_windows.picker().chooseBranch(TMoveForm::Purpose::MoveQuestion, branch))
        Operations::moveQuestion(m_context.dm(), question, *chosen);
}

BranchToolPanel::BranchToolPanel(AppContext &context, OpenedWindows &windows, DataTree *tree, QWidget *parent)
    : AdminToolPanel(context, windows, QStringLiteral("TreePanel"), parent), m_tree(tree)
{
    using B = Artwork::Button;
    RzToolbarButton11 = addButton("RzToolbarButton11", B::ArrowUp, 6, QStringLiteral("انتقال به بالا"));
    RzToolbarButton12 = addButton("RzToolbarButton12", B::ArrowDown, 31, QStringLiteral("انتقال به پایین"));
    RzToolbarButton10 = addButton("RzToolbarButton10", B::MoveToBranch, 56, QStringLiteral("انتقال به شاخه دیگر"));
    RzToolbarButton7 = addButton("RzToolbarButton7", B::ArrowRight, 82, QStringLiteral("انتقال به ریشه"));
    RzToolbarButton8 = addButton("RzToolbarButton8", B::DeleteItem, 108, QStringLiteral("حذف شاخه"));
    RzToolbarButton9 = addButton("RzToolbarButton9", B::EditItem, 136, QStringLiteral("ویرایش"));
    RzMenuToolbarButton1 = addButton("RzMenuToolbarButton1", B::InsertBranch, 162, QStringLiteral("درج شاخه"));
    connectGuarded(RzToolbarButton11, &PictureButton::clicked, this, [this] { moveBranchOnePlace(-1); });
    connectGuarded(RzToolbarButton12, &PictureButton::clicked, this, [this] { moveBranchOnePlace(1); });
    connectGuarded(RzToolbarButton7, &PictureButton::clicked, this, &BranchToolPanel::RzToolbarButton7Click);
    connectGuarded(RzToolbarButton8, &PictureButton::clicked, this, &BranchToolPanel::RzToolbarButton8Click);
    connectGuarded(RzToolbarButton9, &PictureButton::clicked, this, &BranchToolPanel::RzToolbarButton9Click);
    connectGuarded(RzToolbarButton10, &PictureButton::clicked, this, &BranchToolPanel::RzToolbarButton10Click);

    PopupMenu3 = pictureMenu(this, "PopupMenu3");
    N20 = addMenuItem(PopupMenu3, "N20", QStringLiteral("درج در ریشه"));
    N21 = addMenuItem(PopupMenu3, "N21", QStringLiteral("درج در زیرشاخه"));
    connectGuarded(N20, &QAction::triggered, this, &BranchToolPanel::N20Click);
    connectGuarded(N21, &QAction::triggered, this, &BranchToolPanel::N21Click);
    connectGuarded(RzMenuToolbarButton1, &PictureButton::clicked, this, [this] {
        // Drops down below the button, its right edge under the button's right edge.
        const QPoint corner = RzMenuToolbarButton1->mapToGlobal(
            QPoint(RzMenuToolbarButton1->width(), RzMenuToolbarButton1->height()));
        // popup() takes the menu's top left corner, so the menu's width is subtracted: with the
        // button's corner at x 400 and a menu 150 wide, it opens at x 250.
        PopupMenu3->popup(corner - QPoint(PopupMenu3->sizeHint().width(), 0));
    });

    // The callback captures this panel, so the panel must still exist whenever a title edit in the
    // tree closes.
    m_tree->setItemDelegate(
        new TitleEditDelegate(m_tree, [this](qint64 subId, const QString &title, const QVariant &seen) {
            storeBranchTitle(subId, title, seen);
        }));
}

bool BranchToolPanel::hasBranches() const
{
    return hasRecord(&m_context.dm().branches());
}

qint64 BranchToolPanel::branchToWrite()
{
    if (refusedAsReadOnly() || !hasBranches())
        return 0;
    // This can be 0 as well when nothing is selected, so callers have the single value 0 to test
    // for every reason not to go on.
    return m_tree->selectedKey();
}

void BranchToolPanel::RzToolbarButton7Click()
{
    const qint64 selected = branchToWrite();
    if (selected == 0)
        return;
    // The 0 here is the target, the top level. A refusal comes back as an outcome with its
    // message, not as an exception.
    const Operations::Outcome moved = Operations::moveBranch(m_context.dm(), selected, 0);
    if (moved.refused())
        m_context.platform().showMessage(window(), moved.message);
}

void BranchToolPanel::RzToolbarButton8Click()
{
    const qint64 selected = branchToWrite();
    if (selected == 0)
        return;
    if (!m_context.platform().confirmLoss(window(), Operations::deleteBranchQuestion(m_context.dm(), selected)))
        return;
    // Created after the confirmation, so the busy cursor covers the deletion and not the question;
    // it ends with the scope.
    const BusyCursor busy;
    // The cascade takes the branches below and all their questions in the same transaction.
    Operations::deleteBranch(m_context.dm(), selected);
}

void BranchToolPanel::RzToolbarButton9Click()
{
    if (refusedAsReadOnly() || !hasBranches())
        return;
    Table *branches = &m_context.dm().branches();
    // The cursor's record is what the tree shows.
    editBranchTitle(branches->fieldByName(QStringLiteral("SubID")).asInteger(),
                    branches->fieldByName(QStringLiteral("Title")).value());
}

void BranchToolPanel::RzToolbarButton10Click()
{
    const qint64 selected = branchToWrite();
    if (selected == 0)
        return;
    const auto chosen = m_windows.picker().chooseBranch(TMoveForm::Purpose::MoveBranch, selected);
    // Tests whether there is a choice, not its value: a choice of 0 is valid and means the top
    // level.
    if (!chosen)
        return;
    // The top level from the picker: after the last top-level branch.
    const auto order = *chosen == 0 ? Operations::SiblingOrder::AfterLastChild : Operations::SiblingOrder::Keep;
    const Operations::Outcome moved = Operations::moveBranch(m_context.dm(), selected, *chosen, order);
    if (moved.refused())
        m_context.platform().showMessage(window(), moved.message);
}

void BranchToolPanel::N20Click()
{
    if (refusedAsReadOnly())
        return;
    // No branch is asked for first, since a top-level branch needs none above it; the first branch
    // of an empty tree can be made this way.
    m_windows.branchInserter().insertAt(Operations::BranchPlace::TopLevel);
}

void BranchToolPanel::N21Click()
{
    if (refusedAsReadOnly())
        return;
    m_windows.branchInserter().insertAt(Operations::BranchPlace::Child);
}

void BranchToolPanel::moveBranchOnePlace(int step)
{
    if (!hasBranches())
        return;
    const qint64 key = m_tree->selectedKey();
    if (key == 0)
        return;
    const Operations::Outcome moved = Operations::moveBranchOnePlace(m_context.dm(), key, step);
    if (moved.refused())
        m_context.platform().showMessage(window(), moved.message);
}

void BranchToolPanel::editBranchTitle(qint64 subId, const QVariant &seen, const std::optional<QString> &typed)
{
    QStandardItem *item = m_tree->nodeOf(subId);
    // Looked up at each call through the tree. Without the node or this delegate the edit is
    // dropped silently, as the kept text would have no way to the store.
    auto *titles = dynamic_cast<TitleEditDelegate *>(m_tree->itemDelegate());
    if (!item || !titles)
        return;
    if (m_tree->selectedKey() != subId)
        m_tree->selectKey(subId);
    // Only this node, and only now: the tree stays read-only for every other way of editing.
    item->setEditable(true);
    // Must precede edit(), because finish() discards text whose key is 0. It also follows
    // selectKey(), as a change of selection may close an older edit, and finish() would then clear
    // the new key.
    titles->begin(subId, seen);
    // Focus goes to the tree before the box opens; moving it there afterwards would take it from
    // the box and end the edit.
    m_tree->setFocus();
    m_tree->edit(item->index());
    // Replaces the text in the open box only. The title seen stays as passed to begin(), so the
    // typed text is still checked against it.
    if (typed)
        if (auto *box = qobject_cast<QLineEdit *>(m_tree->indexWidget(item->index())))
            box->setText(*typed);
}

void BranchToolPanel::storeBranchTitle(qint64 subId, const QString &title, const QVariant &seen)
{
    // Stored as typed, without letter folding.
    try {
        Operations::renameBranch(m_context.dm(), subId, title, seen);
    } catch (const StoreError &e) {
        // Only a changed title is handled here; other store errors go on to the caller.
        if (e.kind() != StoreError::Kind::Conflict)
            throw;
        // The tree is still closing the edit box: the question and the new box come after.
        QTimer::singleShot(0, this, [this, subId, title, seen] {
            // The timer runs this from the event loop, outside the guarded connection that started
            // the store, so it needs its own guard: an exception must not escape into Qt's event
            // loop.
            Application::guarded([&] { resolveTitleConflict(subId, title, seen); }, Application::Report::Now);
        });
    }
}

void BranchToolPanel::resolveTitleConflict(qint64 subId, const QString &typed, const QVariant &seen)
{
    // Read before the question is shown, so the user decides on this very title. For example, with
    // "A" seen, "B" stored and "C" typed, Mine writes "C" over "B", while KeepTyping reopens "C"
    // still measured against "A".
    const QVariant now = Operations::storedBranchTitle(m_context.dm(), subId);
    TfTitleConflict both(typed, now.toString(), window());
    switch (both.ask()) {
    case TfTitleConflict::Choice::KeepTyping:
        // Nothing chosen: the box opens again as typed, and the next Enter meets the change again.
        editBranchTitle(subId, seen, typed);
        break;
    case TfTitleConflict::Choice::Mine:
        // Written knowingly over the other title (asked again should a third come between).
        emit reloadRequested();
        // Passing now as the title seen lets the write succeed only over what was just shown. A
        // further conflict is queued by the timer, so the dialogs do not nest.
        storeBranchTitle(subId, typed, now);
        break;
    case TfTitleConflict::Choice::Other: emit reloadRequested(); break;
    case TfTitleConflict::Choice::Both:
        // The tree shows the branch as it is now, and the next Enter writes over that title.
        emit reloadRequested();
        // Opened after the reload, since rebuilding the nodes would close a box opened earlier.
        editBranchTitle(subId, now, TfTitleConflict::joined(typed, now.toString()));
        break;
    }
}
