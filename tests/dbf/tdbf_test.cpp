// Behaviour of TDBF: file layout, navigation, field conversion, writing, packing and locking.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/clock.h"
#include "common/texts.h"
#include "dbf/tdbf.h"
#include "tests/dbf/dbf_test_util.h"
#include "tests/support/workdir.h"

using namespace dbf;
using namespace dbftest;
using testsupport::WorkDir;

namespace {

// A relative path, so each test's table lives in the folder WorkDir sets up.
const QString kTable = QStringLiteral("t.dbf");

// The time of day is fixed at noon; only the date reaches the header.
QDateTime at(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

// A table of an ID number and a short text, with `n` records ID = 1..n.
void numberedTable(TDBF& t, int n, const QString& name = kTable)
{
    // ID is N(4,0) and TXT is C(8), so record i holds "r" + i, for example "r600" for record 600.
    createTable(t, name, {{"ID", ftNumeric, 4, 0}, {"TXT", ftCharacter, 8, 0}});
    for (int i = 1; i <= n; ++i) {
        const QByteArray id = QByteArray::number(i);
        const QByteArray txt = "r" + id;
        appendRow(t, {id.constData(), txt.constData()});
    }
}

// Walks the table with First, Next and AtLastRecord and leaves the cursor on the last record. An
// empty table returns at once, because First throws on an empty table.
std::vector<int> idsInOrder(TDBF& t)
{
    std::vector<int> ids;
    if (t.RecordCount() == 0)
        return ids;
    t.First();
    for (;;) {
        ids.push_back(t.GetFieldData(1).toInt());
        if (t.AtLastRecord())
            break;
        t.Next();
    }
    return ids;
}

}  // namespace

TEST(TdbfLayout, InfoblockTableHasTheDocumentedBytes)
{
    WorkDir wd;
    wd.makeDirs({QStringLiteral("base")});
    // A fixed clock makes the header's last-update date predictable.
    common::FixedClock clock(at(2024, 3, 5));
    TDBF t;
    t.SetClock(clock);
    createTable(t, QStringLiteral("base/baseib.dbf"), infoblockFields());

    EXPECT_EQ(t.FieldCount(), 16);
    // 545 = 32 lead bytes + 16 descriptors × 32 + one terminator byte. 682 counts the one-byte
    // deletion flag plus the sixteen field widths.
    EXPECT_EQ(t.HeaderLength(), 545);
    EXPECT_EQ(t.RecordLength(), 682);
    // A freshly created table has no current record, shown as 0.
    EXPECT_EQ(t.RecNo(), 0);
    EXPECT_EQ(t.FieldName(10), QStringLiteral("DATETIMEUP"));  // cut to ten characters
    // The lower-case name still finds field 2, so FieldNo does not depend on case.
    EXPECT_EQ(t.FieldNo(QStringLiteral("inib")), 2);

    const QByteArray b = fileBytes(QStringLiteral("base/baseib.dbf"));
    // 546 is the 545-byte header plus the single end-of-file byte.
    ASSERT_EQ(b.size(), 546);
    EXPECT_EQ(b[0], 3);
    EXPECT_EQ(QByteArray(b.constData() + 1, 3), QByteArray("\x7c\x03\x05", 3));  // 2024-1900, 3, 5
    // Offset 4 holds the 32-bit record count; offsets 8 and 10 hold the 16-bit header and record
    // lengths.
    EXPECT_EQ(i32At(b, 4), 0);
    EXPECT_EQ(u16At(b, 8), 545);
    EXPECT_EQ(u16At(b, 10), 682);
    // Bytes 12..31 of the lead block must be zero.
    EXPECT_EQ(b.mid(12, 20), QByteArray(20, '\0'));
    const auto fields = infoblockFields();
    // Each 32-byte descriptor holds the name padded with NULs to 11 bytes, then the type letter, 4
    // zero bytes, the size at 16, the decimals at 17 and 14 zero bytes.
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(fields[i].name);
        const QByteArray d = b.mid(32 + 32 * i, 32);
        EXPECT_EQ(d.left(11),
                  QByteArray(QString::fromUtf8(fields[i].name).toUpper().left(10).toLatin1()).leftJustified(11, '\0'));
        // The field type constant indexes "LDFNC" to give the letter expected in the file.
        EXPECT_EQ(d[11], "LDFNC"[fields[i].type]);
        EXPECT_EQ(d.mid(12, 4), QByteArray(4, '\0'));
        // The size is read unsigned because character widths above 127 would otherwise compare as
        // negative.
        EXPECT_EQ(static_cast<unsigned char>(d[16]), fields[i].size);
        EXPECT_EQ(d[17], fields[i].decimals);
        EXPECT_EQ(d.mid(18), QByteArray(14, '\0'));
    }
    // 0x0D closes the descriptor list and 0x1A marks the end of the file.
    EXPECT_EQ(b[544], '\x0D');
    EXPECT_EQ(b[545], '\x1A');

    // Append writes a blank record at once: the count becomes 1, and all 682 bytes, including the
    // deletion flag, are spaces.
    t.Append();
    const QByteArray one = fileBytes(QStringLiteral("base/baseib.dbf"));
    ASSERT_EQ(one.size(), 545 + 682 + 1);
    EXPECT_EQ(i32At(one, 4), 1);
    EXPECT_EQ(one.mid(545, 682), QByteArray(682, ' '));
    EXPECT_EQ(one.back(), '\x1A');
    EXPECT_EQ(t.RecNo(), 1);
}

TEST(TdbfLayout, FieldNamesUpperCaseOnlyLatinLetters)
{
    WorkDir wd;
    TDBF t;
    createTable(t, kTable, {{"price_eur", ftNumeric, 5, 0}, {"имяПоля", ftCharacter, 4, 0}});
    EXPECT_EQ(t.FieldName(1), QStringLiteral("PRICE_EUR"));
    EXPECT_EQ(t.FieldName(2), QStringLiteral("имяПоля"));
    // Field 2's descriptor starts at 32 + 32 = 64, and its name is stored as seven cp1251 bytes,
    // left as written.
    EXPECT_EQ(fileBytes(kTable).mid(64, 7), common::toCp1251(QStringLiteral("имяПоля")));
}

