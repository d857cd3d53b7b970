/*
 * Puts a handler in front of the current one; it drops one known warning by its opening words and
 * hands on the rest.
 */
#include "core/quietmessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace {
QtMessageHandler g_previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
        return;
    }
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
}

void installQuietMessageFilter()
{
    // A second install would make the handler its own predecessor and recurse without end.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(quietHandler);
}
