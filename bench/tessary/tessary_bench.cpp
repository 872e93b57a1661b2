// Load + level + sort + listing of 1,000,000 and 8,000,000 entries: time and peak
// memory (VmHWM of the process, reset before each run) as counters, for long
// single-table files and for files of 257-slot tables as the terminal appends them.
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

constexpr int kRecordsPerLongFile = 10000;
constexpr int kTableSlots = 257;
constexpr int kEntriesPerTable = kTableSlots - 2;  // slot 0 is not listed, slot 256 stays empty

// Found hashes with levels from 15 up, each level half as common as the one below.
class HashSource
{
public:
    mining::FoundHashRecord next()
    {
        const uint64_t a = m_rng(), b = m_rng();
        int extra = 0;
        while (extra < 40 && (m_rng() & 1))
            ++extra;
        mining::FoundHashRecord r;
        r.Key = {uint32_t(m_count), uint32_t(m_count >> 32), 0, 0};
        const uint64_t top = (b >> 15) >> extra;
        r.Hash = {uint32_t(a), uint32_t(a >> 32), uint32_t(top), uint32_t(top >> 32)};
        if (r.Hash[3] == 0xFFFFFFFFu)
            r.Hash[3] = 0;
        ++m_count;
        return r;
    }

private:
    std::mt19937_64 m_rng{12345};
    int64_t m_count = 0;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write benchmark tables");
}

// Table files that give `entries` entries. tablesPerFile 0: files of kRecordsPerLongFile
// records without an empty slot; otherwise files of that many 257-slot tables, of
// which only the first is read.
void writeBase(const QString& folder, int64_t entries, int tablesPerFile)
{
    QDir().mkpath(folder);
    HashSource source;
    QByteArray bytes;
    mining::FoundHashRecord empty;
    empty.Hash = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    int file = 0;
    for (int64_t done = 0; done < entries; ++file) {
        const int64_t perFile = tablesPerFile == 0 ? kRecordsPerLongFile : kEntriesPerTable;
        const int64_t n = std::min<int64_t>(perFile, entries - done);
        const int slotCount = tablesPerFile == 0 ? int(n + 1) : kTableSlots * tablesPerFile;
        bytes.resize(qsizetype(slotCount) * mining::FoundHashRecord::kSize);
        for (int s = 0; s < slotCount; ++s) {
            // Slot 0 and the found hashes are filled; the rest of a table is empty.
            const int slot = tablesPerFile == 0 ? s : s % kTableSlots;
            const int used = tablesPerFile == 0 || s < kTableSlots ? int(n) : kEntriesPerTable;
            (slot <= used ? source.next() : empty).toBytes(bytes.data() + s * mining::FoundHashRecord::kSize);
        }
        writeFile(QStringLiteral("%1/h_%2.dat").arg(folder).arg(file, 6, 10, QLatin1Char('0')), bytes);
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
    const int tablesPerFile = int(state.range(1));
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/newhashs");
    writeBase(folder, entries, tablesPerFile);
    const double rawMegabytes = double(entries) * mining::FoundHashRecord::kSize / (1024.0 * 1024.0);

    for (auto _ : state) {
        resetPeak();
        const double before = statusMegabytes("VmRSS:");
        QElapsedTimer t;
        t.start();
        tessary::HashBase base;
        const tessary::LoadResult loaded = base.LoadHashBase(folder);
        const double loadS = t.nsecsElapsed() / 1e9;
        const double loadPeak = statusMegabytes("VmHWM:") - before;
        t.restart();
        const qint64 passes = base.SortEntries();
        const double sortS = t.nsecsElapsed() / 1e9;
        t.restart();
        const tessary::Listing listing = base.ListByLevel();
        const double listS = t.nsecsElapsed() / 1e9;
        benchmark::DoNotOptimize(listing.top);
        if (loaded.entries != entries)
            state.SkipWithError("not every entry was loaded");
        const double peak = statusMegabytes("VmHWM:") - before;
        state.counters["load_s"] = loadS;
        state.counters["sort_s"] = sortS;
        state.counters["list_s"] = listS;
        state.counters["passes"] = double(passes);
        state.counters["peak_MB"] = statusMegabytes("VmHWM:");
        state.counters["peak_over_start_MB"] = peak;
        state.counters["load_peak_over_raw"] = loadPeak / rawMegabytes;
        state.counters["peak_over_raw"] = peak / rawMegabytes;
        state.counters["bytes_per_entry"] = peak * 1024 * 1024 / double(entries);
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

}  // namespace

// Arguments: entries, tables per file (0: long single-table files).
BENCHMARK(BM_LoadLevelSort)
    ->ArgNames({"entries", "tables"})
    ->Args({1'000'000, 0})
    ->Args({8'000'000, 0})
    ->Args({8'000'000, 1})
    ->Args({8'000'000, 3})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
