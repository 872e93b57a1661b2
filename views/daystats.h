// Day statistics: the 56-byte day record, the 513 records behind the charts, the
// two sample rings, and the keeper of today's counters, the day table and its files.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/clock.h"
#include "dbf/tdbf.h"

namespace views {

// One day as it lies in memory and in "daycounts.dat" and "daybase.dat":
// little-endian, 56 bytes, padding zero.
struct DayRecord
{
    static constexpr int kSize = 56;

    uint16_t RecordNo = 0;  // set when exported
    uint16_t pad0 = 0;
    int32_t Day = 0;  // the day's DayNumber
    uint8_t WeekdayName[3] = {};  // length byte and up to 2 Windows-1251 characters
    uint8_t MonthDay = 0;
    uint32_t CellColour = 0;  // 0x00BBGGRR, as the time scale filled the day's cell
    double Weight = 0;  // pounds
    uint16_t Waist = 0;  // centimetres
    uint16_t pad1 = 0;
    int32_t ChatMessages = 0;
    int32_t IBCounter = 0;
    int32_t PeersCount = 0;
    int32_t HashsCount = 0;
    int32_t TimeWork = 0;  // seconds
    uint8_t HasData = 0;  // 1 when the day was read from the day table
    uint8_t pad2[7] = {};

    void toBytes(char* out56) const;
    QByteArray toBytes() const;
    static DayRecord fromBytes(const char* in56);

    QString weekdayName() const;
    void setWeekdayName(const QString& name);
    // Counters, weight, waist and HasData to zero; the day and the scale's fields stay.
    void clearValues();
    // Weight above zero, a waist, or a record of the table: the day has something to show.
    bool showsData() const { return Weight > 0 || Waist != 0 || HasData != 0; }
};

static_assert(sizeof(DayRecord) == DayRecord::kSize);
static_assert(offsetof(DayRecord, Day) == 4 && offsetof(DayRecord, WeekdayName) == 8);
static_assert(offsetof(DayRecord, MonthDay) == 11 && offsetof(DayRecord, CellColour) == 12);
static_assert(offsetof(DayRecord, Weight) == 16 && offsetof(DayRecord, Waist) == 24);
static_assert(offsetof(DayRecord, ChatMessages) == 28 && offsetof(DayRecord, TimeWork) == 44);
static_assert(offsetof(DayRecord, HasData) == 48);

// Records 0..512: index 1 is today, index i the day i - 1 days before. Record 0 is
// no day: its words hold the chart settings, the two ring cursors and the count of
// private blog entries.
class DayStats
{
public:
    static constexpr int kLast = 512;

    DayStats();

    // 0..512; any other index raises common::RangeError.
    DayRecord& operator[](int i);
    const DayRecord& operator[](int i) const;

    // Record 0 as at start: the 32-bit words at 16, 20, 24, 28, 32, 40, 44 and 48
    // are 1, the 16-bit words at 36 and 38 are 14 and 4.
    void resetSettings();
    // Records 1..512 to zero.
    void clearDays();

    int32_t& minuteCursor() { return m_records[0].ChatMessages; }  // offset 28
    int32_t& ctqCursor() { return m_records[0].IBCounter; }  // offset 32
    int32_t blogEntryCount() const { return m_records[0].HashsCount; }  // offset 40

private:
    std::array<DayRecord, kLast + 1> m_records{};
};

// Two rings of 512 unsigned 16-bit samples: chat lines and found hashes. Each writer
// keeps its own cursor 1..512; after 512 comes 1.
class SampleRings
{
public:
    static constexpr int kSize = 512;

    // Stores one sample pair at `cursor` and advances it; a cursor outside 1..512
    // starts again at 1. Values above 65535 are kept as 65535.
    void write(int32_t& cursor, uint32_t chatValue, uint32_t hashValue);
    uint16_t chatAt(int position) const;  // 1..512
    uint16_t hashesAt(int position) const;

private:
    std::array<uint16_t, kSize> m_chat{};
    std::array<uint16_t, kSize> m_hashes{};
};

// Today's counters, the day records and their files.
//
// The counters of today are advanced by the other modules as things happen:
//   countChatLine()        a chat line received and stored
//   countInfoblock()       an infoblock received or saved
//   countFoundHashes(n)    hashes found by the miner
//   setPeersOnline(n)      peers online now (today keeps the largest number seen)
//   addWorkSeconds(s)      work time of this run (the 144-second quantum tick)
// The ring writers are minuteSample() (minute timer, cursor in record 0 at 28) and
// writeCtqSample() (quantum tick, cursor at 32).
class DayStatistics : public QObject
{
    Q_OBJECT
public:
    explicit DayStatistics(const common::Clock& clock = common::systemClock(), QObject* parent = nullptr);
    ~DayStatistics() override;

