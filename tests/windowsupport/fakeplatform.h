#pragma once
#include "platform/application.h"
#include "platform/platform.h"

#include <QStringList>
#include <QVector>
#include <deque>

// Records what the windows ask of the desktop and answers from a script. While it lives it is
// the platform the test's sessions hand their windows (installed()), and the application's
// general error report shows through it.
class FakePlatform : public Platform
{
public:
    FakePlatform() : m_before(s_installed)
    {
        s_installed = this;
        if (Application *app = Application::instance()) {
            m_reportBefore = app->errorReport();
            app->setErrorReport(this);
        }
    }
    ~FakePlatform() override
    {
        s_installed = m_before;
        if (Application *app = Application::instance())
            app->setErrorReport(m_reportBefore);
    }
    FakePlatform(const FakePlatform &) = delete;
    FakePlatform &operator=(const FakePlatform &) = delete;

    // The fake the test made last; sessions made without a platform of their own use it.
    static FakePlatform &installed()
    {
        if (!s_installed)
            qFatal("A session was made before the test's FakePlatform");
        return *s_installed;
    }

    QStringList messages;           // plain messages, in order
    QStringList errors;             // general error reports
    QStringList confirmations;      // every yes-or-no question, in order
    QStringList lossConfirmations;  // those of them whose Yes throws something away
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
    bool confirmLoss(QWidget *parent, const QString &text) override
    {
        lossConfirmations << text;
        return confirm(parent, text);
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

    // Runs a step (a click, a key) and tells whether the general error report showed an error
    // meanwhile: a handler that ran into one stops there, and the window stays usable.
    template<class Step>
    bool reportsError(Step step)
    {
        const int before = errors.size();
        step();
        return errors.size() > before;
    }

private:
    inline static FakePlatform *s_installed = nullptr;
    FakePlatform *m_before;
    Platform *m_reportBefore = nullptr;

    QString nextFile()
    {
        if (fileAnswers.empty())
            return QString();
        const QString a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
};
