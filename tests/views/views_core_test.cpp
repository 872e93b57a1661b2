// Day records and their files, the day table walk, today's counters, the rings,
// the daily chart's numbers and the time scale's cells.
#include "tests/views/views_test_util.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <cstring>

#include "common/errors.h"
#include "views/chart.h"
#include "views/timescale.h"

using views::ChartSeries;
using views::DayRecord;
using views::DayStatistics;

namespace {

// The records packed by Python's struct module (tests/views/dayrecord_struct.py).
QByteArray packedByPython(const QVector<DayRecord>& records)
{
    // Each record goes to the script as one JSON object keyed by field name. The script reads the
    // whole array on stdin and its stdout is returned as the packed bytes. That gives an
    // independent packing to compare toBytes() against.
    QJsonArray list;
    for (const DayRecord& r : records) {
        QJsonObject o;
        o[QStringLiteral("RecordNo")] = r.RecordNo;
        o[QStringLiteral("Day")] = r.Day;
        // The weekday is sent as the text weekdayName() returns, not as the record's raw bytes.
        o[QStringLiteral("WeekdayName")] = r.weekdayName();
        o[QStringLiteral("MonthDay")] = r.MonthDay;
        // Widened to qint64 so a colour above the int range stays a positive, exact JSON number.
        o[QStringLiteral("CellColour")] = qint64(r.CellColour);
        o[QStringLiteral("Weight")] = r.Weight;
        o[QStringLiteral("Waist")] = r.Waist;
        o[QStringLiteral("ChatMessages")] = r.ChatMessages;
        o[QStringLiteral("IBCounter")] = r.IBCounter;
        o[QStringLiteral("PeersCount")] = r.PeersCount;
        o[QStringLiteral("HashsCount")] = r.HashsCount;
        o[QStringLiteral("TimeWork")] = r.TimeWork;
        o[QStringLiteral("HasData")] = r.HasData;
        list.append(o);
    }
    QProcess p;
    // -I runs Python in isolated mode, so PYTHON* environment variables and the user's
    // site-packages cannot change what the script does.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-I"), testsupport::sourcePath(QStringLiteral("tests/views/dayrecord_struct.py"))});
    // An empty result here makes the later hex comparison fail as well, on top of the reported
    // failure.
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start /usr/bin/python3";
        return {};
    }
    p.write(QJsonDocument(list).toJson());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // A nonzero exit fails the test and shows the script's stderr.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Every field is derived from n, so two samples differ in every field. For example, n = 1 gives
// RecordNo 1, Day 366, MonthDay 11, CellColour 0x008001, Weight 174.0612 and HashsCount
// 2000000001, close to the top of a 32-bit int. Odd and even n take different weekday names.
DayRecord sampleRecord(int n)
{
    DayRecord r;
    r.RecordNo = uint16_t(n);
    r.Day = 367 - n;
    r.setWeekdayName(n % 2 ? qs("сб") : qs("пн"));
    r.MonthDay = uint8_t(10 + n);
    r.CellColour = 0x008000u + uint32_t(n);
    r.Weight = 173.0612 + n;
    r.Waist = uint16_t(80 + n);
    r.ChatMessages = 123456 + n;
    r.IBCounter = 7 * n;
    r.PeersCount = n;
    r.HashsCount = 2000000000 + n;
    r.TimeWork = 86400 + n;
    r.HasData = 1;
    return r;
}

}  // namespace

// --- the record and its files -------------------------------------------------------

TEST(DayRecordTest, BytesAreThoseOfTheFileLayout)
{
    // The default-constructed third record checks that an all-default record packs the same way
    // too.
    const QVector<DayRecord> records = {sampleRecord(1), sampleRecord(2), DayRecord{}};
    QByteArray mine;
    for (const DayRecord& r : records)
        mine += r.toBytes();
    // Each record packs to exactly 56 bytes.
    ASSERT_EQ(mine.size(), 3 * 56);
    EXPECT_EQ(mine.toHex().toStdString(), packedByPython(records).toHex().toStdString());

    // Offset 56 is the second record. Reading it back must give the same bytes and the same
    // weekday text.
    const DayRecord back = DayRecord::fromBytes(mine.constData() + 56);
    EXPECT_EQ(back.toBytes(), records[1].toBytes());
    EXPECT_EQ(back.weekdayName(), qs("пн"));
}

TEST(DayRecordTest, RecordZeroHoldsTheSettingsWordsAndCursors)
{
    views::DayStats stats;
    // Record zero of a fresh DayStats is not a day. Its bytes hold 32-bit words, read here at
    // fixed offsets.
    const QByteArray b = stats[0].toBytes();
    auto word = [&](int at) {
        int32_t v;
        std::memcpy(&v, b.constData() + at, 4);
        return v;
    };
    for (int at : {16, 20, 24, 28, 32, 40, 44, 48})
        EXPECT_EQ(word(at), 1) << at;
    // This word is the combined value 14 | 4 << 16, that is 14 + 262144 = 262158.
    EXPECT_EQ(word(36), 14 | 4 << 16);
    // All three cursors start at 1 and are read through their own accessors.
    EXPECT_EQ(stats.minuteCursor(), 1);
    EXPECT_EQ(stats.ctqCursor(), 1);
    EXPECT_EQ(stats.blogEntryCount(), 1);
    // Index 512 is used elsewhere as valid, so 513 is the first index that must throw.
    EXPECT_THROW(stats[513], common::RangeError);
}

