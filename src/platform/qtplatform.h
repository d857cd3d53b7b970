#pragma once
#include "platform/platform.h"

#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class QObject;
class QCoreApplication;
class QTranslator;
class QProgressDialog;

// The desktop implementation over Qt's dialogs, services and clipboard.
class QtPlatform : public Platform
{
public:
    QtPlatform();
    // The layout named by [Keyboard] PersianLayout in qakb.ini; empty leaves the keyboard alone.
    void setPersianKeyboardLayout(const QString &layout) { m_persianLayout = layout; }
    ~QtPlatform() override;

    void showMessage(QWidget *parent, const QString &text) override;
    void showError(QWidget *parent, const QString &text) override;
    void showErrorBox(QWidget *parent, const QString &caption, const QString &text) override;
    bool confirm(QWidget *parent, const QString &text) override;
    bool confirmLoss(QWidget *parent, const QString &text) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &filter) override;
    QString openPictureFileName(QWidget *parent, const QString &title, const QString &filter) override;
    std::optional<QColor> chooseColor(QWidget *parent, const QColor &initial) override;
    bool printDialog(QWidget *parent, QPrinter *printer) override;
    void openUrl(const QString &address) override;
    void switchToPersianKeyboard() override;
    void setClipboardText(const QString &text) override;

    // Qt's own dialogs and buttons in Persian, from Qt's translations where installed.
    static void installTranslations(QCoreApplication *app);
    // Key names in menus and hints as Persian users call the keys (part of the above).
    static QTranslator *installKeyNames(QCoreApplication *app);
    // A progress window without a cancel button, modal to the whole program, its share done in
    // Persian digits ("۷۲٪").
    static std::unique_ptr<QProgressDialog> progressDialog(const QString &label, int steps);
    // The caption of the program's message boxes.
    static QString messageCaption();

    // The command that makes the layout active on that Qt platform; empty where none applies.
    static QStringList persianKeyboardCommand(const QString &layout, const QString &platformName);
    // The X keyboard layouts and their variants, comma-separated as setxkbmap lists them.
    struct KeyboardLayouts
    {
        QString layouts;
        QString variants;
        bool isEmpty() const { return layouts.isEmpty(); }
        bool operator==(const KeyboardLayouts &o) const { return layouts == o.layouts && variants == o.variants; }
    };
    // The layouts in the output of "setxkbmap -query"; empty when it names none or an unsafe one.
    static KeyboardLayouts parseKeyboardQuery(const QString &output);
    // The Persian layout in front of the user's own layouts, which stay in the list after it.
    static QStringList keyboardSwitchCommand(const QString &layout, const QString &platformName,
                                             const KeyboardLayouts &user);
    // The command that gives the user's layouts back; empty when there is nothing to restore.
    static QStringList keyboardRestoreCommand(const KeyboardLayouts &user);

private:
    QString m_persianLayout;
    void restoreKeyboard();

    std::optional<KeyboardLayouts> m_userLayouts;
    QPointer<QWidget> m_keyboardOwner;
    std::unique_ptr<QObject> m_focusWatch;
};
