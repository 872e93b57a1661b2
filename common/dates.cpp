// Day serials, the day counter, network time stamps, the CTQ quantum, rounding.
#include "common/dates.h"

#include "common/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace common {
namespace {
// The zero of every day serial: toDaySerial counts whole local days from it, and fromDaySerial
// adds whole days back to it, so serial 1.25 is the next day at 06:00.
const QDate kSerialEpoch(1899, 12, 30);

class SystemClock final : public Clock
{
public:
    QDate today() const override
    {
        // Each thread keeps its own cache, so dateAt can change its members without any locking,
        // and most calls skip converting the current time to a local date.
        thread_local LocalDateCache cache;
        return cache.dateAt(QDateTime::currentMSecsSinceEpoch());
    }
};
}  // namespace

// Keeps the last date found and the half-open span of milliseconds [m_from, m_until) for which it
// holds, and converts again only for a time outside that span.
QDate LocalDateCache::dateAt(qint64 ms)
{
    if (ms < m_from || ms >= m_until) {
        m_date = QDateTime::fromMSecsSinceEpoch(ms).date();
        // The span starts at local midnight, or at ms itself should that midnight come later, so
        // ms always lies inside it.
        m_from = std::min(m_date.startOfDay().toMSecsSinceEpoch(), ms);
        // The span ends at the next midnight, but never less than 1 ms or more than 60000 ms after
        // ms, so a change of clock or zone shows within a minute. At 10:00 it ends at 10:01; at
        // 23:59:30 it ends at midnight.
        m_until = std::clamp(m_date.addDays(1).startOfDay().toMSecsSinceEpoch(), ms + 1, ms + 60000);
    }
    return m_date;
}

const Clock& systemClock()
{
    static const SystemClock clock;
    return clock;
}

double roundHalfEven(double x)
{
    // A tie is broken by the parity of the floor. For 2.5, f is 2 and even, giving 2; 3.5 gives 4;
    // -2.5 has f = -3, which is odd, giving -2.
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5)
        return f + 1.0;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

// The cast only drops the ".0", since roundHalfEven returns a whole number.
int64_t roundHalfEvenInt(double x) { return static_cast<int64_t>(roundHalfEven(x)); }

double toDaySerial(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    const double days = static_cast<double>(kSerialEpoch.daysTo(local.date()));
    // The fraction is the milliseconds since local midnight over 86400000, so 18:00 adds 0.75.
    return days + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime fromDaySerial(double serial)
{
    // Uses floor rather than a cast so a negative serial keeps a fraction in [0, 1): -0.25 gives
    // day -1 and 18:00.
    const double whole = std::floor(serial);
    const QDate date = kSerialEpoch.addDays(static_cast<qint64>(whole));
    const int ms = static_cast<int>(std::llround((serial - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

int32_t DayNumber(const QDateTime& t)
{
    // The serial is rounded before kDayZeroSerial is subtracted. A time of day before 12:00 stays
    // on its date, and one after moves on to the next. Exactly 12:00 goes to the even serial.
    return static_cast<int32_t>(roundHalfEvenInt(toDaySerial(t)) - static_cast<int64_t>(kDayZeroSerial));
}

QString timeStampText(double days)
{
    char buf[64];
    // Only the magnitude is printed. The sign goes in its own leading column (a space or '-'), and
    // the exponent is read back so it can be rewritten with four digits: "E+02" becomes "E+0002".
    std::snprintf(buf, sizeof buf, "%.14E", days < 0 ? -days : days);  // d.ddddddddddddddE+xx
    QString mantissa = QString::fromLatin1(buf);
    const qsizetype e = mantissa.indexOf(QLatin1Char('E'));
    const int exponent = mantissa.mid(e + 1).toInt();
    mantissa.truncate(e);
    return QString::asprintf("%c%sE%c%04d", days < 0 ? '-' : ' ', qPrintable(mantissa), exponent < 0 ? '-' : '+',
                             exponent < 0 ? -exponent : exponent);
}

QString timeStampText(const QDateTime& t) { return timeStampText(toDaySerial(t) - kNetEpochSerial); }

uint32_t ctqNumber(const QDateTime& t)
{
    // There are 600 quanta in a day (86400 / 600 = 144 s), so 1.5 days after the epoch gives 900.
    return static_cast<uint32_t>(roundHalfEvenInt((toDaySerial(t) - kNetEpochSerial) * 600.0));
}

uint32_t quantumOfDay(const QDateTime& t)
{
    const double serial = toDaySerial(t);
    const double timeOfDay = serial - std::floor(serial);
    // The "% 600" matters because a time just before midnight rounds up to 600. For example,
    // 0.99999 × 600 rounds to 600 and wraps to 0.
    return static_cast<uint32_t>(roundHalfEvenInt(timeOfDay * 600.0) % 600);
}

}  // namespace common