// --- loading, saving and exporting ---------------------------------------------------

class DayStatisticsTest : public ViewsTest
{
protected:
    // Builds the statistics on the fixture's clock and loads them for the fixture's day number.
    // Each call is a fresh start of the program.
    std::unique_ptr<DayStatistics> start()
    {
        auto d = std::make_unique<DayStatistics>(clock);
        d->LoadDayStats(dayNumber());
        return d;
    }
};

TEST_F(DayStatisticsTest, FirstStartMakesTheFilesAndTwoRecordsForToday)
{
    // With no files yet, the first load creates daycounts.dat and the day table.
    auto d = start();
    const QByteArray counts = wd.readFile(QStringLiteral("pdata/daycounts.dat"));
    // A new daycounts.dat holds exactly one 56-byte record, filled with the defaults checked
    // below.
    ASSERT_EQ(counts.size(), 56);
    const DayRecord defaults = DayRecord::fromBytes(counts.constData());
    EXPECT_EQ(defaults.Weight, 100.0);
    EXPECT_EQ(defaults.Waist, 200);
    EXPECT_EQ(defaults.ChatMessages, 300);
    EXPECT_EQ(defaults.TimeWork, 700);

    dbf::TDBF& t = d->table();
    const QStringList names = {qs("DAY"),        qs("VES"),        qs("TALIA"),    qs("CHATMESSAG"), qs("IBCOUNTER"),
                               qs("PEERSCOUNT"), qs("HASHSCOUNT"), qs("TIMEWORK"), qs("POSTS")};
    // FieldName and FieldType count fields from 1. 'F' marks a floating-point field and 'L' a
    // logical one.
    ASSERT_EQ(t.FieldCount(), 9);
    for (int f = 1; f <= 9; ++f)
        EXPECT_EQ(t.FieldName(f), names[f - 1]);
    EXPECT_EQ(t.FieldType(2), QLatin1Char('F'));
    EXPECT_EQ(t.FieldType(9), QLatin1Char('L'));

    const auto rows = readDayTable();
    // Both rows carry day 367. Only the second has its last (POSTS) field set.
    ASSERT_EQ(rows.size(), 2);  // the record made with the table, and today's beside it
    EXPECT_EQ(rows[0][0], qs("367"));
    EXPECT_EQ(rows[1][0], qs("367"));
    EXPECT_EQ(rows[0][8], qs("False"));
    EXPECT_EQ(rows[1][8], qs("True"));
    // The defaults of a new "daycounts.dat" are no measurement of today.
    EXPECT_EQ(d->today().Weight, 0.0);
    EXPECT_EQ(d->today().ChatMessages, 0);
    // HasData is set even though every counter is still zero.
    EXPECT_EQ(d->today().HasData, 1);
}

// The first run saves one chat line and 144 seconds of work. The second run starts an hour later
// on the same day.
TEST_F(DayStatisticsTest, LaterStartsTheSameDayUpdateTheLastRecord)
{
    {
        auto d = start();
        d->countChatLine();
        d->addWorkSeconds(144);
        d->saveDay();
    }
    clock.advanceSecs(3600);
    auto d = start();
    EXPECT_EQ(d->today().ChatMessages, 1);
    // On load, today's TimeWork is the stored total, while WorkSeconds() counts only the current
    // run.
    EXPECT_EQ(d->today().TimeWork, 144);  // the day's stored work time, to which this run adds
    d->countChatLine();
    d->addWorkSeconds(144);
    // 144 stored plus 144 from this run gives 288.
    EXPECT_EQ(d->today().TimeWork, 288);
    EXPECT_EQ(d->WorkSeconds(), 144);
    d->saveDay();
    const auto rows = readDayTable();
    // Still two rows: the same day's record is rewritten, not appended. Columns 3 and 7 are
    // CHATMESSAG and TIMEWORK.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][3], qs("2"));
    EXPECT_EQ(rows[1][7], qs("288"));
    const DayRecord counts = DayRecord::fromBytes(wd.readFile(QStringLiteral("pdata/daycounts.dat")).constData());
    EXPECT_EQ(counts.Day, 367);
    // daycounts.dat mirrors today's counters after the save.
    EXPECT_EQ(counts.ChatMessages, 2);
}