TEST(TdbfLayout, HeaderDateFollowsRecordWritesButNotAppend)
{
    WorkDir wd;
    common::FixedClock clock(at(2024, 3, 5));
    TDBF t;
    t.SetClock(clock);
    numberedTable(t, 1);
    // Post writes a record, so the header date moves to the clock's date. 0x7d is 125, which is
    // 2025 − 1900.
    clock.set(at(2025, 1, 2));
    t.SetFieldData(2, QStringLiteral("x"));
    t.Post();
    EXPECT_EQ(fileBytes(kTable).mid(1, 3), QByteArray("\x7d\x01\x02", 3));
    // An Append with nothing pending leaves the header date alone, even though the record count
    // changes.
    clock.set(at(2026, 7, 8));
    t.Append();
    EXPECT_EQ(fileBytes(kTable).mid(1, 3), QByteArray("\x7d\x01\x02", 3));
    // A pending change that Append writes on the way dates the header as any record write.
    clock.set(at(2027, 9, 10));
    t.SetFieldData(2, QStringLiteral("y"));
    t.Append();
    // 0x7f is 127, which is 2027 − 1900, followed by month 9 and day 10.
    EXPECT_EQ(fileBytes(kTable).mid(1, 3), QByteArray("\x7f\x09\x0a", 3));
}

TEST(TdbfNavigation, AtLastRecordLoopVisitsEveryRecordOnce)
{
    // Tables of one, two and seven records. After the walk the cursor sits on the last record, so
    // RecNo equals n.
    for (int n : {1, 2, 7}) {
        SCOPED_TRACE(n);
        WorkDir wd;
        TDBF t;
        numberedTable(t, n);
        std::vector<int> expected(n);
        for (int i = 0; i < n; ++i)
            expected[i] = i + 1;
        EXPECT_EQ(idsInOrder(t), expected);
        EXPECT_EQ(t.RecNo(), n);
    }
    WorkDir wd;
    TDBF empty;
    numberedTable(empty, 0);
    // An empty table already counts as at its last record and has RecNo 0, so a loop guarded by
    // AtLastRecord never steps.
    EXPECT_TRUE(empty.AtLastRecord());
    EXPECT_EQ(empty.RecNo(), 0);
}

TEST(TdbfNavigation, ScanVisitsEveryRecordAcrossBatchesAndLeavesTheCurrentOne)
{
    // The larger counts let the scan run across more than one batch of reads.
    for (int n : {0, 1, 256, 600}) {
        SCOPED_TRACE(n);
        WorkDir wd;
        TDBF t;
        numberedTable(t, n);
        if (n > 2) {
            t.GoToRecord(2);
            t.SetDeleted(true);
            t.GoToRecord(3);
            t.SetFieldData(2, QStringLiteral("pending"));  // written before the scan reads
        }
        std::vector<int> numbers;
        std::vector<int> ids;
        int deleted = 0;
        // The callback gets a 1-based record number and the raw record bytes. FieldData decodes a
        // field from those bytes and IsDeletedRecord reads their flag byte, without moving the
        // cursor.
        t.ScanRecords([&](int recNo, const char* record) {
            numbers.push_back(recNo);
            ids.push_back(t.FieldData(record, 1).toInt());
            deleted += TDBF::IsDeletedRecord(record);
            if (recNo == 3) {
                EXPECT_EQ(t.FieldData(record, 2), QStringLiteral("pending"));
            }
        });
        std::vector<int> expected(n);
        for (int i = 0; i < n; ++i)
            expected[i] = i + 1;
        EXPECT_EQ(numbers, expected);
        EXPECT_EQ(ids, expected);
        // Only record 2 is deleted, and only when the table has more than two records.
        EXPECT_EQ(deleted, n > 2 ? 1 : 0);
        if (n > 2) {
            // After the scan the cursor is back on record 3, its pending change has been written,
            // and the change still reads back.
            EXPECT_EQ(t.RecNo(), 3);
            EXPECT_FALSE(t.Modified());
            EXPECT_EQ(t.GetFieldData(2), QStringLiteral("pending"));
        }
    }
}

TEST(TdbfNavigation, StepsAtTheEndsNeitherMoveNorWrite)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 3);
    t.Last();
    t.SetFieldData(2, QStringLiteral("changed"));
    // Next on the last record neither moves nor writes: the file bytes stay equal and the change
    // stays pending.
    const QByteArray before = fileBytes(kTable);
    t.Next();
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_TRUE(t.Modified());
    EXPECT_EQ(fileBytes(kTable), before);

    t.Prior();  // a real step writes the pending change
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_FALSE(t.Modified());
    // Going back to record 3 shows that Prior wrote the change before moving.
    t.GoToRecord(3);
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("changed"));

    t.First();
    t.SetFieldData(2, QStringLiteral("first"));
    // Prior on the first record is the same no-op as Next on the last: the change stays pending.
    t.Prior();
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_TRUE(t.Modified());
}

TEST(TdbfNavigation, CancelForgetsAPendingChange)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 3);
    t.GoToRecord(2);
    const QString before = t.GetFieldData(2);
    const QByteArray file = fileBytes(kTable);
    t.SetFieldData(2, QStringLiteral("dropped"));
    // Cancel drops the buffered change and restores the field from the stored record.
    t.Cancel();
    EXPECT_FALSE(t.Modified());
    EXPECT_EQ(t.GetFieldData(2), before);
    t.GoToRecord(3);  // nothing left to write on the way
    EXPECT_EQ(fileBytes(kTable), file);
}

