// LogLimiter: lines about faulty received data, at most a few a second; the rest are counted.
#pragma once

#include <QDateTime>

namespace net {

// A peer that sends garbage must not flood the log: each second lets `perSecond`
// lines through and counts the others, to be reported in one line later.
class LogLimiter
{
public:
    explicit LogLimiter(int perSecond = 3) : m_perSecond(perSecond) { }

    // Counts a line at `now`; true when it may be written. When a new second
    // begins after lines were left out, `heldBack` receives their number (once).
    bool admit(const QDateTime& now, int& heldBack);
    // The lines left out since they were last reported.
    int takeHeldBack();

private:
    int m_perSecond;
    QDateTime m_start;
    int m_lines = 0;
    int m_held = 0;
};

}  // namespace net
