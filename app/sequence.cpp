// Ordered steps of start-up and shutdown.
#include "app/sequence.h"

#include <stdexcept>

namespace app {

// Numbers must strictly increase: declaring 5 or 10 after 10 throws, so steps stay sorted and
// unique.
void Sequence::declare(int number, const QString& name)
{
    if (!m_steps.empty() && m_steps.back().number >= number)
        throw std::logic_error("sequence steps must be declared in order");
    m_steps.push_back({number, name, {}});
}

// Adding to a number that was never declared throws.
void Sequence::add(int number, Action action)
{
    for (Step& s : m_steps)
        if (s.number == number) {
            s.actions.push_back(std::move(action));
            return;
        }
    throw std::logic_error("no such sequence step");
}

// A step is recorded only after all its actions return.
void Sequence::run()
{
    m_completed.clear();
    for (const Step& s : m_steps) {
        for (const Action& a : s.actions)
            a();
        m_completed.push_back(s.number);
    }
}

// Only std::exception is caught; anything else still ends the run.
void Sequence::runAll(const std::function<void(const std::exception&)>& onError)
{
    m_completed.clear();
    for (const Step& s : m_steps) {
        for (const Action& a : s.actions) {
            try {
                a();
            } catch (const std::exception& e) {
                onError(e);
            }
        }
        m_completed.push_back(s.number);
    }
}

}  // namespace app
