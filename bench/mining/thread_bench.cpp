// Mining through the whole thread against the bare miner step, the window's event-loop
// latency while every core mines, and the longest block of the sliced table sort.
#include "mining/minerhash.h"
#include "mining/miningcontroller.h"
#include "mining/ui/miningtab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <random>
#include <thread>
#include <time.h>
#include <vector>

using namespace mining;

namespace {

class NoTones : public ToneSink
{
public:
    void play(int, int, int) override { }
};

// A working folder of its own for the files a table cycle writes.
struct Folder
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    Folder()
    {
        QDir(dir.path()).mkpath(QStringLiteral("newhashs"));
        QDir(dir.path()).mkpath(QStringLiteral("base"));
        QDir::setCurrent(dir.path());
    }
    ~Folder() { QDir::setCurrent(previous); }
};

// Generation on at pause level 0 on a cluster, with the F5 tab shown.
struct MiningWindow
{
    Folder folder;
    NoTones tones;
    MiningController mc{tones};
    mining_ui::MiningTab tab{mc};
    MiningWindow(uint32_t cluster, int threshold)
    {
        tab.resize(1200, 800);
        tab.show();
        mc.loadFiles();
        mc.setPauseLevel(0);
        mc.clusterAssigned(cluster);
        mc.SpeedButton43Click(true);
        mc.stats().setThreshold(threshold);
    }
};

double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Keys per second of the bare step on this thread for about `ms`.
double bareRate(int ms)
{
    TMinerHasher hasher;
    common::Words128 key = {0, 11, 0, 0};
    int levels = 0;
    QElapsedTimer t;
    t.start();
    uint64_t n = 0;
    while (t.elapsed() < ms) {
        for (int i = 0; i < 4096; ++i) {
            levels += hasher.step(key).level;
            key = addToCounter(key, 1);
        }
        n += 4096;
    }
    benchmark::DoNotOptimize(levels);
    return n * 1000.0 / double(t.nsecsElapsed() / 1e6);
}

// Keys per second of the running generation thread over about `ms`, the window's
// event loop running meanwhile.
double threadRate(MiningController& mc, int ms)
{
    const uint64_t before = mc.state().keyCounter()[0];
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const uint64_t after = mc.state().keyCounter()[0];
    return double(after - before) * 1000.0 / double(t.nsecsElapsed() / 1e6);
}

// The generation thread at pause level 0 with the F5 tab shown; the ratio to the bare
// step is measured in alternating half-second rounds, so a loaded machine slows both alike.
void BM_ThreadThroughputRatio(benchmark::State& state)
{
    MiningWindow w(11, 100);  // nothing is found: the pure cost of the thread around the step
    MiningController& mc = w.mc;
    double bare = 0, threaded = 0;
    for (auto _ : state) {
        mc.SpeedButton43Click(false);
        QApplication::processEvents();
        bare += bareRate(500);
        mc.SpeedButton43Click(true);
        threaded += threadRate(mc, 500);
    }
    mc.stopGeneration(10000);
    state.counters["bare_keys/s"] = bare / double(state.iterations());
    state.counters["thread_keys/s"] = threaded / double(state.iterations());
    state.counters["ratio"] = threaded / bare;
}
BENCHMARK(BM_ThreadThroughputRatio)->Iterations(6)->Unit(benchmark::kMillisecond);

// Event-loop latency with generation on (found hashes every few thousand keys, so
// hand-overs, uploads and table sorts run too) and one more busy miner per other core.
void BM_EventLoopLatencyWhileMining(benchmark::State& state)
{
    MiningWindow w(5, 11);
    MiningController& mc = w.mc;
    mc.timers().CTQ_timer->start();

    std::atomic<bool> stop{false};
    std::vector<std::thread> others;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned c = 1; c < cores; ++c)
        others.emplace_back([&stop, c] {
            TMinerHasher h;
            common::Words128 key = {0, 100 + c, 0, 0};
            int levels = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                levels += h.step(key).level;
                key = addToCounter(key, 1);
            }
            benchmark::DoNotOptimize(levels);
        });

    std::vector<double> lateMs;
    QTimer pace;
    pace.setInterval(5);
    QElapsedTimer clock;
    clock.start();
    qint64 posted = -1;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        posted = clock.nsecsElapsed();
        QTimer::singleShot(0, [&] { lateMs.push_back((clock.nsecsElapsed() - posted) / 1e6); });
    });
    pace.start();
    for (auto _ : state) {
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    pace.stop();
    stop = true;
    for (auto& t : others)
        t.join();
    mc.stopGeneration(10000);
    std::sort(lateMs.begin(), lateMs.end());
    auto pct = [&](double p) { return lateMs.empty() ? 0.0 : lateMs[size_t(p * double(lateMs.size() - 1))]; };
    state.counters["p50_ms"] = pct(0.50);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["max_ms"] = lateMs.empty() ? 0.0 : lateMs.back();
    state.counters["samples"] = double(lateMs.size());
    state.counters["found"] = double(mc.stats().FoundTotal);
    state.counters["tables"] = double(mc.stats().TablesSaved);
}
BENCHMARK(BM_EventLoopLatencyWhileMining)->Iterations(5)->Unit(benchmark::kMillisecond);

// The longest time the window is held by one Timer5 tick of a table cycle: the sort
// slices and the last tick that merges, appends the table to its file and resets it.
void BM_SliceSortLongestBlock(benchmark::State& state)
{
    Folder folder;
    NoTones tones;
    MiningController mc(tones);
    mc.loadFiles();
    mc.stats().setThreshold(100);
    mc.clusterAssigned(3);
    mc.SpeedButton43Click(true);  // the thread exists, as it does when a table fills
    mc.SpeedButton43Click(false);
    std::mt19937 rng(7);
    double longestSlice = 0, longestFinish = 0, longestCpu = 0, total = 0;
    std::vector<double> finishes;
    int ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HashStats& st = mc.stats();
        st.ResetTable();
        for (uint32_t n = 0; n < 256; ++n)
            st.RecordFound({{n, 1, 0, 0},
                            {uint32_t(rng()), uint32_t(rng()) | 1, uint32_t(rng()) | 1, uint32_t(rng() >> 14) | 1},
                            18},
                           0);
        st.NewSinceUpload = 16;
        mc.SendKeyGroup();
        mc.SpeedButton43Click(false);
        state.ResumeTiming();
        while (mc.timers().Timer5->isActive()) {
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            mc.Timer5Timer();
            const double ms = t.nsecsElapsed() / 1e6;
            longestCpu = std::max(longestCpu, threadCpuMs() - cpu0);
            const bool slice = mc.timers().Timer5->isActive();
            double& longest = slice ? longestSlice : longestFinish;
            longest = std::max(longest, ms);
            if (!slice)
                finishes.push_back(ms);
            total += ms;
            ++ticks;
        }
        state.PauseTiming();
        mc.SpeedButton43Click(false);
        state.ResumeTiming();
    }
    mc.stopGeneration(10000);
    state.counters["longest_slice_ms"] = longestSlice;
    state.counters["longest_finish_ms"] = longestFinish;
    // The same on the thread's own clock: what the tick costs without the preemption a
    // loaded machine adds to the wall-clock figures.
    state.counters["longest_tick_cpu_ms"] = longestCpu;
    std::sort(finishes.begin(), finishes.end());
    state.counters["median_finish_ms"] = finishes.empty() ? 0.0 : finishes[finishes.size() / 2];
    state.counters["ticks/table"] = double(ticks) / double(state.iterations());
    state.counters["mean_tick_ms"] = total / ticks;
}
BENCHMARK(BM_SliceSortLongestBlock)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
