#include "entry/serverpasswordprompt.h"
#include "widgets/passwordstyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ServerPasswordPrompt::ServerPasswordPrompt(bool refused, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServerPasswordPrompt"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("گذرواژه سرور"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setVerticalSpacing(8);
    NoteLabel = new QLabel(refused ? QStringLiteral("سرور گذرواژه را نپذیرفت. گذرواژه ورود به سرور پایگاه دانش را دوباره وارد کنید.")
                                   : QStringLiteral("سرور پایگاه دانش گذرواژه می‌خواهد. گذرواژه ورود به سرور را وارد کنید."),
                           this);
    NoteLabel->setObjectName(QStringLiteral("NoteLabel"));
    NoteLabel->setWordWrap(true);
    NoteLabel->setFixedWidth(320);
    NoteLabel->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(NoteLabel, 0, 0, 1, 2);

    auto *hashStyle = new HashPasswordStyle;
    hashStyle->setParent(this);
    ServerPasswordEdit = addPasswordRow(layout, 1, QStringLiteral("گذرواژه"), QStringLiteral("ServerPasswordEdit"), hashStyle);

    OkButton = new QPushButton(QStringLiteral("تائيد"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("انصراف"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ServerPasswordEdit->setFocus();
}

QString ServerPasswordPrompt::password() const
{
    return ServerPasswordEdit->text();
}
