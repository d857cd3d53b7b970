#pragma once
#include <QApplication>
#include <exception>
#include <utility>

// The application object. Its event dispatch is the one place that catches errors: a handler
// that throws stops there and the error's text is shown by the general error report.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error the way the general report does; for code outside event dispatch.
    static void reportError(const QString &text);
    // The same report, shown once the callback that ran into the error has returned: for code
    // that Qt calls (a model's data, painting, a delegate), where no error may pass through.
    // The same text waiting already is not queued twice.
    static void reportErrorLater(const QString &text);
    // What the report says for an exception.
    static QString errorText(const std::exception &e);

    // Runs f; an error it throws goes to the report later instead of through the caller.
    // Returns false when f threw.
    template<class F>
    static bool guarded(F &&f) noexcept
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception &e) {
            reportErrorLater(errorText(e));
        } catch (...) {
            reportErrorLater(QString());
        }
        return false;
    }
};
