// Throughput of TDBF on the infoblock table: appending, reading every field, packing.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dbf/tdbf.h"
#include "tests/dbf/dbf_test_util.h"

using namespace dbf;

namespace {

constexpr int kRecords = 100000;

// All tables live in one temporary folder, which is also the working folder
// (the pack's temporary file goes there).
QString workFolder()
{
    static QTemporaryDir dir;
    static const bool entered = QDir::setCurrent(dir.path());
    (void)entered;
    return dir.path();
}

// One realistic record: every field filled.
void fill(TDBF& t, int i)
{
    t.SetFieldData(1, QString::number(i % 10000));
    t.SetFieldData(2, QStringLiteral("a1b2c3d4e5"));
    t.SetFieldData(3, QStringLiteral("4"));
    t.SetFieldData(4, QStringLiteral("1"));
    t.SetFieldData(5, QStringLiteral("1"));
    t.SetFieldData(6, QStringLiteral("news.nrv"));
    t.SetFieldData(7, QStringLiteral("Инфоблок номер %1").arg(i));
    t.SetFieldData(8, QStringLiteral("© Автор"));
    t.SetFieldData(9, QStringLiteral("45393.51235"));
    t.SetFieldData(10, QStringLiteral("45400.25000"));
    t.SetFieldData(11, QStringLiteral("3"));
    t.SetFieldData(12, QStringLiteral("htap://a1b2c3d4e5"));
    t.SetFieldData(13, QStringLiteral("тег1 тег2"));
    t.SetFieldData(14, QStringLiteral("all"));
    t.SetFieldData(15, QStringLiteral("m"));
    t.SetFieldData(16, QStringLiteral("00FF00FF"));
}

// A full table built once and copied for the benchmarks that need one.
const QString& fullTable()
{
    static const QString name = [] {
        const QString n = QDir(workFolder()).filePath(QStringLiteral("full.dbf"));
        TDBF t;
        dbftest::createTable(t, n, dbftest::infoblockFields());
        for (int i = 1; i <= kRecords; ++i) {
            t.Append();
            fill(t, i);
        }
        t.Post();
        return n;
    }();
    return name;
}

void BM_Append(benchmark::State& state)
{
    const QString name = QDir(workFolder()).filePath(QStringLiteral("append.dbf"));
    for (auto _ : state) {
        state.PauseTiming();
        TDBF t;
        dbftest::createTable(t, name, dbftest::infoblockFields());
        state.ResumeTiming();
        for (int i = 1; i <= kRecords; ++i) {
            t.Append();
            fill(t, i);
        }
        t.Post();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadAllFields(benchmark::State& state)
{
    TDBF t;
    t.SetTableName(fullTable());
    t.Open();
    for (auto _ : state) {
        t.First();
        for (;;) {
            for (int f = 1; f <= t.FieldCount(); ++f)
                benchmark::DoNotOptimize(t.GetFieldData(f));
            if (t.AtLastRecord())
                break;
            t.Next();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PackHalfDeleted(benchmark::State& state)
{
    const QString name = QDir(workFolder()).filePath(QStringLiteral("pack.dbf"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(name);
        QFile::copy(fullTable(), name);
        TDBF t;
        t.SetTableName(name);
        t.Open();
        for (int i = 1; i <= kRecords; i += 2) {
            t.GoToRecord(i);
            t.SetDeleted(true);
        }
        state.ResumeTiming();
        t.PackTable();
        if (t.RecordCount() != kRecords / 2)
            state.SkipWithError("pack kept the wrong number of records");
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAllFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackHalfDeleted)->Unit(benchmark::kMillisecond)->Iterations(3);
