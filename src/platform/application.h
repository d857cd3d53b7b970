#pragma once
#include <QApplication>
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class Platform;

// The application object, and the general error report. Debian's Qt Gui and Widgets are built
// without exception support, so no error may unwind through a Qt frame: every handler a window
// connects goes through connectGuarded (below), which catches at the handler's edge and shows
// the error's Persian text through the platform the program body handed in.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;

    // The running application object; null under another QApplication.
    static Application *instance();

    // The desktop that shows the general error report; the caller keeps it alive until it hands
    // in another one (or null).
    void setErrorReport(Platform *platform) { m_report = platform; }
    Platform *errorReport() const { return m_report; }

    // A backstop only: an error that reaches the event dispatch has already unwound through Qt.
    // It is reported and counted, so that tests can insist on none.
    bool notify(QObject *receiver, QEvent *event) override;
    int errorsThroughDispatch() const { return m_errorsThroughDispatch; }

    // Shows an error the way the general report does, at once.
    static void reportError(const QString &text);
    // The same report, shown once the callback that ran into the error has returned: for code
    // that Qt calls (a model's data, painting, a delegate), where no window may open. The same
    // text waiting already is not queued twice.
    static void reportErrorLater(const QString &text);
    // What the report says for an exception.
    static QString errorText(const std::exception &e);

    enum class Report { Now, Later };
    // Runs f; an error it throws is reported instead of going through the caller. Returns false
    // when f threw.
    template<class F>
    static bool guarded(F &&f, Report when = Report::Later) noexcept
    {
        try {
            std::forward<F>(f)();
            return true;
        } catch (const std::exception &e) {
            report(errorText(e), when);
        } catch (...) {
            report(QString(), when);
        }
        return false;
    }

private:
    static void report(const QString &text, Report when) noexcept;

    Platform *m_report = nullptr;
    QStringList m_waiting;
    int m_errorsThroughDispatch = 0;
};

namespace guardedcall {
// A member function bound to its object, callable only with arguments the function takes.
template<class Receiver, class Method>
struct Bound
{
    Receiver *receiver;
    Method method;
    template<class... A>
    auto operator()(A &&...a) const -> decltype(std::invoke(method, receiver, std::forward<A>(a)...))
    {
        return std::invoke(method, receiver, std::forward<A>(a)...);
    }
};

template<class F, class Tuple, std::size_t... I>
constexpr bool takes(std::index_sequence<I...>)
{
    return std::is_invocable_v<F &, std::tuple_element_t<I, Tuple>...>;
}

template<class F, class Tuple, std::size_t... I>
void callWith(F &f, Tuple &args, std::index_sequence<I...>)
{
    std::invoke(f, std::get<I>(args)...);
}

// Calls f with as many of the signal's arguments as it takes, from the first: a signal may
// carry more than its handler needs, as with Qt's own connections.
template<std::size_t N, class F, class Tuple>
void callPrefix(F &f, Tuple &args)
{
    if constexpr (takes<F, Tuple>(std::make_index_sequence<N>{}))
        callWith(f, args, std::make_index_sequence<N>{});
    else if constexpr (N == 0)
        static_assert(N != 0, "the handler cannot be called with the signal's arguments");
    else
        callPrefix<N - 1>(f, args);
}
}

// Connects a signal to a window's handler through the general error report: an error the
// handler throws ends the handler there and is reported at once; nothing unwinds into Qt.
// handler is a member function of receiver, or any callable; it may take fewer arguments than
// the signal carries.
template<class Sender, class Signal, class Receiver, class Handler>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, Receiver *receiver, Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    auto target = [receiver, handler] {
        if constexpr (std::is_member_function_pointer_v<Handler>)
            return guardedcall::Bound<Receiver, Handler>{receiver, handler};
        else
            return handler;
    }();
    return QObject::connect(
        sender, signal, receiver,
        [target](auto &&...args) mutable {
            Application::guarded(
                [&] {
                    auto all = std::forward_as_tuple(args...);
                    guardedcall::callPrefix<sizeof...(args)>(target, all);
                },
                Application::Report::Now);
        },
        type);
}
