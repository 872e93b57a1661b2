// Ordered steps of start-up and shutdown. The shell fixes the steps and their
// order; each subsystem adds its work to the step where it belongs.
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

namespace app {

class Sequence
{
public:
    using Action = std::function<void()>;
    struct Step
    {
        int number;
        QString name;
        std::vector<Action> actions;
    };

    // Declares step `number` (in increasing order) with a short description.
    void declare(int number, const QString& name);
    // Adds work to a declared step, after the work already there.
    void add(int number, Action action);

    // Runs every step in order. The first exception stops the sequence: the
    // remaining steps are skipped and the exception goes on to the caller.
    void run();
    // Runs every action even when some fail; each failure goes to `onError`.
    // Shutdown uses it: a save that fails must not keep the tables from closing.
    void runAll(const std::function<void(const std::exception&)>& onError);

    const std::vector<Step>& steps() const { return m_steps; }
    // Numbers of the steps that have run completely, for diagnostics and tests.
    const std::vector<int>& completed() const { return m_completed; }

private:
    std::vector<Step> m_steps;
    std::vector<int> m_completed;
};

}  // namespace app