TEST_F(DayStatisticsTest, TodaysCountsComeFromDayCountsWhenTheTableLacksToday)
{
    // Each row gives the day first and the chat count last. The weight goes in as text.
    writeDayTable({{dayNumber() - 1, qs("0"), 0, 8}});
    DayRecord counts;
    counts.Day = dayNumber();
    counts.ChatMessages = 5;
    wd.writeFile(QStringLiteral("pdata/daycounts.dat"), counts.toBytes());
    auto d = start();
    // Today has no table row, so its count of 5 comes from daycounts.dat, whose Day is today.
    // Yesterday's 8 lands at index 2.
    EXPECT_EQ(d->today().ChatMessages, 5);
    EXPECT_EQ(d->stats()[2].ChatMessages, 8);
    counts.Day = dayNumber() - 1;  // yesterday's counts are not today's
    wd.writeFile(QStringLiteral("pdata/daycounts.dat"), counts.toBytes());
    // The table is closed before its file is replaced by the next writeDayTable.
    d->closeTable();
    writeDayTable({{dayNumber() - 2, qs("0"), 0, 8}});
    d = start();
    // daycounts.dat now carries yesterday's day number, so today starts from zero.
    EXPECT_EQ(d->today().ChatMessages, 0);
}

TEST_F(DayStatisticsTest, WalkClearsTheDaysOfAGapAndTheChartSkipsThem)
{
    const int n = dayNumber();
    // A day's index is n - Day + 1: today is 1, n-4 is 5 and n-5 is 6.
    writeDayTable({{n - 5, qs("150.5"), 0, 5}, {n - 4, qs("0"), 0, 4}, {n, qs("0"), 0, 9}});
    // n-3, n-2 and n-1 have no record.
    auto d = start();
    const views::DayStats& s = d->stats();
    EXPECT_EQ(s[1].ChatMessages, 9);
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(s[c].ChatMessages, 0) << c;
        EXPECT_EQ(s[c].HasData, 0) << c;
    }
    EXPECT_EQ(s[5].ChatMessages, 4);
    EXPECT_EQ(s[5].Day, n - 4);
    EXPECT_EQ(s[6].ChatMessages, 5);
    EXPECT_DOUBLE_EQ(s[6].Weight, 150.5);
    EXPECT_EQ(s[6].HasData, 1);
    // Index 7 is n-6, one day older than any row, so it stays empty.
    EXPECT_EQ(s[7].HasData, 0);  // older than the oldest record: nothing, not samples

    const auto chart = views::computeDailyChart(s, n, {}, QSize(300, 300), clock.now().date());
    QVector<int> days;
    for (const auto& p : chart.points)
        days << p.day;
    // Chart points run from the oldest day to today. The three gap days, whose values are all
    // zero, give no point.
    EXPECT_EQ(days, (QVector<int>{6, 5, 1}));
}

TEST_F(DayStatisticsTest, WalkPassesOverRepeatedAndLaterDays)
{
    const int n = dayNumber();
    // The table holds a repeated day (n-1 three times) and a day after today (n+3).
    writeDayTable({{n - 2, qs("0"), 0, 2},
                   {n - 1, qs("0"), 0, 10},
                   {n - 1, qs("0"), 0, 11},
                   {n + 3, qs("0"), 0, 50},
                   {n - 1, qs("0"), 0, 12}});
    auto d = start();
    const views::DayStats& s = d->stats();
    // The three n-1 rows leave 12, the value of the last of them. The n+3 row fills no index.
    EXPECT_EQ(s[2].ChatMessages, 12);  // the last record of a day is the day's
    EXPECT_EQ(s[3].ChatMessages, 2);
    // Today's new row is appended at the end of the file, after the n+3 row.
    EXPECT_EQ(readDayTable().last()[0], QString::number(n));  // today's record follows the later day's
}