    // "pdata\daycounts.dat", "pdata\daysvar.dbf", "pdata/" + "\logs\daybase.dat" as relative paths.
    static QString dayCountsPath();
    static QString tablePath();
    static QString exportPath();

    // Defines the nine fields of the day table on a closed table.
    static void defineFields(dbf::TDBF& table);
    // The defaults of a new "daycounts.dat".
    static DayRecord defaultDayCounts();

    // Start-up: reads or creates "daycounts.dat", opens or creates the day table,
    // writes today's record into it and fills the records from the table, walking
    // back from its last record. Raises common::Error / dbf::ED on a failed file.
    void LoadDayStats(int32_t dayNumber);
    bool loaded() const { return m_loaded; }
    // Today's record into the table: a new record unless the last one is today's
    // (and is not the table's first).
    void SaveToday();
    // Today into the day table and "daycounts.dat" (shutdown, and when the day turns).
    void saveDay();
    // "daybase.dat": records 1..min(DayNumber, 512) with RecordNo and Day filled;
    // nothing when the days were not loaded.
    void ExportDays() const;
    void closeTable();

    // The minute timer: when the DayNumber of the clock has moved on, today is saved
    // and a new day starts at zero. True when the day turned.
    bool advanceDay();

    int32_t dayNumber() const { return m_dayNumber; }
    const common::Clock& clock() const { return m_clock; }
    DayStats& stats() { return m_stats; }
    const DayStats& stats() const { return m_stats; }
    const DayRecord& today() const { return m_stats[1]; }
    // The record last read from or written to "daycounts.dat".
    const DayRecord& TodayRecord() const { return m_todayRecord; }
    dbf::TDBF& table() { return m_table; }

    // Counters of today.
    void countChatLine();
    void countInfoblock();
    void countFoundHashes(int n);
    void setPeersOnline(int n);
    void addWorkSeconds(int seconds);
    int32_t WorkSeconds() const { return m_workSeconds; }
    // The diary's weight (pounds) and waist (cm): into today's record and today's table record.
    void setTodayWeight(double pounds);
    void setTodayWaist(int centimetres);
    void markTodayHasData();

    // Rings.
    const SampleRings& rings() const { return m_rings; }
    // Minute tick: takes the hashes found since the last tick as HashesLastMinute and
    // stores it with this run's chat line count through the minute cursor.
    void minuteSample();
    uint32_t HashesLastMinute() const { return m_hashesLastMinute; }
    // Quantum tick: the last message number and HashesLastMinute through the CTQ cursor.
    void writeCtqSample(uint32_t lastMessageNumber);

signals:
    // A counter, the weight or the waist of today changed.
    void todayChanged();
    // The day turned while running; the new DayNumber.
    void dayChanged(int dayNumber);
    // Something read from the day files could not be used; the rest was kept.
    void notice(const QString& text);

private:
    DayRecord readDayCounts(bool& created);
    void writeDayCounts(const DayRecord& r);
    void openOrCreateTable();
    bool lastRecordIsToday();
    void walkTable();
    bool readRecordInto(DayRecord& r);
    void setNumber(int field, double value, int decimals = 0);
    void goToToday();
    void changed();

    const common::Clock& m_clock;
    DayStats m_stats;
    DayRecord m_todayRecord;
    SampleRings m_rings;
    dbf::TDBF m_table{QLatin1Char('.')};
    int32_t m_dayNumber = 0;
    int32_t m_workSeconds = 0;
    uint32_t m_chatLinesThisRun = 0;
    uint32_t m_hashesThisMinute = 0;
    uint32_t m_hashesLastMinute = 0;
    bool m_loaded = false;
};

}  // namespace views