TEST(TdbfNavigation, RefusesEmptyTablesAndBadNumbers)
{
    WorkDir wd;
    TDBF empty;
    numberedTable(empty, 0, QStringLiteral("empty.dbf"));
    TDBF two;
    numberedTable(two, 2);
    // Each case pairs a call with the exact error text. errorOf gives the thrown message, or "<no
    // error>" when nothing is thrown.
    const struct
    {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { empty.First(); }, "First: В файле нет записей"},
        {[&] { empty.Last(); }, "Last: В файле нет записей"},
        {[&] { empty.Next(); }, "Next: В файле нет записей"},
        {[&] { empty.Prior(); }, "Prior: В файле нет записей"},
        {[&] { empty.GoToRecord(1); }, "GoToRecord: В файле нет записей"},
        {[&] { empty.PackTable(); }, "PackTable: В файле нет записей"},
        {[&] { empty.SetDeleted(true); }, "SetDeleted: В файле нет записей"},
        {[&] { two.GoToRecord(0); }, "GoToRecord: Неверный номер записи"},
        {[&] { two.GoToRecord(3); }, "GoToRecord: Неверный номер записи"},
        {[&] { two.GetFieldData(0); }, "GetFieldData: Неверный номер поля: 0"},
        {[&] { two.GetFieldData(3); }, "GetFieldData: Неверный номер поля: 3"},
        {[&] { two.SetFieldData(-1, {}); }, "SetFieldData: Неверный номер поля: -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.call), QString::fromUtf8(c.message));
    // The refused calls leave the cursor where numberedTable left it, on the last appended record.
    EXPECT_EQ(two.RecNo(), 2);
}

// Each case writes one value into a table of that field followed by a one-byte
// text field, and checks the stored bytes, the text read back after reopening,
// and that the neighbour is untouched.
TEST(TdbfFields, ValuesAreStoredAndReadAsDocumented)
{
    // Each case gives the input text, the bytes expected in the file and the text read back. Dates
    // go from dd.mm.yy to YYYYMMDD, with 51 read as 1951 and 50 as 2050; a '/' separator is
    // accepted and read back with dots. Logical words become T or F, while the single letters T
    // and Y store a blank. Numbers are right-aligned with '.' in the file and read with the
    // table's separator. 2.675 must become 2.68 even though the nearest double lies just below it,
    // and -0,001 stores 0.00 with no sign. Character text is padded with spaces and read back
    // trimmed on both sides.
    const struct
    {
        int type, size, decimals;
        char separator;
        const char* value;
        const char* stored;
        const char* read;
    } cases[] = {
        {ftDate, 8, 0, '.', "05.03.24", "20240305", "05.03.24"},
        {ftDate, 8, 0, '.', "05.03.51", "19510305", "05.03.51"},
        {ftDate, 8, 0, '.', "31.12.50", "20501231", "31.12.50"},
        {ftDate, 8, 0, '.', "29/02/00", "20000229", "29.02.00"},
        {ftDate, 8, 0, '.', "", "        ", ""},
        {ftLogical, 1, 0, '.', "yes", "T", "True"},
        {ftLogical, 1, 0, '.', "TRUE", "T", "True"},
        {ftLogical, 1, 0, '.', "FALSE", "F", "False"},
        {ftLogical, 1, 0, '.', "No", "F", "False"},
        {ftLogical, 1, 0, '.', "T", " ", ""},
        {ftLogical, 1, 0, '.', "Y", " ", ""},
        {ftLogical, 1, 0, '.', "", " ", ""},
        {ftFloat, 13, 5, ',', "3.5", "      3.50000", "3,50000"},
        {ftFloat, 13, 5, ',', "3,5", "      3.50000", "3,50000"},
        {ftFloat, 13, 5, '.', "3.5", "      3.50000", "3.50000"},
        {ftFloat, 13, 5, '.', "45393.1234567", "  45393.12346", "45393.12346"},
        {ftNumeric, 4, 0, '.', "12", "  12", "12"},
        {ftNumeric, 4, 0, ',', "-7", "  -7", "-7"},
        {ftNumeric, 4, 0, '.', "0.5", "   1", "1"},
        {ftNumeric, 6, 2, '.', "2.675", "  2.68", "2.68"},
        {ftNumeric, 6, 2, ',', "-0,001", "  0.00", "0,00"},
        {ftNumeric, 5, 0, '.', "1e3", " 1000", "1000"},
        {ftNumeric, 5, 0, '.', "  42   ", "   42", "42"},
        {ftNumeric, 4, 0, '.', "", "    ", ""},
        {ftCharacter, 10, 0, '.', "Привет", "Привет    ", "Привет"},
        {ftCharacter, 6, 0, '.', "  ab  ", "  ab  ", "ab"},
    };
    WorkDir wd;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LDFNC"[c.type] << c.size << " " << c.value);
        TDBF t(QLatin1Char(c.separator));
        createTable(t, kTable, {{"F", c.type, c.size, c.decimals}, {"NEXT", ftCharacter, 1, 0}});
        // The neighbouring one-byte field holds '#' so that any write running past field 1 shows
        // up.
        appendRow(t, {"", "#"});
        t.SetFieldData(1, QString::fromUtf8(c.value));
        EXPECT_TRUE(t.Modified());
        t.Post();
        // Reopening makes GetFieldData read the stored bytes rather than the edit buffer.
        t.Reopen();
        const int length = t.FieldSize(1);
        // Field 1 starts after the header and the record's one flag byte. The expected text is
        // converted to cp1251 to match the stored Cyrillic.
        EXPECT_EQ(fileBytes(kTable).mid(t.HeaderLength() + 1, length), common::toCp1251(QString::fromUtf8(c.stored)));
        EXPECT_EQ(t.GetFieldData(1), QString::fromUtf8(c.read));
        EXPECT_EQ(t.GetFieldData(2), QStringLiteral("#"));
        t.Close();
    }
}

