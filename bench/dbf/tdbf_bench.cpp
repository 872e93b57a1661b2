// Throughput of TDBF on the infoblock table beside shapelib's DBF code: appending, reading every field, packing.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <shapefil.h>

#include <vector>

#include "common/texts.h"
#include "dbf/tdbf.h"
#include "tests/dbf/dbf_test_util.h"

using namespace dbf;

namespace {

// Every table here holds this many records, and each benchmark multiplies it by its iterations for
// items processed.
constexpr int kRecords = 100000;

// All tables live in one temporary folder, which is also the working folder
// (the pack's temporary file goes there).
QString workFolder()
{
    // Both statics are made on the first call only, so the folder is entered once; the folder is
    // removed at program exit.
    static QTemporaryDir dir;
    static const bool entered = QDir::setCurrent(dir.path());
    (void)entered;
    return dir.path();
}

QString tablePath(const char* name) { return QDir(workFolder()).filePath(QString::fromLatin1(name)); }

// The values of one infoblock record, as both libraries are given them: TDBF
// takes text, shapelib takes Windows-1251 bytes for "C" fields and numbers
// for "N" and "F" fields. The texts that vary per record are made up front so
// that neither side pays for building its arguments.
struct Values
{
    QStringList ids, names;
    std::vector<QByteArray> namesCp1251;
    const QString inib = QStringLiteral("a1b2c3d4e5"), dir = QStringLiteral("news.nrv"),
                  copyright = QStringLiteral("© Автор"), url = QStringLiteral("htap://a1b2c3d4e5"),
                  tags = QStringLiteral("тег1 тег2");
    const QByteArray copyrightCp1251 = common::toCp1251(copyright), tagsCp1251 = common::toCp1251(tags);

