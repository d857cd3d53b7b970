#include "app/program.h"
#include "core/appfolders.h"
#include "platform/application.h"
#include "platform/platform.h"
#include "platform/qtplatform.h"
#include "store/backup.h"
#include "core/deploymentsettings.h"
#include "core/errors.h"
#include "data/newknowledgebase.h"
#include "data/uDM.h"
#include "entry/serverpasswordprompt.h"
#include "entry/uEnter.h"
#include "store/storeerror.h"
#include "main/uMain.h"
#include "context/appcontext.h"
#include "platform/platform.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QProgressDialog>
#include <memory>
#include <optional>

void installFontSubstitutes(const QString &baseDir)
{
    // Fonts shipped beside the program are used first.
    const QDir fonts(AppFolders(baseDir).filesDir() + QStringLiteral("/Fonts"));
    for (const QString &f : fonts.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(f));
    const QStringList body{QStringLiteral("Vazirmatn"), QStringLiteral("Nazli"), QStringLiteral("DejaVu Sans")};
    const QStringList heading{QStringLiteral("Titr"), QStringLiteral("Vazirmatn"), QStringLiteral("Nazli"),
                              QStringLiteral("DejaVu Sans")};
    const QStringList ui{QStringLiteral("Vazirmatn"), QStringLiteral("DejaVu Sans"), QStringLiteral("Nazli")};
    QFont::insertSubstitutions(QStringLiteral("B Koodak"),
                               {QStringLiteral("Nazli"), QStringLiteral("Vazirmatn"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("B Davat"), heading);
    QFont::insertSubstitutions(QStringLiteral("B Nazanin"), body);
    QFont::insertSubstitutions(QStringLiteral("B Titr"), heading);
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), ui);
    QFont::insertSubstitutions(QStringLiteral("Arial"), ui);
}

namespace {
// The user's own data folder is where an installed program keeps a knowledge base; on the first
// start there is none yet, and the program offers to make one with the sample content. Returns
// the exit status when there is still none: 0 declined, 1 it could not be made (reported).
std::optional<int> offerNewKnowledgeBase(const AppFolders &folders, Platform &platform)
{
    if (folders.place() != AppFolders::Place::UserData || folders.holdsKnowledgeBase())
        return std::nullopt;
    if (!platform.confirm(
            nullptr,
            QStringLiteral(
                "هنوز بانک اطلاعاتی برای شما ساخته نشده است. یک بانک اطلاعات تازه "
                "با چند پرسش و پاسخ نمونه در پوشه داده‌های شما ساخته شود؟\n\u2066%1\u2069")
                .arg(QDir::toNativeSeparators(folders.base()))))
        return 0;
    try {
        createKnowledgeBase(folders.base(), true);
    } catch (const AppError &e) {
        Application::reportError(QStringLiteral("بانک اطلاعات ساخته نشد.\n%1").arg(e.userText()));
        return 1;
    }
    return std::nullopt;
}
}

int runProgram(const QString &baseDir, Platform &platform)
{
    return runProgram(AppFolders(baseDir), platform);
}

int runProgram(const AppFolders &folders, Platform &platform)
{
    if (const std::optional<int> ended = offerNewKnowledgeBase(folders, platform))
        return *ended;
    const DeploymentSettings settings = DeploymentSettings::load(folders.deploymentSettings());
    installFontSubstitutes(folders.base());

    // The composition root: the data module and the context every window is handed. Both
    // outlive the windows made below.
    TDM dm;
    // Installed for every user: the package's files, read-only whoever runs the program.
    if (folders.isInstalledForEveryone())
        dm.database().setUnchanging(true);
    AppContext context(dm, platform, folders, settings);
    // The general error report (an error a handler ran into) goes to the same desktop.
    Application *app = Application::instance();
    Platform *earlierReport = app ? app->errorReport() : nullptr;
    if (app)
        app->setErrorReport(&platform);
    const auto restoreReport = qScopeGuard([app, earlierReport] {
        if (app)
            app->setErrorReport(earlierReport);
    });

    auto enter = std::make_unique<TfEnter>(context);
    std::unique_ptr<QProgressDialog> progress;
    const auto showProgress = [&progress](const QString &label, qint64 done, qint64 total) {
        if (!progress) {
            progress = QtPlatform::progressDialog(label, 1000);
        }
        progress->setValue(total > 0 ? int(done * 1000 / total) : 1000);
        QCoreApplication::processEvents();
    };
    // A knowledge base made before the word index existed gets it on first open.
    QObject::connect(&dm.database(), &Database::upgradeProgress, [showProgress](qint64 done, qint64 total) {
        showProgress(QStringLiteral("در حال آماده سازی فهرست جستجو ..."), done, total);
    });
    // Copies of the knowledge base (the first write of a day, a branch delete, a picture
    // replacement) show a progress dialog when they take longer than a second.
    const Backup::Progress backupProgress = [showProgress, &progress](qint64 done, qint64 total) {
        showProgress(QStringLiteral("در حال ساختن نسخه پشتیبان بانک اطلاعات ..."), done, total);
        if (done >= total)
            progress.reset();
    };
    dm.setBackupProgress(backupProgress);
    try {
        // A server that wants a password libpq's password file does not give: asked for here,
        // again while the server refuses it, kept in memory only.
        for (bool refused = false;; refused = true) {
            try {
                enter->FormCreate(folders.databaseDir(), settings.tablePassword);
                break;
            } catch (const StoreError &e) {
                if (e.kind() != StoreError::Kind::PasswordNeeded)
                    throw;
                progress.reset();
                ServerPasswordPrompt prompt(refused);
                if (prompt.exec() != QDialog::Accepted)
                    return 0;
                dm.database().setServerPassword(prompt.password());
            }
        }
        Backup::installDailyHook(dm.database(), backupProgress);
        progress.reset();
    } catch (const AppError &e) {
        progress.reset();
        // Without a knowledge base there is nothing to show: report and end.
        platform.showError(nullptr, e.userText());
        return 1;
    }
    const int result = enter->exec();
    enter.reset();
    if (result != QDialog::Accepted)
        return 0;
    try {
        TfMain main(context);
        main.exec();
    } catch (const AppError &e) {
        platform.showError(nullptr, e.userText());
        return 1;
    }
    return 0;
}
