#include "uMain.h"
#include "centredpanel.h"
#include "uDM.h"

#include <QVBoxLayout>

TfMain::TfMain(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fMain"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("پرسش و پاسخ"));
    auto *host = new CentredPanelHost(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    RzPanel1 = new QWidget;
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setFixedSize(950, 742);
    host->setPanel(RzPanel1);
    FormCreate();
}

void TfMain::FormCreate()
{
    DM->openTables();
    setWindowState(Qt::WindowMaximized);
}
