// The daily chart as numbers.
#include "views/chart.h"

#include <algorithm>
#include <cmath>

#include "common/dates.h"

namespace views {
namespace {

int64_t counterOf(const DayRecord& r, ChartSeries s)
{
    switch (s) {
    case ChartSeries::ChatMessages:
        return r.ChatMessages;
    case ChartSeries::Infoblocks:
        return r.IBCounter;
    case ChartSeries::Peers:
        return r.PeersCount;
    case ChartSeries::Hashes:
        return r.HashsCount;
    case ChartSeries::WorkTime:
        return r.TimeWork;
    default:
        return 0;
    }
}

void fillValues(ChartData& d, const DayStats& stats, int32_t dayNumber, const ChartSettings& s)
{
    auto& v = d.values;
    switch (s.series) {
    case ChartSeries::Weight:
        // Tenths of a kilogram or of a pound.
        for (int c = 1; c <= DayStats::kLast; ++c) {
            const double w = stats[c].Weight;
            v[c] = w > 0 ? common::roundHalfEvenInt(w * (s.unit == WeightUnit::Kilograms ? 4.5359 : 10.0)) : 0;
        }
        d.tenths = true;
        break;
    case ChartSeries::Waist:
        // Placed by the record's own day; centimetres, on the scale's own 50..200.
        for (int c = 1; c <= DayStats::kLast; ++c) {
            const DayRecord& r = stats[c];
            const int64_t at = int64_t(dayNumber) + 1 - r.Day;
            if (r.Day != 0 && at >= 1 && at <= DayStats::kLast)
                v[static_cast<size_t>(at)] = r.Waist;
        }
        break;
    default:
        for (int c = 1; c <= DayStats::kLast; ++c) {
            const int64_t field = std::max<int64_t>(0, counterOf(stats[c], s.series));
            // The running value goes back in time from today and never below zero.
            v[c] = s.cumulative && c >= 2 ? std::max<int64_t>(0, v[c - 1] - field) : field;
        }
        break;
    }
}

// The vertical range and the number of horizontal lines. Weight and waist have fixed
// ranges; values outside them widen the range in whole steps instead of leaving the picture.
void fillRange(ChartData& d, const ChartSettings& s)
{
    int64_t lo = 0, hi = 0;
    double lines = 0;
    int64_t quantum = 0;
    int64_t vmin = 0, vmax = 0;
    for (int c = 1; c <= DayStats::kLast; ++c) {
        const int64_t x = d.values[c];
        if (x == 0)
            continue;
        vmin = vmin == 0 ? x : std::min(vmin, x);
        vmax = std::max(vmax, x);
    }
    switch (s.series) {
    case ChartSeries::Weight:
        if (s.unit == WeightUnit::Kilograms) {
            lo = 700, hi = 1100;
            lines = double(common::roundHalfEvenInt(400.0 / 370.0 * 10.0));
        } else {
            lo = 1200, hi = 2400;
            lines = double(common::roundHalfEvenInt(1200.0 / 5.0));
        }
        quantum = 100;
        break;
    case ChartSeries::Waist:
        lo = 50, hi = 200;
        lines = double(hi - lo);
        quantum = 10;
        break;
    default:
        lo = 0;
        hi = std::max<int64_t>(10, vmax);
        lines = double(hi - lo);
        break;
    }
    if (quantum > 0 && vmax > 0) {
        const int64_t newHi = std::max(hi, (vmax + quantum - 1) / quantum * quantum);
        const int64_t newLo = std::min(lo, vmin / quantum * quantum);
        lines = std::max(1.0, double(common::roundHalfEvenInt(lines * double(newHi - newLo) / double(hi - lo))));
        lo = newLo, hi = newHi;
    }
    d.min = lo;
    d.max = hi;
    d.lineCount = lines < 1 ? 1 : int(std::min(lines, 2147483647.0));
    d.labelStep = double(hi - lo) / d.lineCount;
}

// Smallest of 1, 2, 5, 10, 20, 50 ... that is a multiple of `base` and spans `minPixels`.
int64_t strideFor(double spacing, double minPixels, int64_t base)
{
    for (int64_t decade = 1;; decade *= 10) {
        for (int64_t m : {1, 2, 5}) {
            const int64_t stride = m * decade;
            if (stride >= base && stride % base == 0 && stride * spacing >= minPixels)
                return stride;
        }
        if (decade > 1000000000)
            return base;
    }
}

}  // namespace

int ChartData::yOfValue(int64_t v) const
{
    if (max <= min)
        return H0;
    return H0 - int(common::roundHalfEvenInt(double(v - min) * (H0 - kLeft) / double(max - min)));
}

QString chartDateText(QDate date) { return date.toString(QStringLiteral("dd-MM")); }

ChartData computeDailyChart(const DayStats& stats, int32_t dayNumber, const ChartSettings& s, QSize size, QDate today)
{
    ChartData d;
    d.size = size;
    d.step = s.compact ? 5 : 10;
    d.H0 = size.height() - ChartData::kBottom;
    d.columns = std::clamp(size.width() / d.step, 0, DayStats::kLast);
    fillValues(d, stats, dayNumber, s);
    fillRange(d, s);
    const double divisor = d.tenths ? 10.0 : 1.0;

    for (int c = 1; c <= d.columns; ++c) {
        const QString date = chartDateText(today.addDays(1 - c));
        d.columnX << d.xOfDay(c);
        d.dataColumn.push_back({date, QString::asprintf("%3.2f", double(d.values[c]) / divisor)});
        // Rotated dates need about ten pixels: the compact chart dates every other day.
        if (d.step >= 10 || c % 2 == 1)
            d.dates.push_back({d.xOfDay(c), date});
    }
    if (d.H0 - ChartData::kLeft < 10)
        return d;  // no room for a plot

    // Every line of the range would merge into a grey block on a tall range: lines are
    // thinned to 6 pixels apart and labels to 14, always on the range's own steps.
    const double spacing = double(d.H0 - ChartData::kLeft) / d.lineCount;
    const int64_t lineStride = strideFor(spacing, 6.0, 1);
    const int64_t labelStride = strideFor(spacing, 14.0, lineStride);
    for (int64_t i = 0; i <= d.lineCount; i += lineStride) {
        ChartGridLine line;
        line.y = d.H0 - int(common::roundHalfEvenInt(double(i) * spacing));
        if (i % labelStride == 0)
            line.label = QString::asprintf("%4.2f", (double(i) * d.labelStep + double(d.min)) / divisor);
        d.lines << line;
    }

    for (int c = d.columns; c >= 1; --c) {
        if (d.values[c] == 0)
            continue;
        d.points.push_back({c, d.xOfDay(c), d.yOfValue(d.values[c])});
    }
    return d;
}

}  // namespace views
