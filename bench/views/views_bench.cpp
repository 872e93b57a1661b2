// How long a day table of ten years (3,650 days) takes to load, and the chart and the
// time scale to be computed and painted at a usual window size.
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "common/clock.h"
#include "common/dates.h"
#include "dbf/tdbf.h"
#include "views/chart.h"
#include "views/daystats.h"
#include "views/draw/painters.h"
#include "views/timescale.h"

namespace {

const QDateTime kNow(QDate(2034, 4, 13), QTime(10, 0));

// A working folder whose day table holds one record a day for ten years up to yesterday.
struct TenYears
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    common::FixedClock clock{kNow};

    TenYears()
    {
        QDir(dir.path()).mkpath(QStringLiteral("pdata/logs"));
        QDir::setCurrent(dir.path());
        dbf::TDBF t(QLatin1Char('.'));
        t.SetTableName(views::DayStatistics::tablePath());
        views::DayStatistics::defineFields(t);
        t.CreateTable();
        const int today = common::DayNumber(kNow);
        for (int d = today - 3650; d < today; ++d) {
            t.Append();
            t.SetFieldData(1, QString::number(d));
            t.SetFieldData(2, QString::number(150 + d % 40));
            t.SetFieldData(3, QString::number(80 + d % 10));
            for (int f = 4; f <= 8; ++f)
                t.SetFieldData(f, QString::number((d * f) % 500));
            t.Post();
        }
    }
    ~TenYears() { QDir::setCurrent(previous); }
};

// The ten years loaded, as the pictures are drawn from them.
struct TenYearsLoaded : TenYears
{
    views::DayStatistics days{clock};
    TenYearsLoaded() { days.LoadDayStats(common::DayNumber(kNow)); }
};

void BM_LoadTenYears(benchmark::State& state)
{
    TenYears f;
    for (auto _ : state) {
        views::DayStatistics days(f.clock);
        days.LoadDayStats(common::DayNumber(kNow));
        benchmark::DoNotOptimize(days.stats()[512].ChatMessages);
    }
}
BENCHMARK(BM_LoadTenYears)->Unit(benchmark::kMillisecond);

void BM_DrawDailyChart(benchmark::State& state)
{
    TenYearsLoaded f;
    const views::DayStatistics& days = f.days;
    views::ChartSettings s;
    s.series = static_cast<views::ChartSeries>(state.range(0));
    QImage chart, labels;
    for (auto _ : state) {
        const views::ChartData d =
            views::computeDailyChart(days.stats(), days.dayNumber(), s, QSize(1000, 520), kNow.date());
        views_draw::paintDailyChart(d, chart, labels);
        benchmark::DoNotOptimize(chart.constBits());
    }
}
BENCHMARK(BM_DrawDailyChart)->Arg(0)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_DrawTimeScale(benchmark::State& state)
{
    TenYearsLoaded f;
    views::DayStatistics& days = f.days;
    views::TimeScaleSettings s;
    s.mode = static_cast<views::ScaleMode>(state.range(0));
    QImage image;
    for (auto _ : state) {
        const views::TimeScaleLayout l = views::computeTimeScale(s, 1200, 220, kNow, days.dayNumber(), &days.stats());
        views_draw::paintTimeScale(l, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawTimeScale)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Start-up's share: the table loaded, then the scale and the chart drawn once.
void BM_LoadAndDraw(benchmark::State& state)
{
    TenYears f;
    QImage chart, labels, scale;
    for (auto _ : state) {
        views::DayStatistics days(f.clock);
        days.LoadDayStats(common::DayNumber(kNow));
        views_draw::paintTimeScale(views::computeTimeScale({}, 1200, 220, kNow, days.dayNumber(), &days.stats()),
                                   scale);
        views_draw::paintDailyChart(
            views::computeDailyChart(days.stats(), days.dayNumber(), {}, QSize(1000, 520), kNow.date()), chart, labels);
        benchmark::DoNotOptimize(chart.constBits());
    }
}
BENCHMARK(BM_LoadAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
