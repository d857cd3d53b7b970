#pragma once
#include "core/deploymentsettings.h"

#include <QFlags>
#include <memory>

class Fixture;
class TDM;
struct AppWindows;

// The data module over a fixture's knowledge base, opened as the program opens it, with this
// run's folders set. DM points at it while it lives and is nullptr again afterwards.
class DataSession
{
public:
    explicit DataSession(Fixture &fx);
    ~DataSession();
    DataSession(const DataSession &) = delete;
    DataSession &operator=(const DataSession &) = delete;

private:
    std::unique_ptr<TDM> m_dm;
};

// The data module and every window of a run, made hidden and in order by the program's own
// AppWindows and reached through the same globals (fMain, fSearch, MoveForm, fZelkEdit, ...).
// Torn down in reverse: the windows and their globals first, then the data module.
class AppSession : public DataSession
{
public:
    enum Option {
        Reader = 0,
        Admin = 0x1,     // signed in as an administrator before the windows are made
        ShowMain = 0x2,  // the main window shown once all windows exist, as after entry
    };
    Q_DECLARE_FLAGS(Options, Option)

    explicit AppSession(Fixture &fx, Options options = Reader, const DeploymentSettings &settings = {});
    ~AppSession();

private:
    std::unique_ptr<AppWindows> m_windows;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppSession::Options)

// Signs in afresh through a data module of its own, as the next start of the program would.
bool canSignIn(Fixture &fx, const QString &user, const QString &password);
