// The standard error message box and the application's exception net.
#include "app/errorreporter.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "app/shellstate.h"
#include "common/errors.h"

namespace app {
namespace {
ErrorReporter::Sink g_sink;
bool g_boxOpen = false;
QStringList g_pending;

void showBox(const QString& text)
{
    g_boxOpen = true;
    QMessageBox box(QMessageBox::Critical, kAppTitle, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
    g_boxOpen = false;
    if (!g_pending.isEmpty()) {
        const QString more = g_pending.join(QLatin1Char('\n'));
        g_pending.clear();
        QTimer::singleShot(0, [more] { ErrorReporter::report(more); });
    }
}
}  // namespace

void ErrorReporter::report(const QString& text)
{
    std::fprintf(stderr, "norvane: %s\n", qPrintable(text));
    if (g_sink) {
        g_sink(text);
        return;
    }
    if (g_boxOpen) {
        if (g_pending.size() < 20)
            g_pending << text;
        return;
    }
    showBox(text);
}

void ErrorReporter::setSink(Sink sink) { g_sink = std::move(sink); }

bool NorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ErrorReporter::report(common::errorText(e));
    } catch (...) {
        ErrorReporter::report(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

}  // namespace app
