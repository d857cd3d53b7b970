#include "core/messagelanguage.h"

#include <QCoreApplication>
#include <QTranslator>

bool persianMessages()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value.startsWith("fa_") || value == "fa" || value.startsWith("fa.") || value.startsWith("fa@");
    }
    return false;
}

void installMessageTranslations(QCoreApplication *app)
{
    if (!persianMessages())
        return;
    auto *translator = new QTranslator(app);
    if (translator->load(QStringLiteral(":/i18n/qakb_fa.qm")))
        app->installTranslator(translator);
    else
        delete translator;
}
