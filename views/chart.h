// The daily chart as numbers: values of the chosen series, vertical range, grid
// lines and their labels, dates, plotted points and the data column.
#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

#include "views/daystats.h"

namespace views {

// In the order of the series buttons.
enum class ChartSeries { ChatMessages, Infoblocks, Peers, Hashes, WorkTime, Weight, Waist };
enum class WeightUnit { Kilograms, Pounds };

struct ChartSettings
{
    ChartSeries series = ChartSeries::ChatMessages;
    bool cumulative = false;  // "Нарастающий"
    bool compact = false;  // "Уплотненный": 5-pixel columns instead of 10
    WeightUnit unit = WeightUnit::Kilograms;
};

struct ChartGridLine
{
    int y = 0;
    QString label;  // empty where labels would crowd each other
};

struct ChartDate
{
    int x = 0;
    QString text;  // "dd-mm"
};

struct ChartPoint
{
    int day = 0;  // DayStats index
    int x = 0;
    int y = 0;
};

struct ChartData
{
    static constexpr int kLeft = 10;  // left margin and top of the plot
    static constexpr int kBottom = 80;  // room for the dates under the plot
    static constexpr int kRightInset = 4;  // today's marker stays whole

    QSize size;
    int step = 10;  // column width
    int H0 = 0;  // the plot's base line
    int columns = 0;  // days shown
    // v[1..512]; zero is no value and is not plotted.
    std::array<int64_t, DayStats::kLast + 1> values{};
    int64_t min = 0;
    int64_t max = 0;
    int lineCount = 0;  // horizontal lines above the base line
    double labelStep = 0;
    bool tenths = false;  // values are tenths (weight): labels and the column divide by 10
    QVector<ChartGridLine> lines;  // the ones drawn, bottom first
    QVector<int> columnX;  // x of day 1..columns
    QVector<ChartDate> dates;
    QVector<ChartPoint> points;  // oldest first
    QVector<std::pair<QString, QString>> dataColumn;  // "Дата", "Значение" for days 1..columns

    // x of day c (1 = today, at the right).
    int xOfDay(int c) const { return size.width() - kRightInset - (c - 1) * step; }
    int yOfValue(int64_t v) const;
};

// The chart for a picture of `size`, the days counted back from `today`.
ChartData computeDailyChart(const DayStats& stats, int32_t dayNumber, const ChartSettings& settings, QSize size,
                            QDate today);

// The date of a column as the chart writes it: "dd-mm".
QString chartDateText(QDate date);

}  // namespace views
