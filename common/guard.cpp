// The one reporter of errors that reach the user, and the boundary helpers' catch.
#include "common/guard.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtDebug>

#include "common/errors.h"

namespace common {
namespace {

ErrorHandler& handler()
{
    // Built on first use. It stays empty until setErrorHandler is called, and an empty handler
    // sends reports to the log.
    static ErrorHandler h;
    return h;
}

}  // namespace

ErrorHandler setErrorHandler(ErrorHandler h) { return std::exchange(handler(), std::move(h)); }

void reportError(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Off the main thread, the report is posted as a queued call on the application object and
    // this call returns. With no application object, the handler runs on the caller's thread.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [text] { reportError(text); }, Qt::QueuedConnection);
        return;
    }
    if (handler())
        handler()(text);
    else
        qWarning().noquote() << "norvane:" << text;
}

void reportError(const std::exception& e) { reportError(errorText(e)); }

void reportCurrentException()
{
    try {
        // Rethrows the exception being handled so its type can be told apart; this needs an active
        // exception.
        throw;
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportError(QStringLiteral("Неизвестная ошибка"));
    }
}

}  // namespace common
