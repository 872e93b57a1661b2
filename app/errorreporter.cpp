// The standard error message box and the application's last-resort exception net.
#include "app/errorreporter.h"

#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <cstdio>

#include "app/shellstate.h"
#include "common/guard.h"

namespace app {
namespace {
// True while a box's modal loop runs. exec() keeps processing events, so new errors can arrive
// during that time.
bool g_boxOpen = false;
QStringList g_pending;
}  // namespace

void ErrorReporter::install() { common::setErrorHandler(&ErrorReporter::show); }

void ErrorReporter::show(const QString& text)
{
    std::fprintf(stderr, "norvane: %s\n", qPrintable(text));
    if (g_boxOpen) {
        // Errors after the first 20 are not queued; they still reach stderr.
        if (g_pending.size() < 20)
            g_pending << text;
        return;
    }
    g_boxOpen = true;
    QMessageBox box(QMessageBox::Critical, kAppTitle, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
    g_boxOpen = false;
    if (!g_pending.isEmpty()) {
        const QString more = g_pending.join(QLatin1Char('\n'));
        g_pending.clear();
        // The queued errors are shown together in one box once control is back in the event loop,
        // not inside this call.
        QTimer::singleShot(0, [more] { ErrorReporter::show(more); });
    }
}

bool NorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        // Any exception a handler lets escape is reported, and the event then counts as not
        // handled.
        return QApplication::notify(receiver, event);
    } catch (...) {
        common::reportCurrentException();
    }
    return false;
}

}  // namespace app
