#pragma once
#include <QApplication>

// The application object. Its event dispatch is the one place that catches errors: a handler
// that throws stops there and the error's text is shown by the general error report.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error the way the general report does; for code outside event dispatch.
    static void reportError(const QString &text);
};
