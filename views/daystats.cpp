// Day statistics: records, rings, today's counters and the day files.
#include "views/daystats.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/dates.h"
#include "common/errors.h"
#include "common/paths.h"
#include "common/texts.h"
#include "views/datafiles.h"

namespace views {
namespace {

// Fields of the day table, in order.
enum DayField : int {
    // Numbering starts at 1 and follows the order of defineFields; the loops over fVes..fTimeWork
    // and fChatMessages..fTimeWork rely on these fields being consecutive.
    fDay = 1,
    fVes,
    fTalia,
    fChatMessages,
    fIBCounter,
    fPeersCount,
    fHashsCount,
    fTimeWork,
    fPosts,
};

// Values go in little-endian at a byte offset whatever the host's order, so the record layout of
// the day files does not depend on the machine.
template<typename T>
void put(char* out, int offset, T value)
{
    qToLittleEndian(value, out + offset);
}

template<typename T>
T get(const char* in, int offset)
{
    return qFromLittleEndian<T>(in + offset);
}

// Counters are added in 64 bits and clamped here, so a counter stops at the int32 maximum instead
// of wrapping, and a negative sum gives 0.
int32_t clampToInt32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- DayRecord -------------------------------------------------------------------

void DayRecord::toBytes(char* out) const
{
    // Zeroing first writes the padding bytes (2–3, 26–27 and from 49) as zeros rather than the pad
    // fields that fromBytes keeps, so a read and rewrite clears them.
    std::memset(out, 0, kSize);
    put<uint16_t>(out, 0, RecordNo);
    put<int32_t>(out, 4, Day);
    std::memcpy(out + 8, WeekdayName, 3);
    out[11] = static_cast<char>(MonthDay);
    put<uint32_t>(out, 12, CellColour);
    put<double>(out, 16, Weight);
    put<uint16_t>(out, 24, Waist);
    put<int32_t>(out, 28, ChatMessages);
    put<int32_t>(out, 32, IBCounter);
    put<int32_t>(out, 36, PeersCount);
    put<int32_t>(out, 40, HashsCount);
    put<int32_t>(out, 44, TimeWork);
    out[48] = static_cast<char>(HasData);
}

QByteArray DayRecord::toBytes() const
{
    QByteArray b(kSize, '\0');
    toBytes(b.data());
    return b;
}

DayRecord DayRecord::fromBytes(const char* in)
{
    DayRecord r;
    r.RecordNo = get<uint16_t>(in, 0);
    r.pad0 = get<uint16_t>(in, 2);
    r.Day = get<int32_t>(in, 4);
    std::memcpy(r.WeekdayName, in + 8, 3);
    r.MonthDay = static_cast<uint8_t>(in[11]);
    r.CellColour = get<uint32_t>(in, 12);
    r.Weight = get<double>(in, 16);
    r.Waist = get<uint16_t>(in, 24);
    r.pad1 = get<uint16_t>(in, 26);
    r.ChatMessages = get<int32_t>(in, 28);
    r.IBCounter = get<int32_t>(in, 32);
    r.PeersCount = get<int32_t>(in, 36);
    r.HashsCount = get<int32_t>(in, 40);
    r.TimeWork = get<int32_t>(in, 44);
    r.HasData = static_cast<uint8_t>(in[48]);
    std::memcpy(r.pad2, in + 49, 7);
    return r;
}

QString DayRecord::weekdayName() const { return common::readBounded(reinterpret_cast<const char*>(WeekdayName), 2); }

void DayRecord::setWeekdayName(const QString& name)
{
    common::writeBounded(reinterpret_cast<char*>(WeekdayName), 2, name);
}

void DayRecord::clearValues()
{
    Weight = 0;
    Waist = 0;
    ChatMessages = IBCounter = PeersCount = HashsCount = TimeWork = 0;
    HasData = 0;
}

// --- DayStats --------------------------------------------------------------------

DayStats::DayStats() { resetSettings(); }

// Index 0 is the settings record that resetSettings fills; days are 1..kLast, with 1 being today.
// Any other index throws.
DayRecord& DayStats::operator[](int i)
{
    if (i < 0 || i > kLast)
        throw common::RangeError();
    return m_records[static_cast<size_t>(i)];
}

const DayRecord& DayStats::operator[](int i) const
{
    if (i < 0 || i > kLast)
        throw common::RangeError();
    return m_records[static_cast<size_t>(i)];
}

// The settings are built as a raw byte image and then decoded, so their values are placed by byte
// offset, not by field: offsets 16 and 20 both land inside Weight's eight bytes, and 36 and 38
// inside PeersCount's four.
void DayStats::resetSettings()
{
    char image[DayRecord::kSize] = {};
    for (int offset : {16, 20, 24, 28, 32, 40, 44, 48})
        put<int32_t>(image, offset, 1);
    put<uint16_t>(image, 36, 14);
    put<uint16_t>(image, 38, 4);
    m_records[0] = DayRecord::fromBytes(image);
}

void DayStats::clearDays() { std::fill(m_records.begin() + 1, m_records.end(), DayRecord{}); }

// --- SampleRings -----------------------------------------------------------------

void SampleRings::write(int32_t& cursor, uint32_t chatValue, uint32_t hashValue)
{
    // A cursor outside 1..kSize restarts at 1 instead of throwing. After the last slot it wraps
    // back to 1, so the oldest sample is overwritten next.
    if (cursor < 1 || cursor > kSize)
        cursor = 1;
    const auto i = static_cast<size_t>(cursor - 1);
    m_chat[i] = static_cast<uint16_t>(std::min<uint32_t>(chatValue, 65535));
    m_hashes[i] = static_cast<uint16_t>(std::min<uint32_t>(hashValue, 65535));
    cursor = cursor == kSize ? 1 : cursor + 1;
}

uint16_t SampleRings::chatAt(int position) const
{
    if (position < 1 || position > kSize)
        throw common::RangeError();
    return m_chat[static_cast<size_t>(position - 1)];
}

uint16_t SampleRings::hashesAt(int position) const
{
    if (position < 1 || position > kSize)
        throw common::RangeError();
    return m_hashes[static_cast<size_t>(position - 1)];
}

// --- DayStatistics ---------------------------------------------------------------

DayStatistics::DayStatistics(const common::Clock& clock, QObject* parent) : QObject(parent), m_clock(clock)
{
    m_table.SetClock(clock);
}

DayStatistics::~DayStatistics() = default;

QString DayStatistics::dayCountsPath() { return common::dataPath(QStringLiteral("pdata\\daycounts.dat")); }
QString DayStatistics::tablePath() { return common::dataPath(QStringLiteral("pdata\\daysvar.dbf")); }
QString DayStatistics::exportPath()
{
    return common::dataPath(common::folders::PData + QStringLiteral("\\logs\\daybase.dat"));
}

void DayStatistics::defineFields(dbf::TDBF& t)
{
    // The five counters are ten digits wide: a day's work time in seconds, or a busy
    // day's chat, outgrows four digits, and a number that does not fit is refused.
    t.AddFieldDefs(QStringLiteral("Day"), dbf::ftNumeric, 4, 0);
    t.AddFieldDefs(QStringLiteral("Ves"), dbf::ftFloat, 10, 3);
    t.AddFieldDefs(QStringLiteral("Talia"), dbf::ftNumeric, 4, 0);
    t.AddFieldDefs(QStringLiteral("ChatMessages"), dbf::ftNumeric, 10, 0);
    t.AddFieldDefs(QStringLiteral("IBCounter"), dbf::ftNumeric, 10, 0);
    t.AddFieldDefs(QStringLiteral("PeersCount"), dbf::ftNumeric, 10, 0);
    t.AddFieldDefs(QStringLiteral("HashsCount"), dbf::ftNumeric, 10, 0);
    t.AddFieldDefs(QStringLiteral("TimeWork"), dbf::ftNumeric, 10, 0);
    t.AddFieldDefs(QStringLiteral("Posts"), dbf::ftLogical, 1, 0);
}

// These values are written only when the counts file is missing. LoadDayStats never takes them for
// today, since it skips a file it has just created.
DayRecord DayStatistics::defaultDayCounts()
{
    DayRecord r;
    r.Weight = 100.0;
    r.Waist = 200;
    r.ChatMessages = 300;
    r.IBCounter = 400;
    r.PeersCount = 500;
    r.HashsCount = 600;
    r.TimeWork = 700;
    return r;
}

// Sets `created` when there was no file, then writes and returns the defaults. A file that cannot
// be opened throws. A file of the wrong size is reported through notice and yields an empty
// record; it stays on disk until saveDay rewrites it.
DayRecord DayStatistics::readDayCounts(bool& created)
{
    const QString path = dayCountsPath();
    QFile f(path);
    created = !f.exists();
    if (created) {
        const DayRecord r = defaultDayCounts();
        writeDayCounts(r);
        return r;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("Ошибка чтения файла ") + path + QStringLiteral(": ") + f.errorString());
    const QByteArray bytes = f.readAll();
    if (bytes.size() != DayRecord::kSize) {
        // Only a copy of today's counters: it is written anew when today is saved.
        emit notice(QStringLiteral("Файл %1 повреждён (%2 байт вместо 56): счётчики дня начаты с нуля")
                        .arg(path)
                        .arg(bytes.size()));
        return DayRecord{};
    }
    return DayRecord::fromBytes(bytes.constData());
}

void DayStatistics::writeDayCounts(const DayRecord& r)
{
    writeWholeFile(dayCountsPath(), r.toBytes());
    m_todayRecord = r;
}

// The first record is appended only to a new table, with m_dayNumber, zeros and Posts "NO". So
// m_dayNumber must be set before this call, and SaveToday never reuses this record 1 as today's.
void DayStatistics::openOrCreateTable()
{
    if (!views::openOrCreateTable(m_table, tablePath(), &defineFields))
        return;
    m_table.Append();
    m_table.SetFieldData(fDay, QString::number(m_dayNumber));
    for (int f = fVes; f <= fTimeWork; ++f)
        m_table.SetFieldData(f, QStringLiteral("0"));
    m_table.SetFieldData(fPosts, QStringLiteral("NO"));
    m_table.Post();
}

// A blank field reads as 0 and counts as good; text that is no number, or a negative weight, makes
// the result false. Negative values are stored as 0 and the waist is clamped to 0..65535. Day,
// HasData and RecordNo are left untouched.
bool DayStatistics::readRecordInto(DayRecord& r)
{
    bool allGood = true;
    bool ok = true;
    const QString ves = m_table.GetFieldData(fVes);
    const std::optional<double> weight = ves.isEmpty() ? std::optional<double>(0.0) : numberOf(ves);
    if (!weight || *weight < 0)
        allGood = false;
    r.Weight = weight && *weight > 0 ? *weight : 0.0;
    r.Waist = static_cast<uint16_t>(std::clamp(intField(m_table, fTalia, &ok), 0, 65535));
    allGood = allGood && ok;
    int32_t* counters[] = {&r.ChatMessages, &r.IBCounter, &r.PeersCount, &r.HashsCount, &r.TimeWork};
    for (int f = fChatMessages; f <= fTimeWork; ++f) {
        *counters[f - fChatMessages] = std::max(0, intField(m_table, f, &ok));
        allGood = allGood && ok;
    }
    return allGood;
}

// Leaves the table on its last record, which goToToday relies on; an unreadable Day is not today.
bool DayStatistics::lastRecordIsToday()
{
    if (m_table.RecordCount() <= 0)
        return false;
    m_table.Last();
    bool ok = false;
    const int32_t day = intField(m_table, fDay, &ok);
    return ok && day == m_dayNumber;
}

void DayStatistics::LoadDayStats(int32_t dayNumber)
{
    // m_loaded stays false until the walk is done, so saveDay and ExportDays do nothing with
    // half-loaded days.
    m_loaded = false;
    m_dayNumber = dayNumber;
    m_stats.resetSettings();
    m_stats.clearDays();

    bool created = false;
    const DayRecord counts = readDayCounts(created);
    m_todayRecord = counts;
    openOrCreateTable();

    // Today starts from what is stored for today: the table's record (which also holds
    // the diary's weight and waist), else "daycounts.dat" when it is today's; a day
    // that has neither starts at zero. The defaults of a new "daycounts.dat" are
    // nobody's day.
    DayRecord today;
    if (lastRecordIsToday()) {
        if (!readRecordInto(today))
            emit notice(
                QStringLiteral("В таблице %1 есть нечисловые значения за сегодня; они приняты за 0").arg(tablePath()));
    } else if (!created && counts.Day == dayNumber) {
        today = counts;
        today.RecordNo = 0;
    }
    today.Day = dayNumber;
    today.HasData = 0;
    m_stats[1] = today;

    // SaveToday runs before walkTable so that the table's last record is today's when the walk
    // starts at day 1; the walk then fills slot 1 from it.
    SaveToday();
    walkTable();
    m_loaded = true;
    emit todayChanged();
}

// Walks backwards from the last record, putting each record in slot today − Day + 1. Example: with
// today 1000, c at 1 and a record for day 998, slots 1 and 2 are cleared as gaps and the record
// fills slot 3. The walk stops at record 1 or after kLast slots.
void DayStatistics::walkTable()
{
    if (m_table.RecordCount() <= 0)
        return;
    int bad = 0;
    m_table.Last();
    int c = 1;
    while (c <= DayStats::kLast) {
        bool ok = false;
        const int32_t d = intField(m_table, fDay, &ok);
        const int64_t i = int64_t(m_dayNumber) - d + 1;
        if (!ok || i < c) {
            // A day already filled (a second record of it, or records out of order), a day
            // after today, or no day at all: the record is passed over, not the days.
            if (!ok)
                ++bad;
            if (m_table.RecNo() <= 1)
                break;
            m_table.Prior();
            continue;
        }
        if (i > c) {  // no record for day c: a gap in the table
            m_stats[c].clearValues();
            ++c;
            continue;
        }
        DayRecord& r = m_stats[c];
        if (!readRecordInto(r))
            ++bad;
        r.Day = d;
        r.HasData = 1;
        ++c;
        if (m_table.RecNo() <= 1)
            break;
        m_table.Prior();
    }
    m_table.Last();
    if (bad > 0)
        emit notice(QStringLiteral("В таблице %1 записей с нечисловыми значениями: %2; они приняты за 0")
                        .arg(tablePath())
                        .arg(bad));
}

void DayStatistics::setNumber(int field, double value, int decimals)
{
    // A value wider than an older, narrower field is kept at the largest it can hold.
    const int width = m_table.FieldSize(field);
    // Width 10 with 3 decimals leaves 6 whole digits, so the largest is 999999.999; width 4 with
    // no decimals gives 9999. Negative values become 0.
    const int intDigits = decimals > 0 ? width - decimals - 1 : width;
    const double largest = std::pow(10.0, intDigits) - std::pow(10.0, -decimals);
    value = std::clamp(value, 0.0, largest);
    m_table.SetFieldData(field, QString::number(value, 'f', decimals));
}

void DayStatistics::SaveToday()
{
    if (!m_table.Active())
        return;
    // When today's last record already exists it is rewritten in place, so repeated saves in one
    // day keep a single record.
    bool append = m_table.RecordCount() <= 0;
    if (!append) {
        m_table.Last();
        bool ok = false;
        const int32_t day = intField(m_table, fDay, &ok);
        // The table's first record is never today's: a first start appends beside it.
        append = m_table.RecNo() == 1 || !ok || day != m_dayNumber;
    }
    if (append)
        m_table.Append();
    const DayRecord& t = m_stats[1];
    m_table.SetFieldData(fDay, QString::number(m_dayNumber));
    setNumber(fVes, t.Weight, 3);
    setNumber(fTalia, t.Waist);
    setNumber(fChatMessages, t.ChatMessages);
    setNumber(fIBCounter, t.IBCounter);
    setNumber(fPeersCount, t.PeersCount);
    setNumber(fHashsCount, t.HashsCount);
    setNumber(fTimeWork, t.TimeWork);
    m_table.SetFieldData(fPosts, QStringLiteral("YES"));
    m_table.Post();
}

void DayStatistics::saveDay()
{
    // Does nothing before LoadDayStats has finished, so a load that threw never leads to an
    // overwrite of the files.
    if (!m_loaded)
        return;
    SaveToday();
    DayRecord r = m_stats[1];
    r.RecordNo = 0;
    r.Day = m_dayNumber;
    writeDayCounts(r);
}

void DayStatistics::ExportDays() const
{
    // Days that could not be read are not written over the last export.
    if (!m_loaded || m_dayNumber <= 0)
        return;
    // Writes no more days than the day number, since no day before day 1 exists, and no more than
    // the slots hold. Slot i becomes record i of day dayNumber − i + 1: with day 1000, slot 3 is
    // written as day 998.
    const int n = std::min<int>(m_dayNumber, DayStats::kLast);
    QByteArray bytes(n * DayRecord::kSize, '\0');
    for (int i = 1; i <= n; ++i) {
        DayRecord r = m_stats[i];
        r.RecordNo = static_cast<uint16_t>(i);
        r.Day = m_dayNumber - i + 1;
        r.toBytes(bytes.data() + (i - 1) * DayRecord::kSize);
    }
    writeWholeFile(exportPath(), bytes);
}

void DayStatistics::closeTable()
{
    if (m_table.Active())
        m_table.Close();
    m_loaded = false;
}

bool DayStatistics::advanceDay()
{
    // Only a later day moves the slots; a clock set back, or an object not yet loaded, changes
    // nothing.
    const int32_t now = common::DayNumber(m_clock.now());
    if (!m_loaded || now <= m_dayNumber)
        return false;
    // Yesterday is saved under the old day number before m_dayNumber changes.
    saveDay();
    // The shift is capped at kLast, so a long pause clears every slot. Example: two days later
    // delta is 2, so slot 3 takes old slot 1 and slots 1 and 2 are cleared. The loop runs
    // downwards so each source is read before it is overwritten.
    const int delta = static_cast<int>(std::min<int64_t>(int64_t(now) - m_dayNumber, DayStats::kLast));
    for (int i = DayStats::kLast; i >= 1; --i) {
        if (i - delta >= 1)
            m_stats[i] = m_stats[i - delta];
        else
            m_stats[i] = DayRecord{};
    }
    m_dayNumber = now;
    m_stats[1] = DayRecord{};
    m_stats[1].Day = now;
    // The last record now carries yesterday's day, so SaveToday appends a new record for today.
    SaveToday();
    m_stats[1].HasData = 1;
    writeDayCounts(m_stats[1]);
    emit dayChanged(now);
    emit todayChanged();
    return true;
}

// Field edits write into the table's current record. When the last record is another day's, or is
// record 1, SaveToday appends today's; otherwise lastRecordIsToday has already moved onto it.
void DayStatistics::goToToday()
{
    if (!lastRecordIsToday() || m_table.RecNo() == 1)
        SaveToday();
}

void DayStatistics::changed() { emit todayChanged(); }

void DayStatistics::countChatLine()
{
    // Counts lines since this object was made; advanceDay does not clear it, unlike today's
    // counter, and minuteSample records it.
    ++m_chatLinesThisRun;
    m_stats[1].ChatMessages = clampToInt32(int64_t(m_stats[1].ChatMessages) + 1);
    changed();
}

void DayStatistics::countInfoblock()
{
    m_stats[1].IBCounter = clampToInt32(int64_t(m_stats[1].IBCounter) + 1);
    changed();
}

void DayStatistics::countFoundHashes(int n)
{
    if (n <= 0)
        return;
    // The hashes are also added to the current minute's total, which minuteSample takes over.
    m_hashesThisMinute += static_cast<uint32_t>(n);
    m_stats[1].HashsCount = clampToInt32(int64_t(m_stats[1].HashsCount) + n);
    changed();
}

void DayStatistics::setPeersOnline(int n)
{
    // Keeps the day's highest peer count: only a larger number is stored.
    if (n <= m_stats[1].PeersCount)
        return;
    m_stats[1].PeersCount = n;
    changed();
}

void DayStatistics::addWorkSeconds(int seconds)
{
    if (seconds <= 0)
        return;
    // m_workSeconds totals this object's run and TimeWork totals today; both stop at the int32
    // maximum.
    m_workSeconds = clampToInt32(int64_t(m_workSeconds) + seconds);
    m_stats[1].TimeWork = clampToInt32(int64_t(m_stats[1].TimeWork) + seconds);
    changed();
}

void DayStatistics::setTodayWeight(double pounds)
{
    m_stats[1].Weight = pounds;
    m_stats[1].HasData = 1;
    if (m_table.Active()) {
        goToToday();
        // Only the weight field of the current record changes; the other fields keep what was last
        // saved. The value is stored as given, to three decimals.
        setNumber(fVes, pounds, 3);
        m_table.Post();
    }
    changed();
}

void DayStatistics::setTodayWaist(int centimetres)
{
    // The slot value is clamped to 16 bits, while the table receives the unclamped value, which
    // setNumber limits to the field's width and to 0 and above.
    m_stats[1].Waist = static_cast<uint16_t>(std::clamp(centimetres, 0, 65535));
    m_stats[1].HasData = 1;
    if (m_table.Active()) {
        goToToday();
        setNumber(fTalia, centimetres);
        m_table.Post();
    }
    changed();
}

void DayStatistics::markTodayHasData()
{
    if (m_stats[1].HasData)
        return;
    m_stats[1].HasData = 1;
    changed();
}

void DayStatistics::minuteSample()
{
    // Each call closes a minute: the hash total becomes the last minute's and counting restarts.
    // Both that total and the run's chat-line count then go into the rings at the minute cursor,
    // and writeCtqSample reuses the same total.
    m_hashesLastMinute = m_hashesThisMinute;
    m_hashesThisMinute = 0;
    m_rings.write(m_stats.minuteCursor(), m_chatLinesThisRun, m_hashesLastMinute);
}

void DayStatistics::writeCtqSample(uint32_t lastMessageNumber)
{
    m_rings.write(m_stats.ctqCursor(), lastMessageNumber, m_hashesLastMinute);
}

}  // namespace views