TEST(TdbfFields, RefusedValuesLeaveTheRecordAlone)
{
    // Two error forms are used: bad data, and a value that does not fit the field. Both name row 1
    // and field 1, and the size message carries a '\r' line break.
    const QString data = QStringLiteral("SetFieldData: Ошибка данных - Ряд: 1, Поле: 1");
    const QString size = QStringLiteral("SetFieldData: Недопустимый размер данных\rРяд: 1, Поле: 1");
    // Dates are refused for a day out of range, 29 February in a non-leap year, single-digit
    // parts, letters, or a four-digit year, which is too long. Numbers are refused when too wide:
    // -99999.9 rounds to -100000, seven characters for a width of six. They are also refused when
    // not plainly decimal, such as nan, inf, an overflow, hex, a stray sign or space, or a
    // separator that is wrong for the table. A comma is refused with '.', but with ',' a single
    // dot is accepted, as the float cases above show.
    const struct
    {
        int type, size, decimals;
        char separator;
        const char* value;
        const QString& message;
    } cases[] = {
        {ftDate, 8, 0, '.', "32.01.24", data},   {ftDate, 8, 0, '.', "29.02.23", data},
        {ftDate, 8, 0, '.', "5.3.24", data},     {ftDate, 8, 0, '.', "ab.cd.ef", data},
        {ftDate, 8, 0, '.', "05.03.2024", size}, {ftNumeric, 4, 0, '.', "12345", size},
        {ftNumeric, 4, 2, '.', "12.5", size},  // "12.50" would run into the next field
        {ftNumeric, 6, 0, '.', "1e10", size},    {ftNumeric, 6, 0, '.', "-99999.9", size},
        {ftNumeric, 6, 0, '.', "abc", data},     {ftNumeric, 6, 0, '.', "nan", data},
        {ftNumeric, 6, 0, '.', "inf", data},     {ftNumeric, 6, 0, '.', "1e999", data},
        {ftNumeric, 6, 0, '.', "+-5", data},     {ftNumeric, 6, 0, '.', "0x1F", data},
        {ftNumeric, 6, 2, '.', "3,5", data},     {ftNumeric, 6, 2, ',', "1.2.3", data},
        {ftNumeric, 6, 2, '.', "-", data},       {ftNumeric, 6, 2, '.', ".", data},
        {ftNumeric, 6, 2, '.', "1 2", data},     {ftCharacter, 5, 0, '.', "abcdef", size},
        {ftLogical, 1, 0, '.', "False1", size},
    };
    WorkDir wd;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LDFNC"[c.type] << c.size << " " << c.value);
        TDBF t(QLatin1Char(c.separator));
        createTable(t, kTable, {{"F", c.type, c.size, c.decimals}, {"NEXT", ftCharacter, 1, 0}});
        appendRow(t, {"", "#"});
        const QString before = t.GetFieldData(1);
        // errorOf catches the exception, so the test can go on to check the record after a
        // refusal.
        EXPECT_EQ(errorOf([&] { t.SetFieldData(1, QString::fromUtf8(c.value)); }), c.message);
        // A refused value leaves both the buffered field and its neighbour unchanged.
        EXPECT_EQ(t.GetFieldData(1), before);
        EXPECT_EQ(t.GetFieldData(2), QStringLiteral("#"));
        t.Close();
    }
}

TEST(TdbfFields, OemTablesAreConvertedBothWays)
{
    WorkDir wd;
    {
        TDBF t;
        numberedTable(t, 1);
    }
    QByteArray b = fileBytes(kTable);
    // Byte 29 of the header is set to 0x26. With that byte, TDBF reads and writes text fields as
    // cp866, as the checks below show.
    b[29] = 0x26;
    const QByteArray oem = common::toCp866(QStringLiteral("Ёлка"));
    // The end-of-file byte is last and TXT is the last 8 bytes of the only record, so the cp866
    // text is written at the start of TXT.
    b.replace(b.size() - 1 - 8, oem.size(), oem);
    writeBytes(kTable, b);

    TDBF t;
    t.SetTableName(kTable);
    t.Open();
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("Ёлка"));
    t.SetFieldData(2, QStringLiteral("Дом"));
    t.Post();
    // Posting writes cp866 bytes back at the same offset, not cp1251.
    EXPECT_EQ(fileBytes(kTable).mid(b.size() - 1 - 8, 3), common::toCp866(QStringLiteral("Дом")));
    t.Reopen();
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("Дом"));
}

TEST(TdbfRecords, ChangesReachTheFileOnlyWhenWritten)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 2);
    t.First();

    // Changes record 1, does `step`, reopens the table (after a Close that is a
    // plain Open) and reads record 1 again.
    auto afterReopen = [&](const char* value, const std::function<void()>& step) {
        t.SetFieldData(2, QString::fromLatin1(value));
        step();
        t.Reopen();
        return t.GetFieldData(2);
    };
    // Close drops a pending change, as does Reopen on its own; Post and a step to the next record
    // both write it.
    EXPECT_EQ(afterReopen("lost", [&] { t.Close(); }), QStringLiteral("r1"));
    EXPECT_EQ(afterReopen("lost", [] {}), QStringLiteral("r1"));
    EXPECT_EQ(afterReopen("posted", [&] { t.Post(); }), QStringLiteral("posted"));
    EXPECT_EQ(afterReopen("stepped", [&] { t.Next(); }), QStringLiteral("stepped"));

    t.SetFieldData(2, QStringLiteral("appended"));
    t.Append();  // writes the change of the previous record, then moves to the blank one
    EXPECT_EQ(t.RecNo(), 3);
    // The appended record starts blank and nothing is carried over from the record before it.
    EXPECT_EQ(t.GetFieldData(2), QString());
    t.First();
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("appended"));
}

// Append writes a pending change of the record before it together with the
// new record; the file comes out the same as with a Post before every Append,
// also when the pending change is on an earlier record.
TEST(TdbfRecords, AppendedTablesHaveTheSameBytesHoweverTheRecordsArrive)
{
    // Four rows for the six fields of everyTypeFields(), in field order.
    const std::vector<std::vector<const char*>> rows = {
        {"один", "1", "1.5", "45393.5", "01.02.03", "yes"},
        {"два", "-2", "", "", "", "no"},
        {"три", "3", "3", "3", "31.12.99", ""},
        {"четыре", "44", "0.25", "1e3", "29.02.24", "true"},
    };
    auto fill = [&](TDBF& t, size_t row) {
        for (size_t i = 0; i < rows[row].size(); ++i)
            t.SetFieldData(static_cast<int>(i) + 1, QString::fromUtf8(rows[row][i]));
    };
    WorkDir wd;
    common::FixedClock clock(at(2024, 3, 5));
    // All three tables share one fixed clock so that their header dates match byte for byte.
    auto build = [&](const QString& name, const std::function<void(TDBF&)>& steps) {
        TDBF t;
        t.SetClock(clock);
        createTable(t, name, everyTypeFields());
        steps(t);
        t.Close();
        return fileBytes(name);
    };
    // The reference table: every row is appended, filled and posted explicitly.
    const QByteArray posted = build(QStringLiteral("posted.dbf"), [&](TDBF& t) {
        for (size_t r = 0; r < rows.size(); ++r) {
            t.Append();
            fill(t, r);
            t.Post();
        }
    });
    // No Post until the end: each Append writes the previous row. At r == 3, record 1 is filled
    // again with its own values, so the bytes match only if Append writes that earlier pending
    // change correctly.
    const QByteArray carried = build(QStringLiteral("carried.dbf"), [&](TDBF& t) {
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r == 3) {
                t.GoToRecord(1);
                fill(t, 0);  // pending on record 1 when Append comes
            }
            t.Append();
            fill(t, r);
        }
        t.Post();
    });
    // Four blanks come first and are then filled one by one; each GoToRecord writes the change
    // before it, and First writes the last one.
    const QByteArray blanksFirst = build(QStringLiteral("blanks.dbf"), [&](TDBF& t) {
        for (size_t r = 0; r < rows.size(); ++r)
            t.Append();
        for (size_t r = 0; r < rows.size(); ++r) {
            t.GoToRecord(static_cast<int>(r) + 1);
            fill(t, r);
        }
        t.First();
    });
    // A 32-byte lead and six 32-byte descriptors plus the terminator give 225, then four 58-byte
    // records (flag plus 57 field bytes) and the end-of-file byte.
    ASSERT_EQ(posted.size(), 32 * 7 + 1 + 4 * 58 + 1);
    EXPECT_EQ(carried, posted);
    EXPECT_EQ(blanksFirst, posted);
}

