#pragma once
#include <QColor>
#include <QString>
#include <optional>

class QWidget;
class QPrinter;

// Everything a window asks of the desktop: message boxes, dialogs, the shell, the keyboard
// layout and the clipboard. Windows never call Qt's dialogs directly, so tests can script them.
class Platform
{
public:
    virtual ~Platform() = default;

    // A plain message box with an OK button.
    virtual void showMessage(QWidget *parent, const QString &text) = 0;
    // The general error report.
    virtual void showError(QWidget *parent, const QString &text) = 0;
    // An error box of a window's own, with its caption, an error icon and an OK button.
    virtual void showErrorBox(QWidget *parent, const QString &caption, const QString &text)
    {
        Q_UNUSED(caption);
        showError(parent, text);
    }
    // A warning with Yes and No, Yes the default; true on Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    // A warning whose Yes throws something away (a delete, a discard, a file replaced): No is
    // the default, so a stray Enter keeps it. True on Yes.
    virtual bool confirmLoss(QWidget *parent, const QString &text) = 0;
    // Empty text when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    // Does not ask about replacing an existing file: the caller knows the name it will write.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &filter) = 0;
    // A picture file, with a preview of the selected picture where the platform can show one.
    virtual QString openPictureFileName(QWidget *parent, const QString &title, const QString &filter)
    {
        return openFileName(parent, title, filter);
    }
    virtual std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial) = 0;
    // Lets the user choose page range, copies and collation; false when cancelled. A range set
    // on the printer beforehand (QPrinter::setFromTo) is also the range the dialog allows.
    virtual bool printDialog(QWidget *parent, QPrinter *printer) = 0;
    // Hands an address to the desktop shell; the result is not looked at.
    virtual void openUrl(const QString &address) = 0;
    // Makes the Persian keyboard layout active where the platform allows it; the user's own
    // layouts come back when the focus leaves the control that asked, and when the program ends.
    virtual void switchToPersianKeyboard() = 0;
    virtual void setClipboardText(const QString &text) = 0;
};
