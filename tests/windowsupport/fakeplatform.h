#pragma once
#include "platform/platform.h"

#include <QStringList>
#include <QVector>
#include <deque>

// Records what the windows ask of the desktop and answers from a script.
class FakePlatform : public Platform
{
public:
    FakePlatform() { setPlatform(this); }
    ~FakePlatform() override { setPlatform(nullptr); }

    QStringList messages;  // plain messages, in order
    QStringList errors;    // general error reports
    QStringList confirmations;
    QStringList openedUrls;
    QStringList clipboard;
    int keyboardSwitches = 0;

    std::deque<bool> confirmAnswers;  // default Yes when empty
    std::deque<QString> fileAnswers;  // default: cancelled
    std::deque<std::optional<QColor>> colorAnswers;
    std::deque<bool> printAnswers;
    QVector<QColor> colorDialogInitial;

    void showMessage(QWidget *, const QString &text) override { messages << text; }
    void showError(QWidget *, const QString &text) override { errors << text; }
    bool confirm(QWidget *, const QString &text) override
    {
        confirmations << text;
        if (confirmAnswers.empty())
            return true;
        const bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    QString openFileName(QWidget *, const QString &, const QString &filter) override
    {
        lastFilter = filter;
        return nextFile();
    }
    QString saveFileName(QWidget *, const QString &, const QString &filter) override
    {
        lastFilter = filter;
        return nextFile();
    }
    std::optional<QColor> chooseColor(QWidget *, const QColor &initial) override
    {
        colorDialogInitial << initial;
        if (colorAnswers.empty())
            return std::nullopt;
        auto a = colorAnswers.front();
        colorAnswers.pop_front();
        return a;
    }
    bool printDialog(QWidget *, QPrinter *) override
    {
        if (printAnswers.empty())
            return false;
        const bool a = printAnswers.front();
        printAnswers.pop_front();
        return a;
    }
    void openUrl(const QString &address) override { openedUrls << address; }
    void switchToPersianKeyboard() override { ++keyboardSwitches; }
    void setClipboardText(const QString &text) override { clipboard << text; }

    QString lastFilter;

private:
    QString nextFile()
    {
        if (fileAnswers.empty())
            return QString();
        const QString a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
};
