/*
 * Asks for the title of a new branch and inserts it at a place the caller gives. insertAt keeps
 * the place and runs the dialog modally; the insert button's handler then writes the branch
 * through Operations::insertBranch while the dialog is still open, and accepts. The caller gets
 * only the dialog's result code.
 */
#include "editing/uInsTree.h"
#include "platform/application.h"
#include "context/appcontext.h"
#include "data/branchorder.h"
#include "store/table.h"
#include "data/uDM.h"
#include "data/operations.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfInsTree::TfInsTree(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("fInsTree"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("درج در درخت"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setVerticalSpacing(10);
    Label1 = new QLabel(QStringLiteral("عنوان شاخه"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    InsertEdit = new QLineEdit(this);
    InsertEdit->setObjectName(QStringLiteral("InsertEdit"));
    InsertEdit->setMinimumWidth(260);
    Label1->setBuddy(InsertEdit);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(InsertEdit, 0, 1);

    auto *bar = new QHBoxLayout;
    InsertButton = new QPushButton(QStringLiteral("درج"), this);
    InsertButton->setObjectName(QStringLiteral("InsertButton"));
    // Enter in the title box inserts. As CancelButton is not auto-default, Enter inserts even
    // while that button has the focus; Space or a click presses it.
    InsertButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("صرفنظر"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    bar->addStretch(1);
    bar->addWidget(InsertButton);
    bar->addWidget(CancelButton);
    bar->addStretch(1);
    layout->addLayout(bar, 1, 0, 1, 2);
    // Keeps the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connectGuarded(InsertButton, &QPushButton::clicked, this, &TfInsTree::InsertButtonClick);
    connectGuarded(CancelButton, &QPushButton::clicked, this, &TfInsTree::CancelButtonClick);
}

int TfInsTree::insertAt(Operations::BranchPlace place)
{
    // Set before exec, since InsertButtonClick reads it from inside exec's event loop.
    m_place = place;
    return exec();
}

void TfInsTree::InsertButtonClick()
{
    // Stored as typed, after the last of its siblings. A failure leaves nothing pending: the
    // window stays open for another try.
    Operations::insertBranch(m_context.dm(), m_place, InsertEdit->text());
    // An exception from insertBranch skips this line, so Accepted is returned only after the
    // insert came back normally.
    accept();
}

void TfInsTree::CancelButtonClick()
{
    reject();
}
