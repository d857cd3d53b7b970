#include "qtplatform.h"
#include "appfolders.h"
#include "deploymentsettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {
Platform *g_platform = nullptr;

void plainBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
              const QString &caption = QApplication::applicationDisplayName())
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("تأیید"));
    box.exec();
}
}

Platform &platform()
{
    static QtPlatform fallback;
    return g_platform ? *g_platform : fallback;
}

void setPlatform(Platform *p)
{
    g_platform = p;
}

void QtPlatform::showMessage(QWidget *parent, const QString &text)
{
    plainBox(parent, QMessageBox::NoIcon, text);
}

void QtPlatform::showError(QWidget *parent, const QString &text)
{
    plainBox(parent, QMessageBox::Critical, text);
}

void QtPlatform::showErrorBox(QWidget *parent, const QString &caption, const QString &text)
{
    plainBox(parent, QMessageBox::Critical, text, caption);
}

bool QtPlatform::confirm(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.setDefaultButton(QMessageBox::Yes);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("بله"));
    box.button(QMessageBox::No)->setText(QStringLiteral("خیر"));
    return box.exec() == QMessageBox::Yes;
}

QString QtPlatform::openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString QtPlatform::saveFileName(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

std::optional<QColor> QtPlatform::chooseColor(QWidget *parent, const QColor &initial)
{
    const QColor c = QColorDialog::getColor(initial, parent);
    if (!c.isValid())
        return std::nullopt;
    return c;
}

bool QtPlatform::printDialog(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    if (printer->toPage() > 0)
        dialog.setMinMax(printer->fromPage(), printer->toPage());
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

void QtPlatform::openUrl(const QString &address)
{
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

QStringList QtPlatform::persianKeyboardCommand(const QString &layout, const QString &platformName)
{
    // Only an X server takes a layout from setxkbmap; the name must be a plain layout list,
    // never something the tool would read as an option.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+(\\([A-Za-z0-9_]+\\))?(,[A-Za-z0-9_]+(\\([A-Za-z0-9_]+\\))?)*$"));
    if (platformName != QLatin1String("xcb") || !plain.match(layout).hasMatch())
        return {};
    return {QStringLiteral("setxkbmap"), QStringLiteral("-layout"), layout};
}

void QtPlatform::switchToPersianKeyboard()
{
    // Opt-in: without [Keyboard] PersianLayout in qakb.ini the user's keyboard stays as it is.
    // The result is not looked at, and the layout is not switched back.
    const QString layout = DeploymentSettings::load(appFolders().deploymentSettings()).persianKeyboardLayout;
    const QStringList command = persianKeyboardCommand(layout, QGuiApplication::platformName());
    if (!command.isEmpty())
        QProcess::startDetached(command.first(), command.mid(1));
}

void QtPlatform::setClipboardText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
