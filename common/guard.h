// Errors at the boundary between our handlers and Qt's event and signal code.
//
// Qt does not let exceptions travel through its event delivery or signal
// emission, so every slot, timer handler and event override that can throw
// catches at its own boundary and hands the error to the one reporter:
//
//     connect(button, &QPushButton::clicked, this, common::guarded(this, &Tab::saveClick));
//     connect(timer, &QTimer::timeout, this, common::guarded([this] { tick(); }));
//     void Tab::resizeEvent(QResizeEvent* e) { QWidget::resizeEvent(e); common::runGuarded([&] { relayout(); }); }
//
// The program installs the standard error box as the reporter; until then (tools,
// tests) errors go to the log.
#pragma once

#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace common {

using ErrorHandler = std::function<void(const QString& text)>;

// Installs the receiver of reported errors and returns the one it replaces; an
// empty handler restores the default (a warning on the log). Called on the main
// thread, at start-up or by tests.
ErrorHandler setErrorHandler(ErrorHandler handler);

// Hands an error to the reporter. From another thread the report is queued to the
// main thread, so the handler always runs there.
void reportError(const QString& text);
void reportError(const std::exception& e);
// Reports the exception being handled; call only inside a catch block.
void reportCurrentException();

// Runs f and reports anything it throws; true when it finished without an error.
template<typename F>
bool runGuarded(F&& f) noexcept
{
    try {
        std::invoke(std::forward<F>(f));
        return true;
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

// A callable for connect() that runs f with the signal's arguments and reports
// what it throws instead of letting it reach Qt.
template<typename F>
auto guarded(F f)
{
    return [f = std::move(f)](auto&&... args) -> void requires std::invocable<F&, decltype(args)...>
    {
        try {
            std::invoke(f, std::forward<decltype(args)>(args)...);
        } catch (...) {
            reportCurrentException();
        }
    };
}

// The same for a member function of obj; the connection's context object
// (usually obj itself) ends the connection when obj goes.
template<typename T, typename M>
requires std::is_member_function_pointer_v<M>
auto guarded(T* obj, M method)
{
    return guarded(
        [obj, method](auto&&... args) -> decltype(std::invoke(method, obj, std::forward<decltype(args)>(args)...)) {
            return std::invoke(method, obj, std::forward<decltype(args)>(args)...);
        });
}

// Replaces the reporter for the lifetime of a scope (tests).
class ScopedErrorHandler
{
public:
    explicit ScopedErrorHandler(ErrorHandler handler) : m_previous(setErrorHandler(std::move(handler))) { }
    ~ScopedErrorHandler() { setErrorHandler(std::move(m_previous)); }
    ScopedErrorHandler(const ScopedErrorHandler&) = delete;
    ScopedErrorHandler& operator=(const ScopedErrorHandler&) = delete;

private:
    ErrorHandler m_previous;
};

}  // namespace common