    Values()
    {
        for (int i = 1; i <= kRecords; ++i) {
            // Ids wrap every 10000 records: record 10000 gets "0" and record 10001 gets "1", so
            // each id appears ten times.
            ids.append(QString::number(i % 10000));
            names.append(QStringLiteral("Инфоблок номер %1").arg(i));
            // The Windows-1251 bytes are made here so the shapelib loop converts nothing while
            // timed.
            namesCp1251.push_back(common::toCp1251(names.back()));
        }
    }
};

const Values& values()
{
    static const Values v;
    return v;
}

// One realistic record: every field filled.
void fill(TDBF& t, const Values& v, int i)
{
    // TDBF counts fields from 1 and records from 1, so record i takes the prepared texts at i - 1.
    t.SetFieldData(1, v.ids[i - 1]);
    t.SetFieldData(2, v.inib);
    t.SetFieldData(3, QStringLiteral("4"));
    t.SetFieldData(4, QStringLiteral("1"));
    t.SetFieldData(5, QStringLiteral("1"));
    t.SetFieldData(6, v.dir);
    t.SetFieldData(7, v.names[i - 1]);
    t.SetFieldData(8, v.copyright);
    t.SetFieldData(9, QStringLiteral("45393.51235"));
    t.SetFieldData(10, QStringLiteral("45400.25000"));
    t.SetFieldData(11, QStringLiteral("3"));
    t.SetFieldData(12, v.url);
    t.SetFieldData(13, v.tags);
    t.SetFieldData(14, QStringLiteral("all"));
    t.SetFieldData(15, QStringLiteral("m"));
    t.SetFieldData(16, QStringLiteral("00FF00FF"));
}

// The same record through shapelib (record numbers from 0).
void fill(DBFHandle h, const Values& v, int i)
{
    // shapelib counts both records and fields from 0: record i = 1 is row 0, and TDBF field 1 is
    // shapelib field 0.
    const int r = i - 1;
    DBFWriteIntegerAttribute(h, r, 0, i % 10000);
    DBFWriteStringAttribute(h, r, 1, "a1b2c3d4e5");
    DBFWriteIntegerAttribute(h, r, 2, 4);
    DBFWriteIntegerAttribute(h, r, 3, 1);
    DBFWriteIntegerAttribute(h, r, 4, 1);
    DBFWriteStringAttribute(h, r, 5, "news.nrv");
    DBFWriteStringAttribute(h, r, 6, v.namesCp1251[r].constData());
    DBFWriteStringAttribute(h, r, 7, v.copyrightCp1251.constData());
    DBFWriteDoubleAttribute(h, r, 8, 45393.51235);
    DBFWriteDoubleAttribute(h, r, 9, 45400.25);
    DBFWriteIntegerAttribute(h, r, 10, 3);
    DBFWriteStringAttribute(h, r, 11, "htap://a1b2c3d4e5");
    DBFWriteStringAttribute(h, r, 12, v.tagsCp1251.constData());
    DBFWriteStringAttribute(h, r, 13, "all");
    DBFWriteStringAttribute(h, r, 14, "m");
    DBFWriteStringAttribute(h, r, 15, "00FF00FF");
}

DBFHandle createShapelibTable(const QString& path)
{
    DBFHandle h = DBFCreate(QFile::encodeName(path).constData());
    if (!h)
        return nullptr;
    for (const dbftest::FieldDef& f : dbftest::infoblockFields()) {
        // The field's type picks a letter by index, so type 0 gives 'L' and type 4 gives 'C'. On
        // any failure the handle is closed and null returned, which the caller treats as a skip.
        if (DBFAddNativeFieldType(h, f.name, "LDFNC"[f.type], f.size, f.decimals) < 0) {
            DBFClose(h);
            return nullptr;
        }
    }
    return h;
}

// A full table built once and copied for the benchmarks that need one.
const QString& fullTable()
{
    // The lambda runs on the first call only; later calls return the same path without building
    // again.
    static const QString name = [] {
        const QString n = tablePath("full.dbf");
        TDBF t;
        dbftest::createTable(t, n, dbftest::infoblockFields());
        for (int i = 1; i <= kRecords; ++i) {
            t.Append();
            fill(t, values(), i);
        }
        t.Post();
        return n;
    }();
    return name;
}

void BM_Append_TDBF(benchmark::State& state)
{
    const QString name = tablePath("append.dbf");
    const Values& v = values();
    // Each iteration creates the table afresh at the same path, appends every record, then posts
    // and closes it.
    for (auto _ : state) {
        TDBF t;
        dbftest::createTable(t, name, dbftest::infoblockFields());
        for (int i = 1; i <= kRecords; ++i) {
            t.Append();
            fill(t, v, i);
        }
        t.Post();
        t.Close();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Append_Shapelib(benchmark::State& state)
{
    const QString name = tablePath("append_shp.dbf");
    const Values& v = values();
    for (auto _ : state) {
        DBFHandle h = createShapelibTable(name);
        if (!h) {
            state.SkipWithError("shapelib could not create the table");
            // After SkipWithError the loop is left at once, as no further iteration may run.
            break;
        }
        for (int i = 1; i <= kRecords; ++i)
            fill(h, v, i);
        DBFClose(h);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadAllFields_TDBF(benchmark::State& state)
{
    TDBF t;
    t.SetTableName(fullTable());
    t.Open();
    for (auto _ : state) {
        t.First();
        // The current record's fields are read before the last-record check, so the final record
        // is read too.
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

void BM_ReadAllFields_Shapelib(benchmark::State& state)
{
    DBFHandle h = DBFOpen(QFile::encodeName(fullTable()).constData(), "rb");
    if (!h) {
        state.SkipWithError("shapelib could not open the table");
        return;
    }
    // Record and field counts are taken once, outside the timed loop.
    const int records = DBFGetRecordCount(h), fields = DBFGetFieldCount(h);
    for (auto _ : state) {
        for (int r = 0; r < records; ++r)
            for (int f = 0; f < fields; ++f)
                benchmark::DoNotOptimize(DBFReadStringAttribute(h, r, f));
    }
    DBFClose(h);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PackHalfDeleted(benchmark::State& state)
{
    const QString name = tablePath("pack.dbf");
    for (auto _ : state) {
        // Copying the full table and marking deletions are not timed; only PackTable is measured.
        state.PauseTiming();
        QFile::remove(name);
        QFile::copy(fullTable(), name);
        TDBF t;
        t.SetTableName(name);
        t.Open();
        // Records 1, 3, … 99999 are marked, 50000 in all, so the pack must leave kRecords / 2
        // records.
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

// The table the readers read is built before, outside what they measure.
void buildFullTable(const benchmark::State&) { fullTable(); }

}  // namespace

// Iterations fixes the number of runs instead of letting the library choose it.
BENCHMARK(BM_Append_TDBF)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Append_Shapelib)->Unit(benchmark::kMillisecond)->Iterations(5);
// Setup builds the shared full table before the run starts, so building it is never part of the
// read timings.
BENCHMARK(BM_ReadAllFields_TDBF)->Unit(benchmark::kMillisecond)->Iterations(5)->Setup(buildFullTable);
BENCHMARK(BM_ReadAllFields_Shapelib)->Unit(benchmark::kMillisecond)->Iterations(5)->Setup(buildFullTable);
// Packing runs only three times, since each run copies the whole table first.
BENCHMARK(BM_PackHalfDeleted)->Unit(benchmark::kMillisecond)->Iterations(3);
