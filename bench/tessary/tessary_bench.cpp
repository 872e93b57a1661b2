// Load + level + sort + listing of 1,000,000 and 8,000,000 entries: time and peak
// memory (VmHWM of the process, reset before each run) as counters.
#include "mining/foundhash.h"
#include "tessary/core/hashbase.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kRecordsPerFile = 10000;

// Table files holding `entries` found hashes (levels from 15 up, each half as
// common as the one below), as many files of kRecordsPerFile records as needed.
void writeBase(const QString& folder, int64_t entries)
{
    QDir().mkpath(folder);
    std::mt19937_64 rng(12345);
    QByteArray chunk;
    int file = 0;
    for (int64_t done = 0; done < entries; ++file) {
        const int64_t n = std::min<int64_t>(kRecordsPerFile, entries - done);
        chunk.resize((n + 1) * 48);
        mining::FoundHashRecord r;
        r.toBytes(chunk.data());  // the first record is never listed
        for (int64_t i = 0; i < n; ++i) {
            const uint64_t a = rng(), b = rng();
            int extra = 0;
            while (extra < 40 && (rng() & 1))
                ++extra;
            r.Key = {uint32_t(done + i), uint32_t((done + i) >> 32), 0, 0};
            const uint64_t top = (b >> 15) >> extra;
            r.Hash = {uint32_t(a), uint32_t(a >> 32), uint32_t(top), uint32_t(top >> 32)};
            if (r.Hash[3] == 0xFFFFFFFFu)
                r.Hash[3] = 0;
            r.toBytes(chunk.data() + (i + 1) * 48);
        }
        QFile f(QStringLiteral("%1/h_%2.dat").arg(folder).arg(file, 6, 10, QLatin1Char('0')));
        if (!f.open(QIODevice::WriteOnly) || f.write(chunk) != chunk.size())
            throw std::runtime_error("cannot write benchmark tables");
        done += n;
    }
}

double statusMegabytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void BM_LoadLevelSort(benchmark::State& state)
{
    const int64_t entries = state.range(0);
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/newhashs");
    writeBase(folder, entries);

    for (auto _ : state) {
        resetPeak();
        const double before = statusMegabytes("VmRSS:");
        QElapsedTimer t;
        t.start();
        tessary::HashBase base;
        const tessary::LoadResult loaded = base.LoadHashBase(folder);
        const double loadS = t.nsecsElapsed() / 1e9;
        t.restart();
        const qint64 passes = base.SortEntries();
        const double sortS = t.nsecsElapsed() / 1e9;
        t.restart();
        const tessary::Listing listing = base.ListByLevel();
        const double listS = t.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(listing.top);
        if (loaded.entries != entries)
            state.SkipWithError("not every entry was loaded");
        state.counters["load_s"] = loadS;
        state.counters["sort_s"] = sortS;
        state.counters["list_s"] = listS;
        state.counters["passes"] = double(passes);
        state.counters["peak_MB"] = statusMegabytes("VmHWM:");
        state.counters["peak_over_start_MB"] = statusMegabytes("VmHWM:") - before;
        state.counters["bytes_per_entry"] = (statusMegabytes("VmHWM:") - before) * 1024 * 1024 / double(entries);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

}  // namespace

BENCHMARK(BM_LoadLevelSort)
    ->Arg(1'000'000)
    ->Arg(8'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