TEST_F(DayStatisticsTest, UnreadableNumbersAreReportedAndTakenForZero)
{
    const int n = dayNumber();
    writeDayTable({{n - 2, qs("0"), 0, 3}, {n - 1, qs("0"), 0, 7}});
    {  // spoil yesterday's chat count by hand
        dbf::TDBF t(QLatin1Char('.'));
        t.SetTableName(DayStatistics::tablePath());
        t.Open();
        // This is the start of the second record (yesterday's), past its leading flag byte and the
        // widths of DAY, VES and TALIA. That lands on CHATMESSAG.
        const qint64 at = t.HeaderLength() + t.RecordLength() + 1 + 4 + 10 + 4;
        t.Close();
        QFile f(DayStatistics::tablePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        // Ten characters that are not a number overwrite the field.
        f.write("   abcdefg");
    }
    auto d = std::make_unique<DayStatistics>(clock);
    QSignalSpy notices(d.get(), &DayStatistics::notice);
    d->LoadDayStats(n);
    // The bad field raises exactly one notice and does not stop the load.
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(d->stats()[2].ChatMessages, 0);
    // The spoiled day still counts as having data, with 0 chats. The row before it loads as usual.
    EXPECT_EQ(d->stats()[2].HasData, 1);
    EXPECT_EQ(d->stats()[3].ChatMessages, 3);
    // No error is recorded, only the notice.
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DayStatisticsTest, TodaysCountersFollowWhatHappens)
{
    auto d = start();
    QSignalSpy changed(d.get(), &DayStatistics::todayChanged);
    d->countChatLine();  // a received chat line
    d->countFoundHashes(3);  // found hashes
    d->countInfoblock();
    d->setPeersOnline(4);
    // Today keeps 4, the highest count seen. So five calls leave today unchanged once, and four
    // todayChanged signals are counted.
    d->setPeersOnline(2);  // today keeps the most seen at once
    EXPECT_EQ(d->today().ChatMessages, 1);
    EXPECT_EQ(d->today().HashsCount, 3);
    EXPECT_EQ(d->today().IBCounter, 1);
    EXPECT_EQ(d->today().PeersCount, 4);
    EXPECT_EQ(changed.count(), 4);

    // A day's work time passes four digits and still goes into the table.
    d->addWorkSeconds(86000);
    d->saveDay();
    // Column 7 is TIMEWORK, and 86000 is stored in full.
    EXPECT_EQ(readDayTable().last()[7], qs("86000"));
}

TEST_F(DayStatisticsTest, OlderNarrowTablesKeepTheLargestNumberTheyHold)
{
    const int n = dayNumber();
    // The second argument builds the table in its older, narrower layout.
    writeDayTable({{n - 1, qs("0"), 0, 1}}, true);
    auto d = start();
    d->addWorkSeconds(20000);
    EXPECT_NO_THROW(d->saveDay());
    // 20000 does not fit the narrow column, so the table stores 9999. Saving does not throw, and
    // memory keeps the true value.
    EXPECT_EQ(readDayTable().last()[7], qs("9999"));
    EXPECT_EQ(d->today().TimeWork, 20000);
}

TEST_F(DayStatisticsTest, TheDayTurnsAtTheNextDayNumber)
{
    auto d = start();
    d->countChatLine();
    d->setTodayWeight(180);
    QSignalSpy turned(d.get(), &DayStatistics::dayChanged);
    clock.set(QDateTime(QDate(2025, 4, 13), QTime(11, 59)));
    EXPECT_FALSE(d->advanceDay());
    // The day number changes at midday, not at midnight. 11:59 is still day 367, and 12:01 makes
    // it 368.
    clock.set(QDateTime(QDate(2025, 4, 13), QTime(12, 1)));  // DayNumber moves on at midday
    ASSERT_TRUE(d->advanceDay());
    // dayChanged carries the new day number.
    EXPECT_EQ(turned.takeFirst().at(0).toInt(), 368);
    EXPECT_EQ(d->dayNumber(), 368);
    EXPECT_EQ(d->today().ChatMessages, 0);
    EXPECT_EQ(d->today().Weight, 0.0);
    // The finished day moves to index 2 with its counters and weight. Today starts over with
    // zeros.
    EXPECT_EQ(d->stats()[2].ChatMessages, 1);
    EXPECT_EQ(d->stats()[2].Weight, 180.0);
    const auto rows = readDayTable();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1][3], qs("1"));
    // The old day's row is saved with the weight written to three decimals. A new row for 368
    // follows it.
    EXPECT_EQ(rows[1][1], qs("180.000"));
    EXPECT_EQ(rows[2][0], qs("368"));
    // daycounts.dat is moved to the new day as well.
    EXPECT_EQ(DayRecord::fromBytes(wd.readFile(QStringLiteral("pdata/daycounts.dat")).constData()).Day, 368);
}

TEST_F(DayStatisticsTest, TheDiarysWeightAndWaistSurviveRedrawsAndRestarts)
{
    {
        auto d = start();
        d->setTodayWeight(173.06);
        d->setTodayWaist(84);
        // Computing the chart in between must not change today's weight.
        views::computeDailyChart(d->stats(), d->dayNumber(), {}, QSize(400, 300), clock.now().date());
        EXPECT_DOUBLE_EQ(d->today().Weight, 173.06);
        // no shutdown save: the table already holds them
    }
    auto d = start();
    // The second start finds the weight and waist even though saveDay was never called.
    EXPECT_DOUBLE_EQ(d->today().Weight, 173.06);
    EXPECT_EQ(d->today().Waist, 84);
}

TEST_F(DayStatisticsTest, ExportWritesTheDaysNumberedBackFromToday)
{
    // At 10:00 on 2024-04-14 the day number is 3. By the next test's cases, 2024-04-11 is 0 and
    // 2024-04-12 is 1.
    clock.set(QDateTime(QDate(2024, 4, 14), QTime(10, 0)));  // DayNumber 3
    auto d = start();
    d->countChatLine();
    d->stats()[2] = sampleRecord(5);
    d->ExportDays();
    const QByteArray bytes = wd.readFile(QStringLiteral("pdata/logs/daybase.dat"));

    QVector<DayRecord> expected;
    // The export holds indices 1 to the day number, newest first. Index i is renumbered with
    // RecordNo i and Day = 3 - i + 1, so today is Day 3.
    for (int i = 1; i <= 3; ++i) {
        DayRecord r = d->stats()[i];
        r.RecordNo = uint16_t(i);
        r.Day = 3 - i + 1;
        expected << r;
    }
    EXPECT_EQ(expected[0].ChatMessages, 1);
    // The exported file must match the same records packed by Python, byte for byte.
    EXPECT_EQ(bytes.toHex().toStdString(), packedByPython(expected).toHex().toStdString());
}

