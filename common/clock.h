// The clock the program reads; tests replace it to pin dates and times.
#pragma once

#include <QDate>
#include <QDateTime>

namespace common {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    // The local date of now(); the system clock answers it from a LocalDateCache.
    virtual QDate today() const { return now().date(); }
};

// The local date of an instant, kept between calls, since working out local
// time looks at the time zone every time. It is worked out afresh when the
// instant leaves the local day it was found for, and at least once a minute
// all the same, so that a change of time zone is seen soon.
class LocalDateCache
{
public:
    QDate dateAt(qint64 msecsSinceEpoch);

private:
    qint64 m_from = 0;  // the instants [m_from, m_until) have the date m_date
    qint64 m_until = 0;
    QDate m_date;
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
