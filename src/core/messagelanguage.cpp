/*
 * Picks the message language from the environment and installs one translator per application;
 * both install functions share a helper that does nothing once it has succeeded.
 */
#include "core/messagelanguage.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QVariant>

bool persianMessages()
{
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        // The first non-empty variable decides alone: LC_ALL=en_US wins over LANG=fa_IR.
        if (!value.isEmpty())
            return value.startsWith("fa_") || value == "fa" || value.startsWith("fa.") || value.startsWith("fa@");
    }
    return false;
}

namespace {
void installPersianCatalogue(QCoreApplication *app)
{
    static const char kInstalled[] = "qakbPersianCatalogue";
    if (app->property(kInstalled).toBool())
        return;
    auto *translator = new QTranslator(app);
    if (translator->load(QStringLiteral(":/i18n/qakb_fa.qm"))) {
        app->installTranslator(translator);
        // Marked only after a successful load, so a later call can try again.
        app->setProperty(kInstalled, true);
    } else {
        delete translator;
    }
}
}

void installMessageTranslations(QCoreApplication *app)
{
    if (persianMessages())
        installPersianCatalogue(app);
}

void installWindowTranslations(QCoreApplication *app)
{
    installPersianCatalogue(app);
}