TEST(TdbfRecords, PendingChangeOnAnEmptyTableNeverReachesTheHeader)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 0);
    const QByteArray header = fileBytes(kTable);
    // With no record to hold it, the change has nowhere to go; Post must not write it into the
    // header area.
    t.SetFieldData(2, QStringLiteral("zzzzzzzz"));
    t.Post();
    t.Append();
    // The comparison skips the first 12 bytes (version, date, count and lengths change with
    // Append) and the old end-of-file byte, leaving the field descriptors, which must be
    // unchanged.
    EXPECT_EQ(fileBytes(kTable).left(header.size() - 1).mid(12), header.left(header.size() - 1).mid(12));
    // The record added by Append is blank, so the earlier pending text was discarded.
    EXPECT_EQ(t.GetFieldData(2), QString());
    t.Reopen();
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.FieldName(2), QStringLiteral("TXT"));
}

TEST(TdbfRecords, DeletionFlagIsWrittenAtOnce)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 2);
    t.GoToRecord(2);
    t.SetDeleted(true);
    EXPECT_TRUE(t.IsDeleted());
    const int second = t.HeaderLength() + t.RecordLength();
    // The first byte of record 2, at header length plus one record length, holds the '*' flag as
    // soon as SetDeleted returns.
    EXPECT_EQ(fileBytes(kTable)[second], '*');
    t.Reopen();
    // After Reopen the cursor is on record 1, which is not deleted; Next reaches record 2.
    EXPECT_FALSE(t.IsDeleted());
    t.Next();
    EXPECT_TRUE(t.IsDeleted());
    t.SetDeleted(false);
    // Clearing the flag writes a space at once, without Post.
    EXPECT_EQ(fileBytes(kTable)[second], ' ');
}

TEST(TdbfPack, KeepsLiveRecordsInOrder)
{
    // 'x' marks a deleted record.
    for (const char* pattern : {"-", "x", "----", "xxxx", "x-x-x-", "-x-x-x", "xx--xx--", "---x", "x---", "-xxx-"}) {
        SCOPED_TRACE(pattern);
        WorkDir wd;
        // The table sits in a subfolder, while the temporary file is checked for in the working
        // folder.
        wd.makeDirs({QStringLiteral("base")});
        const QString name = QStringLiteral("base/t.dbf");
        TDBF t;
        const int n = static_cast<int>(strlen(pattern));
        numberedTable(t, n, name);
        std::vector<int> live;
        for (int i = 1; i <= n; ++i) {
            t.GoToRecord(i);
            if (pattern[i - 1] == 'x')
                t.SetDeleted(true);
            else
                live.push_back(i);
        }
        t.PackTable();
        EXPECT_TRUE(t.Active());
        EXPECT_EQ(t.RecordCount(), static_cast<int>(live.size()));
        // After a pack the cursor is on the first record, or at 0 when no record is left.
        EXPECT_EQ(t.RecNo(), live.empty() ? 0 : 1);
        const QByteArray b = fileBytes(name);
        // The file holds exactly the header, the live records and the end-of-file byte, with no
        // leftover tail.
        EXPECT_EQ(b.size(), t.HeaderLength() + qsizetype(live.size()) * t.RecordLength() + 1);
        EXPECT_EQ(b.back(), '\x1A');
        EXPECT_EQ(i32At(b, 4), static_cast<qint32>(live.size()));
        EXPECT_EQ(idsInOrder(t), live);
        for (int i = 1; i <= t.RecordCount(); ++i) {
            t.GoToRecord(i);
            EXPECT_FALSE(t.IsDeleted());
            EXPECT_EQ(t.GetFieldData(2), QStringLiteral("r%1").arg(live[i - 1]));
        }
        // A successful pack leaves no temporary file behind.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("~~Zezo~~.tmp")));
    }
}

