#pragma once
#include "core/deploymentsettings.h"

#include <QFlags>
#include <memory>

class AppContext;
class Fixture;
class TDM;
class TfMain;

// The data module over a fixture's knowledge base, opened as the program opens it, and the
// context a window is handed, with this run's folders and the platform the test installed.
class DataSession
{
public:
    explicit DataSession(Fixture &fx, const DeploymentSettings &settings = {});
    ~DataSession();
    DataSession(const DataSession &) = delete;
    DataSession &operator=(const DataSession &) = delete;

    TDM &dm() const { return *m_dm; }
    AppContext &context() const { return *m_context; }

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<AppContext> m_context;
};

// The data module, the context and the main window of a run, made hidden as after entry; the
// main window makes the windows it opens at their first use. Torn down in reverse.
class AppSession : public DataSession
{
public:
    enum Option {
        Reader = 0,
        Admin = 0x1,     // signed in as an administrator before the main window is made
        ShowMain = 0x2,  // the main window shown, as after entry
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit AppSession(Fixture &fx, Options options = Reader, const DeploymentSettings &settings = {});
    ~AppSession();

    TfMain &main() const { return *m_main; }

private:
    std::unique_ptr<TfMain> m_main;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppSession::Options)

// Signs in afresh through a data module of its own, as the next start of the program would.
bool canSignIn(Fixture &fx, const QString &user, const QString &password);
