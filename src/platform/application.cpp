#include "platform/application.h"
#include "core/errors.h"
#include "platform/platform.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setLayoutDirection(Qt::RightToLeft);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportError(errorText(e));
    }
    return false;
}

QString Application::errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->userText();
    return QString::fromLocal8Bit(e.what());
}

void Application::reportError(const QString &text)
{
    platform().showError(QApplication::activeWindow(), text);
}

void Application::reportErrorLater(const QString &text)
{
    static QStringList waiting;
    if (waiting.contains(text))
        return;
    waiting << text;
    auto show = [text] {
        waiting.removeOne(text);
        reportError(text);
    };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), show);
    else
        waiting.removeOne(text);
}