TEST_F(DayStatisticsTest, ExportSizeFollowsTheDayNumber)
{
    struct Case
    {
        QDateTime at;
        // Expected file size in bytes, 56 per exported day.
        qint64 size;  // -1: no file
    };
    // Day number 0 writes no file, and day number 1 writes one record. The 2026 date is more than
    // 512 days on, so the export stops at 512 records.
    const Case cases[] = {{QDateTime(QDate(2024, 4, 11), QTime(10, 0)), -1},
                          {QDateTime(QDate(2024, 4, 12), QTime(10, 0)), 56},
                          {QDateTime(QDate(2026, 1, 1), QTime(10, 0)), 512 * 56}};
    for (const Case& c : cases) {
        QFile::remove(DayStatistics::exportPath());
        clock.set(c.at);
        auto d = start();
        d->ExportDays();
        const QFileInfo fi(DayStatistics::exportPath());
        EXPECT_EQ(fi.exists() ? fi.size() : -1, c.size) << c.at.toString().toStdString();
        // Closing and deleting the table makes each case a fresh first start.
        d->closeTable();
        QFile::remove(DayStatistics::tablePath());
    }
}

TEST_F(DayStatisticsTest, RingsKeepTheirOwnCursors)
{
    auto d = start();
    d->countChatLine();
    d->countChatLine();
    d->countFoundHashes(5);
    // A minute sample stores the chat and hash counts at the minute cursor's slot 1 and moves that
    // cursor to 2.
    d->minuteSample();
    EXPECT_EQ(d->HashesLastMinute(), 5u);
    EXPECT_EQ(d->rings().chatAt(1), 2);
    EXPECT_EQ(d->rings().hashesAt(1), 5);
    EXPECT_EQ(d->stats().minuteCursor(), 2);

    // The quantum sample writes into the chat ring at its own cursor, still 1. It is clamped to
    // 65535 and leaves the hashes ring alone.
    d->writeCtqSample(70000);  // a message number beyond 16 bits
    EXPECT_EQ(d->stats().ctqCursor(), 2);
    EXPECT_EQ(d->rings().chatAt(1), 65535);  // the quantum's own cursor wrote over slot 1
    EXPECT_EQ(d->rings().hashesAt(1), 5);

    d->minuteSample();  // nothing found since: the minute's count starts again
    EXPECT_EQ(d->HashesLastMinute(), 0u);
    // The hash count was cleared by the previous sample, so slot 2 gets 0.
    EXPECT_EQ(d->rings().hashesAt(2), 0);

    views::SampleRings rings;
    int32_t cursor = 512;
    // Writing at slot 512 wraps the cursor back to 1, not to 0 or 513.
    rings.write(cursor, 1, 1);
    EXPECT_EQ(cursor, 1);
}

TEST_F(DayStatisticsTest, FailedFilesAreRaisedAndNothingIsSavedLater)
{
    // Removes pdata/logs and, with it, any parent directories that are left empty.
    QDir(wd.path()).rmpath(QStringLiteral("pdata/logs"));
    DayStatistics d(clock);
    EXPECT_THROW(d.LoadDayStats(dayNumber()), common::Error);
    // The failed load leaves the object not loaded.
    EXPECT_FALSE(d.loaded());
    EXPECT_NO_THROW(d.saveDay());
    // A later saveDay does nothing and does not recreate pdata.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pdata")));
}

// --- the daily chart -----------------------------------------------------------------

class ChartTest : public ::testing::Test
{
protected:
    views::DayStats stats;
    const QDate today{2025, 4, 13};
    static constexpr int kDay = 367;

    // Every chart is computed for day 367 and 13 April 2025, by default 1000 by 480 pixels.
    views::ChartData chart(views::ChartSettings s, QSize size = QSize(1000, 480))
    {
        return views::computeDailyChart(stats, kDay, s, size, today);
    }
};

TEST_F(ChartTest, CumulativeGoesBackFromTodaysValue)
{
    stats[1].ChatMessages = 10;
    for (int c = 2; c <= 512; ++c)
        stats[c].ChatMessages = 1;
    views::ChartSettings s;
    s.cumulative = true;
    const auto d = chart(s);
    // Each older value subtracts its own day's count from the next newer value. For example,
    // values[2] = 10 - 1 = 9, and so on down to values[11] = 0.
    for (int c = 1; c <= 11; ++c)
        EXPECT_EQ(d.values[c], 11 - c) << c;
    // From index 12 the difference would be negative, and it is clamped to 0.
    EXPECT_EQ(d.values[12], 0);  // never below zero
    EXPECT_EQ(d.values[300], 0);
    // Without cumulative, a day's value is its own count.
    EXPECT_EQ(chart({}).values[2], 1);
}