// A pack or rewrite that fails part way leaves the table open, held as it was
// held before (another reader may open it again, an exclusive opener still
// may not), with its live records intact, and no temporary file behind. The
// failures are real: a file size limit stops the writes, or a folder sits
// where the temporary file should go.
TEST(TdbfPack, FailuresGiveTheTableBackWhole)
{
    const QString tmp = QStringLiteral("~~Zezo~~.tmp");
    const struct
    {
        const char* what;
        bool exclusive;
        bool rewriteOnly;
        bool folderInTheWay;
        const char* message;
    } cases[] = {
        {"pack stopped in its pass", false, false, false, "WriteRecord: Ошибка сохранения записи"},
        {"pack of an exclusive table", true, false, false, "WriteRecord: Ошибка сохранения записи"},
        {"copy to the temporary file stopped", false, true, false, "RewriteTable: Ошибка при перезаписи файла"},
        {"temporary name taken by a folder", false, false, true, "RewriteTable: Ошибка при перезаписи файла"},
    };
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // test process; the default is restored after the loop.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WorkDir wd;
        {
            // Six records with 2 and 4 deleted. The table is closed at the end of this scope so
            // that a can open it in the mode the case asks for.
            TDBF t;
            numberedTable(t, 6);
            for (int deleted : {2, 4}) {
                t.GoToRecord(deleted);
                t.SetDeleted(true);
            }
        }
        if (c.folderInTheWay)
            wd.makeDirs({tmp + QStringLiteral("/keep")});
        TDBF a;
        a.SetTableName(kTable);
        a.SetExclusive(c.exclusive);
        a.Open();
        const qint64 size = fileBytes(kTable).size();

        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit half = old;
        // Writes that would reach beyond half the table's current size fail. The limit is not used
        // in the folder case, so there only the blocked name causes the failure.
        half.rlim_cur = static_cast<rlim_t>(size / 2);
        if (!c.folderInTheWay)
            setrlimit(RLIMIT_FSIZE, &half);
        // The limit is restored straight after the call so that the checks below can write files
        // again.
        const QString error = errorOf([&] { c.rewriteOnly ? a.RewriteTable() : a.PackTable(); });
        setrlimit(RLIMIT_FSIZE, &old);

        EXPECT_EQ(error, QString::fromUtf8(c.message));
        EXPECT_TRUE(a.Active());
        // The temporary name exists afterwards only as the folder set up for that case.
        EXPECT_EQ(QFileInfo(tmp).isDir(), c.folderInTheWay);
        EXPECT_EQ(QFileInfo::exists(tmp), c.folderInTheWay);
        TDBF b;
        b.SetTableName(kTable);
        // While a holds the table exclusively, b is refused; a is then closed so that b can check
        // the contents.
        if (c.exclusive) {
            EXPECT_NE(errorOf([&] { b.Open(); }), QStringLiteral("<no error>"));
            a.Close();
        }
        b.Open();
        std::vector<int> live;
        for (int r = 1; r <= b.RecordCount(); ++r) {
            b.GoToRecord(r);
            if (!b.IsDeleted())
                live.push_back(b.GetFieldData(1).toInt());
        }
        // Records 1, 3, 5 and 6 are the live ones, whichever step failed.
        EXPECT_EQ(live, std::vector<int>({1, 3, 5, 6}));
        if (c.exclusive)
            continue;
        // A non-exclusive a still holds its shared hold after the failure, so an exclusive opener
        // is kept out.
        TDBF exclusive;
        exclusive.SetTableName(kTable);
        exclusive.SetExclusive(true);
        EXPECT_NE(errorOf([&] { exclusive.Open(); }), QStringLiteral("<no error>"));
        b.Close();

        // Once the cause is gone the pack goes through.
        if (c.folderInTheWay)
            QDir(tmp).removeRecursively();
        // The same object a, left open by the failure, can pack again once the limit or the folder
        // is gone.
        a.PackTable();
        EXPECT_EQ(idsInOrder(a), std::vector<int>({1, 3, 5, 6}));
        EXPECT_EQ(fileBytes(kTable).size(), a.HeaderLength() + 4 * a.RecordLength() + 1);
        EXPECT_FALSE(QFileInfo::exists(tmp));
    }
    std::signal(SIGXFSZ, SIG_DFL);
}

// With the table on another file system than the working folder, the
// temporary file cannot be renamed over it; the table is cut in place instead.
TEST(TdbfPack, TableOnAnotherFileSystem)
{
    WorkDir wd;
    // /dev/shm is used as a place that is usually on a different device from the working folder;
    // the test is skipped when it is not.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tdbf_XXXXXX"));
    struct stat here
    {
    }, there{};
    // Comparing st_dev tells whether the two paths are on different file systems.
    if (!elsewhere.isValid() || ::stat(".", &here) != 0
        || ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system (/dev/shm) to put the table on";
    const QString name = elsewhere.filePath(QStringLiteral("t.dbf"));
    TDBF t;
    numberedTable(t, 5, name);
    for (int deleted : {1, 3}) {
        t.GoToRecord(deleted);
        t.SetDeleted(true);
    }
    t.PackTable();
    EXPECT_EQ(idsInOrder(t), std::vector<int>({2, 4, 5}));
    const QByteArray b = fileBytes(name);
    EXPECT_EQ(b.size(), t.HeaderLength() + 3 * t.RecordLength() + 1);
    EXPECT_EQ(b.back(), '\x1A');
    // The temporary file is not left in the working folder even when the table is cut in place.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("~~Zezo~~.tmp")));
}

TEST(TdbfPack, PendingChangeIsKept)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 3);
    t.GoToRecord(2);
    t.SetDeleted(true);
    t.GoToRecord(3);
    t.SetFieldData(2, QStringLiteral("late"));
    // The pending change on record 3 is written before the pack, and record 3 becomes record 2,
    // the last one.
    t.PackTable();
    t.Last();
    EXPECT_EQ(t.GetFieldData(2), QStringLiteral("late"));
}

