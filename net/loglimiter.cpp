// LogLimiter: a window of one second.
#include "net/loglimiter.h"

namespace net {

bool LogLimiter::admit(const QDateTime& now, int& heldBack)
{
    heldBack = 0;
    const qint64 since = m_start.isValid() ? m_start.msecsTo(now) : -1;
    // A first call (no start yet reads as -1), a clock set back or a full second gone by opens a
    // new window and reports the lines held in the last one.
    if (since < 0 || since >= 1000) {
        heldBack = takeHeldBack();
        m_start = now;
        m_lines = 0;
    }
    if (m_lines < m_perSecond) {
        ++m_lines;
        return true;
    }
    ++m_held;
    return false;
}

int LogLimiter::takeHeldBack()
{
    const int n = m_held;
    m_held = 0;
    return n;
}

}  // namespace net
