// The clock the program reads; tests replace it to pin dates and times.
#pragma once

#include <QDateTime>

namespace common {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};

// The real clock, shared by everything that is not given another one.
const Clock& systemClock();

// A clock that shows a set time until told otherwise.
class FixedClock : public Clock
{
public:
    explicit FixedClock(QDateTime t = {}) : m_now(std::move(t)) { }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& t) { m_now = t; }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }

private:
    QDateTime m_now;
};

}  // namespace common
