#include "platform/application.h"
#include "core/errors.h"
#include "platform/platform.h"
#include "platform/screenfit.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QTimer>

namespace {
// An access key's underline cuts a Persian letter from its neighbours ("ںام پرونده"): the keys
// still work, the underline is not drawn.
class NoShortcutUnderlineStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_UnderlineShortcut)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setLayoutDirection(Qt::RightToLeft);
    setStyle(new NoShortcutUnderlineStyle(QStyleFactory::create(style()->name())));
    installEventFilter(new ScreenFit::OnShow(this));
}

Application::~Application() = default;

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ++m_errorsThroughDispatch;
        qWarning("An error unwound through Qt's event dispatch: %s", e.what());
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
    Application *app = instance();
    if (app && app->m_report) {
        app->m_report->showError(QApplication::activeWindow(), text);
        return;
    }
    // No desktop to show it on (a tool, or a test under another application object).
    qWarning("%s", qPrintable(text));
}

void Application::reportErrorLater(const QString &text)
{
    Application *app = instance();
    if (!app) {
        reportError(text);
        return;
    }
    if (app->m_waiting.contains(text))
        return;
    app->m_waiting << text;
    QTimer::singleShot(0, app, [app, text] {
        app->m_waiting.removeOne(text);
        reportError(text);
    });
}

void Application::report(const QString &text, Report when) noexcept
{
    try {
        if (when == Report::Now)
            reportError(text);
        else
            reportErrorLater(text);
    } catch (...) {
        // The report itself failed (no memory for a message box): nothing more can be done here.
    }
}
