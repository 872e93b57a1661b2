// libFuzzer target: arbitrary bytes opened as a dBase table, every field of every record read and rewritten, then packed (or emptied when that fails).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "dbf/tdbf.h"

namespace {

// One scratch file per fuzzing process; TDBF opens tables by name only.
const std::string& scratchTable()
{
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/dbf_fuzz_XXXXXX";
        // Packing leaves its temporary file in the working folder.
        if (!::mkdtemp(dir.data()) || ::chdir(dir.c_str()) != 0)
            std::abort();
        return dir + "/t.dbf";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchTable();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    // Alternate the separator so both number paths are taken.
    dbf::TDBF table(size % 2 ? QLatin1Char(',') : QLatin1Char('.'));
    table.SetTableName(QString::fromStdString(path));
    try {
        table.Open();
    } catch (const dbf::ED&) {
        return 0;
    }
    try {
        for (int i = 1; i <= table.FieldCount(); ++i) {
            (void)table.FieldName(i);
            (void)table.FieldType(i);
        }
        if (table.RecordCount() > 0) {
            table.First();
            for (;;) {
                (void)table.IsDeleted();
                for (int i = 1; i <= table.FieldCount(); ++i) {
                    const QString value = table.GetFieldData(i);
                    // Whatever was read must either go back in or be refused cleanly.
                    try {
                        table.SetFieldData(i, value);
                    } catch (const dbf::ED&) { }
                }
                if (table.AtLastRecord())
                    break;
                table.Next();  // writes the record back: the file must stay readable
            }
        }
    } catch (const dbf::ED&) {
        // A torn table stops the reading at its cut; the writing side below
        // must cope with it all the same.
    }
    try {
        table.Reopen();
    } catch (const dbf::ED&) {
        return 0;
    }
    // Writing side: delete every third record, add one, pack, and check that
    // exactly the live records are left.
    try {
        // A torn table may claim up to 2^31 - 1 records: count in 64 bits.
        qint64 live = qint64(table.RecordCount()) + 1;
        for (int r = 1; r <= table.RecordCount(); ++r) {
            table.GoToRecord(r);
            if (r % 3 == 1 && !table.IsDeleted())
                table.SetDeleted(true);
            if (table.IsDeleted())
                --live;
        }
        table.Append();
        if (table.FieldCount() > 0) {
            try {
                table.SetFieldData(1, QStringLiteral("1"));
            } catch (const dbf::ED&) { }
        }
        table.PackTable();
        if (table.RecordCount() != live)
            std::abort();
        for (int r = 1; r <= table.RecordCount(); ++r) {
            table.GoToRecord(r);
            if (table.IsDeleted())
                std::abort();
        }
    } catch (const dbf::ED&) {
        // Whatever failed, the table is still open and can be emptied.
        if (!table.Active())
            std::abort();
        try {
            table.EmptyTable();
            if (table.RecordCount() != 0)
                std::abort();
        } catch (const dbf::ED&) { }
    }
    return 0;
}