TEST_F(ChartTest, WeightInTenthsOfTheChosenUnit)
{
    stats[1].Weight = 200;
    views::ChartSettings s;
    s.series = ChartSeries::Weight;
    const auto kg = chart(s);
    // Values are tenths of the display unit. The stored 200 becomes 907, that is 90.70 kg. The
    // range runs from 70.00 to 110.00 with 11 grid lines.
    EXPECT_EQ(kg.values[1], 907);
    EXPECT_EQ(kg.min, 700);
    EXPECT_EQ(kg.max, 1100);
    EXPECT_EQ(kg.lineCount, 11);
    EXPECT_EQ(kg.lines.front().label, qs("70.00"));
    EXPECT_EQ(kg.dataColumn[0].second, qs("90.70"));
    s.unit = views::WeightUnit::Pounds;
    const auto lb = chart(s);
    // In pounds the stored value shows unchanged: 2000 tenths, 200.00.
    EXPECT_EQ(lb.values[1], 2000);
    EXPECT_EQ(lb.min, 1200);
    EXPECT_EQ(lb.max, 2400);
    EXPECT_EQ(lb.lineCount, 240);
    EXPECT_EQ(lb.dataColumn[0].second, qs("200.00"));
}

TEST_F(ChartTest, WeightOutsideTheRangeWidensItInWholeSteps)
{
    stats[1].Weight = 120;  // 54.4 kg
    stats[2].Weight = 260;  // 117.9 kg
    views::ChartSettings s;
    s.series = ChartSeries::Weight;
    const auto d = chart(s);
    // 54.4 kg is below 70 and 117.9 above 110. The range widens to 500 and 1200 tenths, the next
    // whole steps that hold both values.
    EXPECT_EQ(d.min, 500);
    EXPECT_EQ(d.max, 1200);
    for (const auto& p : d.points) {
        // The widened range keeps every point between the top margin kLeft and the baseline H0.
        EXPECT_GE(p.y, views::ChartData::kLeft);
        EXPECT_LE(p.y, d.H0);
    }
}

TEST_F(ChartTest, CompactHoldsTwiceTheDays)
{
    EXPECT_EQ(chart({}).columns, 100);
    views::ChartSettings s;
    s.compact = true;
    const auto d = chart(s);
    EXPECT_EQ(d.columns, 200);
    // Compact mode doubles the columns from 100 to 200 and puts days 5 pixels apart.
    EXPECT_EQ(d.xOfDay(1) - d.xOfDay(2), 5);
    EXPECT_EQ(d.dataColumn.size(), 200);
    // Labels are day-month, so index 1, yesterday, is 12-04.
    EXPECT_EQ(d.dataColumn[1].first, qs("12-04"));
}

TEST_F(ChartTest, PointsSpanThePlotAndSkipZeros)
{
    stats[1].HashsCount = 40;
    stats[3].HashsCount = 20;
    views::ChartSettings s;
    s.series = ChartSeries::Hashes;
    const auto d = chart(s);
    // Day 2 is zero and gets no point.
    ASSERT_EQ(d.points.size(), 2);
    EXPECT_EQ(d.points[0].day, 3);  // oldest first
    // Today's point sits at the right edge, less the inset.
    EXPECT_EQ(d.points[1].x, 1000 - views::ChartData::kRightInset);
    EXPECT_EQ(d.points[1].y, views::ChartData::kLeft);  // the largest value at the top
    // 20 is half of the largest value 40, so its point is halfway, (H0 - 10) / 2 above the
    // baseline.
    EXPECT_EQ(d.points[0].y, d.H0 - (d.H0 - 10) / 2);
    // The number of grid lines equals the largest value here. They run from the baseline up to
    // kLeft.
    EXPECT_EQ(d.lineCount, 40);
    EXPECT_EQ(d.lines.front().y, d.H0);
    EXPECT_EQ(d.lines.back().y, views::ChartData::kLeft);
    // Tall ranges are drawn thinned, labels further apart than lines.
    stats[1].HashsCount = 86400;
    const auto tall = chart(s);
    EXPECT_EQ(tall.lineCount, 86400);
    EXPECT_LT(tall.lines.size(), 200);
    for (qsizetype i = 1; i < tall.lines.size(); ++i)
        EXPECT_GE(tall.lines[i - 1].y - tall.lines[i].y, 3);
}

