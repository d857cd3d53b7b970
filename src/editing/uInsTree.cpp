#include "editing/uInsTree.h"
#include "context/appcontext.h"
#include "data/branchorder.h"
#include "store/table.h"
#include "data/uDM.h"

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
    InsertButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("صرفنظر"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    bar->addStretch(1);
    bar->addWidget(InsertButton);
    bar->addWidget(CancelButton);
    bar->addStretch(1);
    layout->addLayout(bar, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(InsertButton, &QPushButton::clicked, this, &TfInsTree::InsertButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TfInsTree::CancelButtonClick);
}

void TfInsTree::InsertButtonClick()
{
    Table *t = m_context.dm().tbSubject;
    // After a failed post the record is still pending: post it again with the parent held then.
    if (!m_pending || t->state() != DataSet::Insert) {
        m_heldParent = t->recordCount() > 0 && t->state() == DataSet::Browse
                           ? t->fieldByName(QStringLiteral("SubID")).asInteger()
                           : 0;
        t->insert();
        m_pending = true;
    }
    // Stored as typed: no trimming and no letter folding.
    t->fieldByName(QStringLiteral("Title")).setAsString(InsertEdit->text());
    const qint64 parent = InsType == QLatin1String("Child") ? m_heldParent : 0;
    t->fieldByName(QStringLiteral("Parent")).setAsInteger(parent);
    // After the last of its siblings.
    t->fieldByName(QStringLiteral("ItemOrder")).setAsInteger(orderAfterLastSibling(*m_context.dm().Database, parent));
    t->post();
    m_pending = false;
    accept();
}

void TfInsTree::CancelButtonClick()
{
    reject();
}

void TfInsTree::done(int result)
{
    // A record left pending by a failed post is not kept once the window is left.
    if (m_pending && m_context.dm().tbSubject->state() == DataSet::Insert)
        m_context.dm().tbSubject->cancel();
    m_pending = false;
    QDialog::done(result);
}
