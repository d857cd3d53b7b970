#pragma once
#include "platform.h"

#include <QStringList>

// The desktop implementation over Qt's dialogs, services and clipboard.
class QtPlatform : public Platform
{
public:
    void showMessage(QWidget *parent, const QString &text) override;
    void showError(QWidget *parent, const QString &text) override;
    void showErrorBox(QWidget *parent, const QString &caption, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &filter) override;
    std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial) override;
    bool printDialog(QWidget *parent, QPrinter *printer) override;
    void openUrl(const QString &address) override;
    void switchToPersianKeyboard() override;
    // The command that makes the layout active on that Qt platform; empty where none applies.
    static QStringList persianKeyboardCommand(const QString &layout, const QString &platformName);
    void setClipboardText(const QString &text) override;
};
