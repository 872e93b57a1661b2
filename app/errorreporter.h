// The standard error message box: where errors meet the user.
#pragma once

#include <QApplication>
#include <QString>

namespace app {

class ErrorReporter
{
public:
    // Makes the box the program's reporter (common::reportError ends here).
    static void install();
    // Shows one error. While a box is open, further errors are collected and
    // shown together when it closes, so a burst never stacks modal boxes.
    static void show(const QString& text);
};

// QApplication with a last-resort net: handlers catch their own errors
// (common::guarded); one that escapes anyway is reported instead of ending the
// process.
class NorvaneApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace app