TEST(TdbfPack, EmptyAndRewriteShortenTheFile)
{
    WorkDir wd;
    TDBF t;
    numberedTable(t, 3);
    t.Close();
    QByteArray b = fileBytes(kTable);
    // Bytes after the end-of-file marker are not part of any record.
    writeBytes(kTable, b + QByteArray(100, 'j'));  // trailing junk from some other writer
    t.Open();
    t.RewriteTable();
    // RewriteTable writes back only the header, the records and the end-of-file byte, so the junk
    // is dropped.
    EXPECT_EQ(fileBytes(kTable), b);
    EXPECT_EQ(t.RecordCount(), 3);

    t.EmptyTable();
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(t.RecNo(), 0);
    // EmptyTable keeps the header and leaves only the end-of-file byte after it.
    EXPECT_EQ(fileBytes(kTable).size(), t.HeaderLength() + 1);
    t.Append();
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST(TdbfProperties, TableNameAndExclusiveChecks)
{
    WorkDir wd;
    TDBF t;
    // Any letter case of ".dbf" is accepted, and so are both '/' and '\\' in the path.
    for (const char* ok : {"a.dbf", "B.DBF", "c.Dbf", "base/x.dbf", "base\\x.DbF"}) {
        EXPECT_EQ(errorOf([&] { t.SetTableName(QString::fromUtf8(ok)); }), QStringLiteral("<no error>")) << ok;
        EXPECT_EQ(t.TableName(), QString::fromUtf8(ok));
    }
    // Refused: other extensions, no extension, ".dbf" in the middle, an empty name, and ".dbf"
    // followed by more characters.
    for (const char* bad : {"a.db", "a", "a.dbf.bak", "", "dir.dbf/a", "x.dbfx"})
        EXPECT_EQ(errorOf([&] { t.SetTableName(QString::fromUtf8(bad)); }),
                  QStringLiteral("TableName: Недопустимый тип файла"))
            << bad;

    // Once the table is open, both setters are refused and their values stay as they were.
    numberedTable(t, 1);
    EXPECT_EQ(errorOf([&] { t.SetTableName(QStringLiteral("other.dbf")); }),
              QStringLiteral("TableName: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(errorOf([&] { t.SetExclusive(true); }),
              QStringLiteral("Exclusive: Это свойство нельзя изменять, если файл открыт"));
    EXPECT_EQ(t.TableName(), kTable);
    EXPECT_FALSE(t.Exclusive());
}

TEST(TdbfDefinitions, AddFieldDefsChecks)
{
    // Each case gives the expected error text, or "<no error>" with the width the created field
    // must end up with.
    const QString badSize = QStringLiteral("AddFieldDefs: Недопустимый размер поля");
    const QString badPrecision = QStringLiteral("AddFieldDefs: Недопустимое значение FldPrecision");
    const QString ok = QStringLiteral("<no error>");
    const struct
    {
        int type, size, decimals;
        const QString& result;
        // Logical fields come out 1 wide and date fields 8 wide whatever size was given; decimals
        // are kept only for N and F.
        int length;
    } cases[] = {
        {ftCharacter, 0, 0, badSize, 0},
        {ftCharacter, 256, 0, badSize, 0},
        {ftCharacter, 300, 0, badSize, 0},
        {ftLogical, 0, 0, badSize, 0},
        {ftDate, 512, 0, badSize, 0},
        {ftNumeric, 4, 3, badPrecision, 0},
        {ftNumeric, 5, -1, badPrecision, 0},
        {ftFloat, 13, 12, badPrecision, 0},
        {ftNumeric, 4, 2, ok, 4},
        {ftFloat, 13, 5, ok, 13},
        {ftCharacter, 255, 9, ok, 255},
        {ftLogical, 7, 3, ok, 1},
        {ftDate, 20, 0, ok, 8},
    };
    WorkDir wd;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LDFNC"[c.type] << c.size << "," << c.decimals);
        TDBF t;
        t.SetTableName(kTable);
        EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("f"), c.type, c.size, c.decimals); }), c.result);
        if (c.result == ok) {
            t.CreateTable();
            EXPECT_EQ(t.FieldSize(1), c.length);
            EXPECT_EQ(t.FieldDecimals(1), c.type == ftNumeric || c.type == ftFloat ? c.decimals : 0);
        }
    }
    TDBF t;
    // Type 5 is past the five letters of "LDFNC", so it is refused.
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("f"), 5, 1, 0); }),
              QStringLiteral("AddFieldDefs: Недопустимый тип поля"));
    // An open table refuses new field definitions.
    numberedTable(t, 0);
    EXPECT_EQ(errorOf([&] { t.AddFieldDefs(QStringLiteral("f"), ftCharacter, 1, 0); }),
              QStringLiteral("AddFieldDefs: В открытом файле нельзя изменять описания полей"));
}

TEST(TdbfCreateOpen, ErrorsOfTheLifecycle)
{
    WorkDir wd;
    TDBF open;
    numberedTable(open, 1);
    TDBF noName;
    noName.AddFieldDefs(QStringLiteral("a"), ftLogical, 1, 0);
    TDBF noFields;
    noFields.SetTableName(QStringLiteral("n.dbf"));
    TDBF wide;
    wide.SetTableName(QStringLiteral("w.dbf"));
    for (int i = 0; i < 16; ++i)
        wide.AddFieldDefs(QStringLiteral("c%1").arg(i), ftCharacter, 250, 0);  // 4001 bytes
    TDBF many;
    many.SetTableName(QStringLiteral("many.dbf"));
    // 2047 fields need 32 + 2047 × 32 + 1 = 65537 header bytes, two more than 16 bits can hold.
    for (int i = 0; i <= MaxFieldCount; ++i)  // one too many for a 16-bit header length
        many.AddFieldDefs(QStringLiteral("f%1").arg(i), ftLogical, 1, 0);
    TDBF noFolder;
    noFolder.SetTableName(QStringLiteral("nofolder/t.dbf"));
    noFolder.AddFieldDefs(QStringLiteral("a"), ftLogical, 1, 0);
    TDBF missing;
    missing.SetTableName(QStringLiteral("missing.dbf"));
    TDBF closed;

    EXPECT_EQ(errorOf([&] { open.CreateTable(); }), QStringLiteral("CreateTable: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { open.Open(); }), QStringLiteral("Open: Необходимо закрыть открытый файл"));
    EXPECT_EQ(errorOf([&] { noName.CreateTable(); }), QStringLiteral("CreateTable: Необходимо указать имя файла"));
    EXPECT_EQ(errorOf([&] { noFields.CreateTable(); }), QStringLiteral("CreateTable: Не заданы описания полей"));
    EXPECT_EQ(errorOf([&] { wide.CreateTable(); }), QStringLiteral("CreateTable: Длина записи больше 4000 байт"));
    EXPECT_EQ(errorOf([&] { many.CreateTable(); }),
              QStringLiteral("CreateTable: Слишком много полей: 2047, допустимо не больше 2046"));
    // A refused CreateTable leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("many.dbf")));
    EXPECT_EQ(errorOf([&] { noFolder.CreateTable(); }),
              QStringLiteral("CreateTable: Ошибка создания файла nofolder/t.dbf"));
    EXPECT_EQ(errorOf([&] { missing.Open(); }), QStringLiteral("Open: Не найден файл missing.dbf"));
    EXPECT_EQ(errorOf([&] { closed.Close(); }), QStringLiteral("Close: Файл не открыт"));
    // Failed create and open calls leave the table closed.
    EXPECT_FALSE(noFolder.Active());
    EXPECT_FALSE(missing.Active());

    // CreateTable over an existing table starts it afresh.
    open.Close();
    // After Close the table takes new definitions, and CreateTable replaces the old table with an
    // empty one.
    open.AddFieldDefs(QStringLiteral("only"), ftLogical, 1, 0);
    open.CreateTable();
    EXPECT_EQ(open.RecordCount(), 0);
    EXPECT_EQ(open.FieldCount(), 1);
}

TEST(TdbfCreateOpen, MostFieldsFitTheHeader)
{
    WorkDir wd;
    TDBF t;
    t.SetTableName(kTable);
    for (int i = 1; i <= MaxFieldCount; ++i)
        t.AddFieldDefs(QStringLiteral("f%1").arg(i), ftLogical, 1, 0);
    t.CreateTable();
    // 2046 fields give 32 + 2046 × 32 + 1 = 65505 bytes, which fits the 16-bit header length.
    EXPECT_EQ(t.HeaderLength(), 32 * 2047 + 1);
    t.Append();
    // Writing and reading the last field checks offsets at the far end of the 2047-byte record.
    t.SetFieldData(MaxFieldCount, QStringLiteral("yes"));
    t.Post();
    t.Reopen();
    EXPECT_EQ(t.FieldCount(), MaxFieldCount);
    EXPECT_EQ(t.FieldName(MaxFieldCount), QStringLiteral("F2046"));
    EXPECT_EQ(t.GetFieldData(MaxFieldCount), QStringLiteral("True"));
}

// Files that cannot be opened for reading and writing are refused with the
// reason, not blamed on another program; the table stays closed.
TEST(TdbfCreateOpen, OpenSaysWhyAFileCannotBeOpened)
{
    WorkDir wd;
    wd.makeDirs({QStringLiteral("folder.dbf")});
    wd.writeFile(QStringLiteral("plain.txt"), "x");
    std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("folder.dbf"), QStringLiteral("Open: Вместо файла найдена папка folder.dbf")},
        {QStringLiteral("nofolder/t.dbf"), QStringLiteral("Open: Не найден файл nofolder/t.dbf")},
        {QStringLiteral("plain.txt/t.dbf"), QStringLiteral("Open: Не найден файл plain.txt/t.dbf")},
        {QStringLiteral("dangling.dbf"), QStringLiteral("Open: Не найден файл dangling.dbf")},
    };
    // A link whose target does not exist counts as a missing file.
    QFile::link(QStringLiteral("gone.dbf"), QStringLiteral("dangling.dbf"));
    // A kernel setting is read-only for everyone, root included.
    const QString readOnly = QStringLiteral("/proc/sys/kernel/osrelease");
    // The link is only added where the kernel file exists and a link can be made; otherwise the
    // rights case is left out.
    if (QFileInfo::exists(readOnly) && QFile::link(readOnly, QStringLiteral("kernel.dbf")))
        cases.emplace_back(QStringLiteral("kernel.dbf"),
                           QStringLiteral("Open: Нет прав на чтение и запись файла kernel.dbf"));
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name.toStdString());
        TDBF t;
        t.SetTableName(name);
        EXPECT_EQ(errorOf([&] { t.Open(); }), message);
        EXPECT_FALSE(t.Active());
    }
}

