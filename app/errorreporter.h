// The one place where errors meet the user: the standard error message box.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <functional>

namespace app {

class ErrorReporter
{
public:
    using Sink = std::function<void(const QString&)>;

    // Shows one error. While a box is open, further errors are collected and
    // shown together when it closes, so a burst never stacks modal boxes.
    static void report(const QString& text);
    // Tests and headless runs replace the box; nullptr restores it.
    static void setSink(Sink sink);
};

// QApplication that routes exceptions escaping an event handler or timer to
// the error box instead of ending the process.
class NorvaneApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace app
