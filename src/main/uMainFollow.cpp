#include "main/uMain.h"
#include "context/appcontext.h"
#include "data/uDM.h"
#include "platform/application.h"
#include "search/uSearch.h"
#include "store/database.h"
#include "store/table.h"
#include "widgets/datatree.h"
#include "widgets/shadedgrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace {
qint64 branchKey(TDM &dm)
{
    Table *t = dm.tbSubject;
    return t->isActive() && t->recordCount() > 0 ? t->fieldByName(QStringLiteral("SubID")).asInteger() : 0;
}

bool browsing(const Table *t)
{
    return !t->isActive() || t->state() == DataSet::Browse;
}
}

void TfMain::wireFollowing()
{
    m_followRetry = new QTimer(this);
    m_followRetry->setInterval(500);
    connect(m_followRetry, &QTimer::timeout, this, &TfMain::followChangesElsewhere);
    connect(m_context.dm().Database, &Database::changedElsewhere, this, &TfMain::followChangesElsewhere);
}

bool TfMain::mayFollowNow() const
{
    TDM &dm = m_context.dm();
    // A record being written, a title being typed in the tree, or a window that acts on the
    // current branch or question (the editor, the pickers, a question asked before a delete):
    // the cursors stay where that work expects them until it is over. The search window only
    // reads, so the tree behind it follows.
    if (!browsing(dm.tbMain) || !browsing(dm.tbSubject) || !browsing(dm.SubHTable))
        return false;
    // A title being typed in place: its editor is a line box on the tree (hidden once closed).
    for (const QWidget *editor : dxDBTreeView1->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            return false;
    // This window itself runs modally in the program.
    QWidget *modal = QApplication::activeModalWidget();
    return !modal || modal == this || (m_search && modal == m_search.get());
}

void TfMain::followChangesElsewhere()
{
    if (!mayFollowNow()) {
        if (!m_followRetry->isActive())
            m_followRetry->start();
        return;
    }
    m_followRetry->stop();
    TDM &dm = m_context.dm();
    if (!dm.tbSubject->isActive())
        return;
    Application::guarded([&] {
        const qint64 branch = branchKey(dm);
        QScrollBar *treeBar = dxDBTreeView1->verticalScrollBar();
        QScrollBar *listBar = DBGrid1->verticalScrollBar();
        const int treeAt = treeBar->value();
        const int listAt = listBar->value();
        {
            // The tree reloads keeping its expanded nodes and the selected one; reselecting the
            // same branch is no branch change that would send the list back to its first question.
            const QSignalBlocker quiet(dxDBTreeView1);
            dm.tbSubject->refresh();
        }
        // The path above the question is walked through SubHTable.
        if (dm.SubHTable->isActive() && dm.SubHTable->state() == DataSet::Browse)
            dm.SubHTable->refresh();
        dxDBTreeView1->doItemsLayout();
        treeBar->setValue(treeAt);
        if (branchKey(dm) != branch) {
            // The branch on show went away: the tree is on another one now.
            dxDBTreeView1Change();
            return;
        }
        // The same question stays current while it is still in the branch.
        // The page on show stays, unless the branch emptied or filled.
        if (dm.tbMain->isActive())
            dm.tbMain->refresh();
        showQuestionCount(false);
        DBGrid1->doItemsLayout();
        listBar->setValue(listAt);
        // The view shows the question as it is stored now.
        dm.tbMainAfterScroll(dm.tbMain);
    });
}