TEST(TdbfCreateOpen, ReadOnlyFileIsRefusedForWhatItIs)
{
    // Root can open the file whatever its permissions say, so the refusal could not be seen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens a file whatever its permissions say";
    WorkDir wd;
    {
        TDBF t;
        numberedTable(t, 1);
    }
    // The owner may only read the file, so opening it for reading and writing must fail.
    QFile::setPermissions(kTable, QFileDevice::ReadOwner);
    TDBF t;
    t.SetTableName(kTable);
    EXPECT_EQ(errorOf([&] { t.Open(); }), QStringLiteral("Open: Нет прав на чтение и запись файла t.dbf"));
    EXPECT_FALSE(t.Active());
}

TEST(TdbfLocking, ExclusiveKeepsEveryoneElseOut)
{
    WorkDir wd;
    // The message contains a '\r' line break, as the other TDBF messages do.
    const QString refused = QStringLiteral(
        "Файл t.dbf невозможно открыть в монопольном\rрежиме, т.к. он уже используется другой программой");
    {
        TDBF t;
        numberedTable(t, 1);
    }
    auto table = [](bool exclusive) {
        auto t = std::make_unique<TDBF>();
        t->SetTableName(kTable);
        t->SetExclusive(exclusive);
        return t;
    };
    auto owner = table(true);
    owner->Open();
    auto shared = table(false);
    EXPECT_EQ(errorOf([&] { shared->Open(); }), refused);
    EXPECT_FALSE(shared->Active());

    // Another process is kept out just the same.
    const pid_t child = fork();
    if (child == 0) {
        auto t = table(false);
        _exit(errorOf([&] { t->Open(); }) == refused ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Nor may a table be created over it.
    auto creator = table(false);
    // CreateTable over a table held exclusively is refused too, and the owner's table keeps its
    // one record.
    creator->AddFieldDefs(QStringLiteral("x"), ftLogical, 1, 0);
    EXPECT_EQ(errorOf([&] { creator->CreateTable(); }), refused);
    EXPECT_EQ(owner->RecordCount(), 1);

    // After the owner closes, two shared readers can open together. An exclusive opener is refused
    // until both have closed.
    owner->Close();
    shared->Open();
    auto second = table(false);
    second->Open();
    auto exclusive = table(true);
    EXPECT_EQ(errorOf([&] { exclusive->Open(); }), refused);
    shared->Close();
    second->Close();
    exclusive->Open();
    EXPECT_TRUE(exclusive->Active());
}

TEST(TdbfLocking, FileIsNotReplacedUnderAnotherReader)
{
    WorkDir wd;
    TDBF a;
    numberedTable(a, 4);
    a.GoToRecord(2);
    a.SetDeleted(true);
    TDBF b;
    b.SetTableName(kTable);
    b.Open();
    const QByteArray before = fileBytes(kTable);
    const QString refused = QStringLiteral(
        "Файл t.dbf невозможно открыть в монопольном\rрежиме, т.к. он уже используется другой программой");
    // All three calls would replace or cut the file, so each is refused while b has it open, and
    // the bytes stay unchanged.
    EXPECT_EQ(errorOf([&] { a.PackTable(); }), refused);
    EXPECT_EQ(errorOf([&] { a.EmptyTable(); }), refused);
    EXPECT_EQ(errorOf([&] { a.RewriteTable(); }), refused);
    EXPECT_EQ(fileBytes(kTable), before);
    EXPECT_EQ(a.RecordCount(), 4);

    // The refusal keeps a's own shared hold: an exclusive opener is still kept out.
    b.Close();
    TDBF c;
    c.SetTableName(kTable);
    c.SetExclusive(true);
    EXPECT_EQ(errorOf([&] { c.Open(); }), refused);

    // With b closed, the pack goes through: four records with one deleted leave three.
    a.PackTable();
    EXPECT_EQ(a.RecordCount(), 3);
    // After the pack a holds the table shared again, like any reader.
    b.Open();
    // b opens the packed table and sees the new record count.
    EXPECT_EQ(b.RecordCount(), 3);
}