TEST_F(ChartTest, WaistIsPlacedByItsDayOnTheCentimetreScale)
{
    stats[1].Day = kDay;
    stats[1].Waist = 84;
    // Index 4 holds day kDay - 1, so its waist is placed at position 2, and index 4 itself shows
    // 0.
    stats[4].Day = kDay - 1;  // out of place: its day decides
    stats[4].Waist = 86;
    views::ChartSettings s;
    s.series = ChartSeries::Waist;
    const auto d = chart(s);
    EXPECT_EQ(d.values[1], 84);
    EXPECT_EQ(d.values[2], 86);
    EXPECT_EQ(d.values[4], 0);
    // The waist scale runs from 50 to 200.
    EXPECT_EQ(d.min, 50);
    EXPECT_EQ(d.max, 200);
}

// --- the time scale ------------------------------------------------------------------

class TimeScaleTest : public ::testing::Test
{
protected:
    views::DayStats stats;
    // Sunday 13 April 2025, 10:00: DayNumber 367.
    const QDateTime now{QDate(2025, 4, 13), QTime(10, 0)};

    views::TimeScaleLayout layout(views::TimeScaleSettings s, int dayNumber = 367)
    {
        // The layout is computed for 10:00 on 13 April 2025. It gets the stats by pointer, and it
        // also writes into them, as the first test checks.
        return views::computeTimeScale(s, 1200, 200, now, dayNumber, &stats);
    }
    static const views::ScaleCell& cell(const views::TimeScaleLayout& l, int k)
    {
        for (const auto& c : l.cells)
            if (c.index == k)
                return c;
        // Throws when no cell has index k, so a missing cell fails the test instead of reading
        // something else.
        throw std::out_of_range("no cell");
    }
    static QStringList textsIn(const views::TimeScaleLayout& l, const QRect& r)
    {
        QStringList out;
        for (const auto& t : l.texts)
            if (r.contains(t.rect.center()))
                out << t.text;
        return out;
    }
};

TEST_F(TimeScaleTest, DaysStartTopRightAndTodayIsCell102)
{
    stats[2].HasData = 1;
    stats[3].Weight = 170;
    const auto l = layout({});
    // The layout is 4340 pixels wide and holds 840 cells.
    EXPECT_EQ(l.size.width(), 4340);
    EXPECT_EQ(l.cells.size(), 840);
    const auto& first = cell(l, 1);
    // A QRect's right() is left + width - 1, so cell 1 ends 10 pixels inside the layout's right
    // edge.
    EXPECT_EQ(first.rect.right(), 4340 - 10 - 1);  // top right
    EXPECT_EQ(first.rect.top(), cell(l, 8).rect.top());
    // Cell 2 lies under cell 1, and cell 8 starts a new column at the same top. Cells fill
    // downward seven to a column, and columns go leftward.
    EXPECT_EQ(cell(l, 2).rect.left(), first.rect.left());

    const auto& today = cell(l, views::scale::kTodayCell);
    EXPECT_EQ(today.fill, views::rgb(0, 128, 0));
    EXPECT_EQ(textsIn(l, today.rect), (QStringList{qs("вс"), qs("13")}));
    EXPECT_EQ(stats[1].weekdayName(), qs("вс"));
    // Laying out today writes its weekday, date and cell colour back into stats[1].
    EXPECT_EQ(stats[1].MonthDay, 13);
    EXPECT_EQ(stats[1].CellColour, 0x008000u);

    // Saturday 12 April is lifted by 40 over its month's grey; Friday 11 April is not.
    const auto& saturday = cell(l, 103);
    const auto& friday = cell(l, 104);
    EXPECT_EQ(friday.fill, views::scale::kGreyA);
    // Saturday has data and is lifted 40 above kGreyA, giving 140 grey. Friday has only a weight,
    // and its colour is not lifted.
    EXPECT_EQ(saturday.fill, views::rgb(140, 140, 140));
    EXPECT_EQ(stats[2].weekdayName(), qs("сб"));
    EXPECT_EQ(stats[2].CellColour, views::colorRef(saturday.fill));
    // Cell 116 is fourteen days before today.
    EXPECT_EQ(cell(l, 102 + 14).fill, views::rgb(200, 200, 200));  // Sunday 30 March: March's grey lifted
    // Days with something to show are outlined in black; the rest in dark grey.
    EXPECT_EQ(saturday.outline, 0u);
    // Both days have something to show (data and a weight) and are outlined in black. Cell 105 has
    // nothing and gets kOutline.
    EXPECT_EQ(friday.outline, 0u);
    EXPECT_EQ(cell(l, 105).outline, views::scale::kOutline);
    EXPECT_EQ(l.caption, qs("Система работает: 0 сутки"));
    EXPECT_EQ(views::cellAt(l, today.rect.center()), 102);
    // A point outside every cell maps to 0.
    EXPECT_EQ(views::cellAt(l, QPoint(2, 2)), 0);
}

