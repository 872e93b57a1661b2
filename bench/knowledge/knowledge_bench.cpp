// How long the list fill, the catalogue load with its tree and "Упорядочить" take at realistic sizes.
#include <QBuffer>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "knowledge/echocatalogue.h"
#include "knowledge/infoblocktable.h"

using namespace knowledge;

namespace {

// A table of `n` infoblocks spread over 40 sections, every tenth one deleted.
struct TableFixture
{
    QTemporaryDir dir;
    InfoblockTable table;
    explicit TableFixture(int n)
    {
        table.openOrCreate(dir.filePath(QStringLiteral("baseib.dbf")));
        QRandomGenerator rnd(7);
        for (int i = 0; i < n; ++i) {
            InfoblockRecord r;
            r.id = QString::number(i + 1);
            r.inib = makeInib(rnd);
            r.dir = QStringLiteral("s%1.news.nrv").arg(i % 40);
            r.name = QStringLiteral("Инфоблок номер %1").arg(i);
            r.dateTimeCr = r.dateTimeUpd = QStringLiteral("45393.50000");
            table.append(r);
            if (i % 10 == 9)
                table.dbf().SetDeleted(true);
        }
    }
};

void BM_ListFill(benchmark::State& state)
{
    TableFixture f(static_cast<int>(state.range(0)));
    const SectionLevels all = splitSection(QStringLiteral("nrv"));
    const SectionLevels one = splitSection(QStringLiteral("s7.news.nrv"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.table.list(all));
        benchmark::DoNotOptimize(f.table.list(one));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ListFill)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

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
