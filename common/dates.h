// Day serials (days since 30 December 1899, local time), the day counter,
// network time stamps, the CTQ quantum and rounding halves to even.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace common {

// Round to the nearest integer, halves to the even neighbour.
double roundHalfEven(double x);
int64_t roundHalfEvenInt(double x);

// Date-time <-> day serial; the fraction is the time of day.
double toDaySerial(const QDateTime& t);
QDateTime fromDaySerial(double serial);

constexpr double kDayZeroSerial = 45393.0;  // 11 April 2024: day 0 of DayNumber
constexpr int32_t DayOffset = 367;  // caption shows DayNumber - DayOffset
constexpr double kNetEpochSerial = 44606.0;  // 14 February 2022 00:00: network time and CTQ epoch

// The rounded day serial minus 45393: advances at midday, not at midnight.
int32_t DayNumber(const QDateTime& t);

// Days since 14 February 2022 in 23 characters: sign position, one digit, '.',
// 14 digits, 'E', exponent sign, 4 exponent digits (" 1.37500000000000E+0002").
QString timeStampText(double daysSinceEpoch);
QString timeStampText(const QDateTime& t);

// The 144-second quantum since 14 February 2022 and the quantum within the day.
uint32_t ctqNumber(const QDateTime& t);
uint32_t quantumOfDay(const QDateTime& t);

}  // namespace common
