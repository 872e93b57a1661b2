// How long the list fill (table scan into the list model), the catalogue load with its tree and
// "Упорядочить" take at realistic sizes.
#include <QBuffer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "bench/knowledge/benchbase.h"
#include "knowledge/echocatalogue.h"
#include "knowledge/infoblocktable.h"
#include "knowledge/knowledgebase.h"

using namespace knowledge;

namespace {

// Selecting a section: the table scanned, the rows built and the list model reset. "nrv" lists
// nine tenths of the table, one section one fortieth of it.
void BM_ListFill(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    KnowledgeBase& kb = BenchBase::of(n).kb;
    for (auto _ : state) {
        kb.selectSection(QStringLiteral("nrv"));
        benchmark::DoNotOptimize(kb.list().rowCount());
        kb.selectSection(QStringLiteral("s7.news.nrv"));
        benchmark::DoNotOptimize(kb.list().rowCount());
    }
    state.counters["listed"] = double(n - n / 10);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ListFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole base listed again after a record was appended behind it (a received infoblock):
// the model only inserts the new row.
void BM_TableChangedAfterAppend(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    KnowledgeBase& kb = BenchBase::of(n).kb;
    kb.selectSection(QStringLiteral("nrv"));
    QRandomGenerator rnd(9);
    for (auto _ : state) {
        state.PauseTiming();
        InfoblockRecord r;
        r.inib = makeInib(rnd);
        r.dir = QStringLiteral("nrv");
        r.name = QStringLiteral("Принятый инфоблок");
        kb.table().append(r);
        state.ResumeTiming();
        kb.tableChanged(r.inib);  // as the window passes on a received infoblock
    }
}
BENCHMARK(BM_TableChangedAfterAppend)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

std::vector<EchoRecord> catalogue(int groups, int perGroup)
{
    std::vector<EchoRecord> out;
    for (int g = 0; g < groups; ++g) {
        EchoRecord top;
        top.l1 = QStringLiteral("g%1").arg(g);
        top.displayName = QStringLiteral("Группа %1").arg(g);
        out.push_back(top);
        for (int k = 0; k < perGroup; ++k) {
            EchoRecord child = top;
            child.l2 = QStringLiteral("c%1").arg(k % 10);
            child.l3 = k < 10 ? QString() : QStringLiteral("d%1").arg(k);
            out.push_back(child);
        }
    }
    return out;
}

void BM_CatalogueLoadAndTree(benchmark::State& state)
{
    EchoCatalogue src;
    src.setEntries(catalogue(static_cast<int>(state.range(0)), 50));
    QByteArray bytes = src.toBytes();
    for (auto _ : state) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        EchoCatalogue c;
        c.load(buf);
        benchmark::DoNotOptimize(c.buildTree());
    }
    state.SetItemsProcessed(state.iterations() * src.count());
}
BENCHMARK(BM_CatalogueLoadAndTree)->Arg(20)->Arg(400)->Unit(benchmark::kMillisecond);

// A reversed catalogue: the most work "Упорядочить" can meet at a given size.
void BM_SortReversed(benchmark::State& state)
{
    std::vector<EchoRecord> entries = catalogue(static_cast<int>(state.range(0)), 9);
    std::reverse(entries.begin(), entries.end());
    for (auto _ : state) {
        EchoCatalogue c;
        c.setEntries(entries);
        c.sort();
        benchmark::DoNotOptimize(c.entries().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
}
BENCHMARK(BM_SortReversed)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