TEST_F(TimeScaleTest, NumberingShowsTheSystemsDayCount)
{
    views::TimeScaleSettings s;
    s.numbering = true;
    const auto l = layout(s);
    struct Case
    {
        int k;
        QString text;
    };
    // The number falls by one per cell: 164 at cell 102, 66 at 200 and -99 at 365. Cell 366 would
    // be -100, so it shows the date of that day, 264 days before today.
    const Case cases[] = {{102, qs("164")},
                          {200, qs("66")},
                          {365, qs("-99")},
                          {366, QString::number(now.date().addDays(102 - 366).day())}};  // past -100: the date
    for (const Case& c : cases) {
        const QStringList texts = textsIn(l, cell(l, c.k).rect);
        EXPECT_TRUE(texts.contains(c.text)) << c.k << " " << texts.join(qs(",")).toStdString();
    }
}

TEST_F(TimeScaleTest, TheDayOfDayNumberIsRedAndDaysWithDataBold)
{
    stats[5].HasData = 1;
    // With day number 20, cell 102 + 19 = 121 is the day whose number is zero. Its texts are red
    // and either bold or at point size 5.
    const auto l = layout({}, 20);
    for (const auto& t : l.texts) {
        const int k = views::cellAt(l, t.rect.center());
        if (k == 121) {
            EXPECT_EQ(t.colour, views::scale::kDayZeroText);
            EXPECT_TRUE(t.bold || t.pointSize == 5);
        }
        if (k == 106 && t.pointSize == 10) {
            // stats[5] has data, so its cell, 102 + 4 = 106, has a bold 10-point text. Cell 107
            // has no data and its text is not bold.
            EXPECT_TRUE(t.bold);
        }
        if (k == 107 && t.pointSize == 10) {
            EXPECT_FALSE(t.bold);
        }
    }
    views::TimeScaleSettings s;
    s.selectedCell = 110;
    // A selected cell gets the selection fill.
    EXPECT_EQ(cell(layout(s), 110).fill, views::scale::kSelected);
}

TEST_F(TimeScaleTest, ModesOfTheDayBlackenWhatIsToCome)
{
    views::TimeScaleSettings s;
    s.mode = views::ScaleMode::Minutes;
    const auto minutes = layout(s);
    EXPECT_EQ(minutes.size.width(), 1184);
    EXPECT_EQ(minutes.cells.size(), 1440);
    const auto black = std::count_if(minutes.cells.begin(), minutes.cells.end(),
                                     [](const views::ScaleCell& c) { return c.fill == views::scale::kFuture; });
    // Minute mode has one cell per minute. 10:00 is minute 600, the current minute is cell 601,
    // and the 839 cells after it are black.
    EXPECT_EQ(black, 1440 - 601);  // 10:00 is minute 600
    EXPECT_EQ(cell(minutes, 601).fill, views::scale::kToday);

    s.mode = views::ScaleMode::Ctq;
    const auto ctq = layout(s);
    EXPECT_EQ(ctq.cells.size(), 600);
    // 600 cells over a day make each cell 144 seconds. 10:00 is 36000 / 144 = 250 whole slots, so
    // cell 251 is the current one.
    EXPECT_EQ(cell(ctq, 251).fill, views::scale::kToday);  // 10:00 is slot 250
    EXPECT_EQ(cell(ctq, 252).fill, views::scale::kFuture);
}

TEST_F(TimeScaleTest, ModesOfTheYearsLabelTheirColumns)
{
    struct Case
    {
        views::ScaleMode mode;
        int width;
        qsizetype cells;
    };
    // The width and number of cells for each of the longer modes.
    const Case shapes[] = {{views::ScaleMode::Hours, 7000, 2880},
                           {views::ScaleMode::Weeks, 1620, 500},
                           {views::ScaleMode::Months, 5020, 1200},
                           {views::ScaleMode::Years, 12820, 2000},
                           {views::ScaleMode::FiveYears, 4020, 1000}};
    for (const Case& c : shapes) {
        views::TimeScaleSettings s;
        s.mode = c.mode;
        const auto l = layout(s);
        EXPECT_EQ(l.size.width(), c.width);
        EXPECT_EQ(l.cells.size(), c.cells);
    }
    views::TimeScaleSettings s;
    s.mode = views::ScaleMode::Months;
    const auto months = layout(s);
    EXPECT_EQ(months.texts.front().text, qs("2030"));
    // Cell 1 holds January. April 2025 is cell 5 * 12 + 4 = 64.
    EXPECT_EQ(cell(months, 5 * 12 + 4).fill, views::scale::kToday);  // April 2025
    EXPECT_TRUE(textsIn(months, cell(months, 1).rect).contains(qs("Январь")));

    s.mode = views::ScaleMode::Years;
    const auto years = layout(s);
    // Year cells count down from 2199 in cell 1, so year y is cell 2199 - y + 1.
    EXPECT_EQ(textsIn(years, cell(years, 1).rect), QStringList{qs("2199")});
    s.newEra = true;
    const auto era = layout(s);
    // With newEra the label drops the thousands, 199 for 2199. The cells are the same, and 2025 is
    // still cell 175.
    EXPECT_EQ(textsIn(era, cell(era, 1).rect), QStringList{qs("199")});
    EXPECT_EQ(cell(era, 2199 - 2025 + 1).fill, views::scale::kToday);
}
