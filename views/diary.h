// The personal diary: entry and post tables, saving an entry with the day's weight
// and waist, listing the entries of a day, unit conversion and the blog files.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/clock.h"
#include "dbf/tdbf.h"

namespace views {

class DayStatistics;

// Record of "\logs\privblog.dat": 88 bytes, little-endian, padding zero.
struct PrivateBlogEntry
{
    static constexpr int kSize = 88;
    int32_t EntryNo = 0;
    int32_t pad0 = 0;
    double Time = 0;  // day serial
    int32_t Day = 0;
    uint8_t LineCount = 0;
    uint8_t pad1[3] = {};
    int32_t LineNo[16] = {};

    void toBytes(char* out88) const;
};
static_assert(sizeof(PrivateBlogEntry) == PrivateBlogEntry::kSize);
static_assert(offsetof(PrivateBlogEntry, Time) == 8 && offsetof(PrivateBlogEntry, LineNo) == 24);

// Record of "\logs\blogposts.dat": 88 bytes.
struct BlogLine
{
    static constexpr int kSize = 88;
    int32_t LineNo = 0;
    char Text[81] = {};  // length byte and up to 80 Windows-1251 characters
    char pad[3] = {};

    void toBytes(char* out88) const;
};
static_assert(sizeof(BlogLine) == BlogLine::kSize);

// What the user hands over for one save.
struct DiaryInput
{
    QStringList lines;  // the entry box's displayed lines
    QString pounds;  // "Фунты"
    QString waist;  // "Талия (см)"
};

struct DiaryEntryRow
{
    int id = 0;  // "Номер"
    QString dateTime;  // "Дата/Время"
    QString text;  // "Запись": the first post on one line
};

// What showing a day puts on the page.
struct DiaryDay
{
    int dayIndex = 0;  // DayStats index: 1 is today
    bool entryBoxShown = false;  // entries are written only while today is shown
    QVector<DiaryEntryRow> rows;  // the entry list, newest first
    QStringList view;  // the entry view's lines
};

class Diary
{
public:
    static constexpr int kLinesPerPost = 3;
    static constexpr int kPostsPerEntry = 8;
    static constexpr int kLineChars = 80;  // three lines and their separators fill a post
    static constexpr int kPostLength = 246;
    static constexpr int kListRows = 100;
    static constexpr int kViewEntries = 8;
    static constexpr int kPrivateBlogEntries = 400;
    static constexpr int kBlogLines = 1024;
    static constexpr int kExportedBlogLines = 512;

    Diary(DayStatistics& days, const common::Clock& clock = common::systemClock());

    static QString entriesPath();  // "pdata\pblog.dbf"
    static QString postsPath();  // "pdata\posts.dbf"
    static QString privateBlogPath();  // "pdata/" + "\logs\privblog.dat"
    static QString blogPostsPath();  // "pdata/" + "\logs\blogposts.dat"
    static void defineEntryFields(dbf::TDBF& table);
    static void definePostFields(dbf::TDBF& table);

    // Opens both tables, creating an empty one where the file is missing.
    void OpenDiaryTables();
    void closeTables();
    bool isOpen() const { return m_entries.Active() && m_posts.Active(); }

    // What keeps the weight or waist from being saved, in words; empty when they can be.
    static QString checkInput(const DiaryInput& input);
    // Saves the entry, its posts and today's weight and waist; returns the entry's
    // number. A problem of checkInput, or a full table, raises common::Error before
    // anything is written.
    int SaveDiaryEntry(const DiaryInput& input);
    // The entries from day `dayIndex` backwards.
    DiaryDay ShowDiaryDay(int dayIndex);
    // The two blog files, written whole.
    void ExportBlogFiles() const;

    // The posts an entry gets from the box's lines: the leading run of lines of three
    // or more characters, three lines a post, each line followed by LF and CR, at most
    // eight posts. A line longer than 80 characters goes in 80-character pieces.
    static QStringList postsOf(const QStringList& lines);
    // "DateTimeCr" as the list shows it: held as a 32-bit float, so a present-day time
    // comes out as a multiple of 337.5 seconds.
    static QString entryTimeText(const QString& dateTimeCr);
    // Unit conversion for the weight edits, "%4.2f"; empty for empty input, nothing
    // for text that is not a number.
    static std::optional<QString> kilogramsToPounds(const QString& kilograms);
    static std::optional<QString> poundsToKilograms(const QString& pounds);

    dbf::TDBF& entries() { return m_entries; }
    dbf::TDBF& posts() { return m_posts; }

private:
    bool findNewestUpTo(int32_t day);
    DiaryEntryRow readRow();
    void appendView(QStringList& view);
    QString postText(int postNo);

    DayStatistics& m_days;
    const common::Clock& m_clock;
    dbf::TDBF m_entries{QLatin1Char('.')};
    dbf::TDBF m_posts{QLatin1Char('.')};
    std::array<PrivateBlogEntry, kPrivateBlogEntries + 1> m_privateEntries{};
    std::array<BlogLine, kBlogLines + 1> m_blogLines{};
};

}  // namespace views
