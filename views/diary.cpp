// The personal diary and the blog files.
#include "views/diary.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

#include "common/dates.h"
#include "common/errors.h"
#include "common/paths.h"
#include "common/texts.h"
#include "views/datafiles.h"
#include "views/daystats.h"

namespace views {
namespace {

// Field numbers count from 1 in the order defineEntryFields adds them, so NPost1..NPost8 are
// fields fNPost1 + 0..7, that is 4 to 11.
enum EntryField : int { fID = 1, fDayPost, fDateTimeCr, fNPost1 };
enum PostField : int { fNPost = 1, fPostLine };

// One pound in kilograms; poundsToKilograms("150") gives 150 × 0.45359237 = 68.0389, shown as
// "68.04".
constexpr double kPoundInKilograms = 0.45359237;
constexpr int kLargestNumber = 9999;  // the four-digit number fields

// Put after each line piece of a post; readRow turns the LF into two spaces and drops the CR,
// while appendView drops the CR and splits on the LF.
const QString kPostBreak = QStringLiteral("\n\r");

// The weight edits' conversion: empty for empty input, nothing for text that is no number.
std::optional<QString> convertWeight(const QString& text, double factor)
{
    // Whitespace alone counts as empty.
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<double> v = numberOf(text);
    if (!v)
        return std::nullopt;
    // kilogramsToPounds("70") traces to 70 / 0.45359237 = 154.3236, so "154.32"; the width of 4
    // only pads results shorter than four characters.
    return QString::asprintf("%4.2f", *v * factor);
}

}  // namespace

// The buffer is zeroed first so the padding at 4..7 and 21..23 is zero; the sixteen line numbers
// fill 24..87, ending exactly at kSize.
void PrivateBlogEntry::toBytes(char* out) const
{
    std::memset(out, 0, kSize);
    qToLittleEndian(EntryNo, out);
    qToLittleEndian(Time, out + 8);
    qToLittleEndian(Day, out + 16);
    out[20] = static_cast<char>(LineCount);
    for (int i = 0; i < 16; ++i)
        qToLittleEndian(LineNo[i], out + 24 + 4 * i);
}

// Text goes out as its 81 raw bytes at 4..84, length byte included; the zeroed buffer leaves
// 85..87 zero.
void BlogLine::toBytes(char* out) const
{
    std::memset(out, 0, kSize);
    qToLittleEndian(LineNo, out);
    std::memcpy(out + 4, Text, sizeof Text);
}

Diary::Diary(DayStatistics& days, const common::Clock& clock) : m_days(days), m_clock(clock)
{
    m_entries.SetClock(clock);
    m_posts.SetClock(clock);
}

QString Diary::entriesPath() { return common::dataPath(QStringLiteral("pdata\\pblog.dbf")); }
QString Diary::postsPath() { return common::dataPath(QStringLiteral("pdata\\posts.dbf")); }
QString Diary::privateBlogPath()
{
    return common::dataPath(common::folders::PData + QStringLiteral("\\logs\\privblog.dat"));
}
QString Diary::blogPostsPath()
{
    return common::dataPath(common::folders::PData + QStringLiteral("\\logs\\blogposts.dat"));
}

// Eleven fields whose order the EntryField numbers depend on: ID, DayPost, DateTimeCr, then
// NPost1..NPost8.
void Diary::defineEntryFields(dbf::TDBF& t)
{
    t.AddFieldDefs(QStringLiteral("ID"), dbf::ftNumeric, 4, 0);
    t.AddFieldDefs(QStringLiteral("DayPost"), dbf::ftNumeric, 4, 0);
    t.AddFieldDefs(QStringLiteral("DateTimeCr"), dbf::ftFloat, 13, 5);
    for (int j = 1; j <= kPostsPerEntry; ++j) {
        // Field 10 has always been named with a Cyrillic "е" (0xE5); tables in use carry it.
        const QString name = j == 7 ? QStringLiteral("NPos\u04357") : QStringLiteral("NPost%1").arg(j);
        t.AddFieldDefs(name, dbf::ftNumeric, 4, 0);
    }
}

void Diary::definePostFields(dbf::TDBF& t)
{
    t.AddFieldDefs(QStringLiteral("NPost"), dbf::ftNumeric, 4, 0);
    // 246 characters hold a full post: three 80-character pieces, each followed by the
    // two-character break, 3 × 82 = 246.
    t.AddFieldDefs(QStringLiteral("PostLine"), dbf::ftCharacter, kPostLength, 0);
}

void Diary::OpenDiaryTables()
{
    openOrCreateTable(m_entries, entriesPath(), &defineEntryFields);
    openOrCreateTable(m_posts, postsPath(), &definePostFields);
}

// Each table is closed only while active, so this can run after one table failed to open, or more
// than once.
void Diary::closeTables()
{
    if (m_entries.Active())
        m_entries.Close();
    if (m_posts.Active())
        m_posts.Close();
}

// Empty fields pass; the weight is checked before the waist and the first problem found is the one
// returned.
QString Diary::checkInput(const DiaryInput& input)
{
    if (!input.pounds.trimmed().isEmpty()) {
        const std::optional<double> w = numberOf(input.pounds);
        if (!w || *w <= 0 || *w >= 10000)
            return QStringLiteral("Вес не сохранён: в поле «Фунты» нужно число больше 0 и меньше 10000");
    }
    if (!input.waist.trimmed().isEmpty()) {
        bool ok = false;
        // The waist must be a whole number: "85.5" fails toInt and is refused, while " 85 " passes
        // as 85.
        const int waist = input.waist.trimmed().toInt(&ok);
        if (!ok || waist <= 0 || waist > kLargestNumber)
            return QStringLiteral("Талия не сохранена: в поле «Талия (см)» нужно целое число от 1 до 9999");
    }
    return {};
}

// An empty list, or a first line under three characters, gives no posts; a 200-character line
// gives pieces of 80, 80 and 40.
QStringList Diary::postsOf(const QStringList& lines)
{
    QStringList pieces;
    for (const QString& line : lines) {
        if (line.size() < 3)
            break;  // a short line ends the entry
        for (qsizetype at = 0; at < line.size(); at += kLineChars)
            pieces << line.mid(at, kLineChars);
        // Stops once 24 pieces (8 posts of 3) are gathered; the cut below drops any surplus from
        // the last long line.
        if (pieces.size() >= kLinesPerPost * kPostsPerEntry)
            break;
    }
    pieces = pieces.mid(0, kLinesPerPost * kPostsPerEntry);
    QStringList posts;
    // Groups pieces by three; the last post may hold fewer, e.g. seven pieces give posts of 3, 3
    // and 1.
    for (qsizetype i = 0; i < pieces.size(); i += kLinesPerPost) {
        QString post;
        for (qsizetype j = i; j < std::min(i + kLinesPerPost, pieces.size()); ++j)
            post += pieces[j] + kPostBreak;
        posts << post;
    }
    return posts;
}

int Diary::SaveDiaryEntry(const DiaryInput& input)
{
    if (const QString problem = checkInput(input); !problem.isEmpty())
        throw common::Error(problem);
    if (!isOpen())
        throw common::Error(
            QStringLiteral("Дневник не открыт: таблицы pdata\\pblog.dbf и pdata\\posts.dbf недоступны"));

    const QStringList posts = postsOf(input.lines);
    // Posts are numbered by their place in the post table, which the list reads them by.
    const int firstPost = m_posts.RecordCount() + 1;
    // A new entry takes the last record's ID plus one, e.g. 41 gives 42; when that ID does not
    // read as a positive number, the record count plus one is used.
    int id = 1;
    if (m_entries.RecordCount() > 0) {
        m_entries.Last();
        bool ok = false;
        const int last = intField(m_entries, fID, &ok);
        id = ok && last > 0 ? last + 1 : m_entries.RecordCount() + 1;
    }
    // With 9995 posts stored and five new ones, the last would be number 10000, past the
    // four-digit fields, so the save is refused.
    if (id > kLargestNumber || firstPost + posts.size() - 1 > kLargestNumber)
        throw common::Error(QStringLiteral("Дневник заполнен: номера записей и постов не помещаются в таблицы"));

    // Weight and waist go into today's record before anything is written to the tables; checkInput
    // has already bounded both.
    if (const std::optional<double> w = numberOf(input.pounds); w && !input.pounds.trimmed().isEmpty())
        m_days.setTodayWeight(*w);
    if (!input.waist.trimmed().isEmpty())
        m_days.setTodayWaist(input.waist.trimmed().toInt());

    for (qsizetype j = 0; j < posts.size(); ++j) {
        m_posts.Append();
        m_posts.SetFieldData(fNPost, QString::number(firstPost + j));
        m_posts.SetFieldData(fPostLine, posts[j]);
        m_posts.Post();
    }
    // Only an entry with posts sets HasData; an entry without text still gets its record in the
    // entry table.
    if (!posts.isEmpty())
        m_days.markTodayHasData();

    const double now = common::toDaySerial(m_clock.now());
    m_entries.Append();
    m_entries.SetFieldData(fID, QString::number(id));
    m_entries.SetFieldData(fDayPost, QString::number(m_days.dayNumber()));
    m_entries.SetFieldData(fDateTimeCr, QString::asprintf("%8.5f", now).trimmed());
    // With three posts, NPost1..NPost3 get their numbers and NPost4 gets "0", where the readers
    // stop; a full entry of eight has no "0".
    for (int j = 0; j < kPostsPerEntry; ++j) {
        if (j < posts.size()) {
            m_entries.SetFieldData(fNPost1 + j, QString::number(firstPost + j));
        } else {
            m_entries.SetFieldData(fNPost1 + j, QStringLiteral("0"));
            break;  // the fields after the "0" stay blank
        }
    }
    m_entries.Post();
    return id;
}

QString Diary::entryTimeText(const QString& dateTimeCr)
{
    QString t = dateTimeCr.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const float serial = t.toFloat(&ok);
    // Text that is not a finite number, after a comma is taken as the decimal point, is shown as
    // stored.
    if (!ok || !std::isfinite(serial))
        return dateTimeCr;
    return common::fromDaySerial(double(serial)).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

std::optional<QString> Diary::kilogramsToPounds(const QString& kilograms)
{
    return convertWeight(kilograms, 1.0 / kPoundInKilograms);
}

std::optional<QString> Diary::poundsToKilograms(const QString& pounds)
{
    return convertWeight(pounds, kPoundInKilograms);
}

bool Diary::findNewestUpTo(int32_t day)
{
    // Walks back from the newest record to the first whose DayPost is not after `day`, leaving the
    // table on it; false when every record is later. Needs a non-empty table, which ShowDiaryDay
    // checks.
    m_entries.Last();
    for (;;) {
        if (intField(m_entries, fDayPost) <= day)
            return true;
        if (m_entries.RecNo() <= 1)
            return false;
        m_entries.Prior();
    }
}

QString Diary::postText(int postNo)
{
    // Numbers outside the table, such as the 0 terminator, give empty text without moving the post
    // cursor.
    if (postNo < 1 || postNo > m_posts.RecordCount())
        return {};
    m_posts.GoToRecord(postNo);
    return m_posts.GetFieldData(fPostLine);
}

// Reads the entry under the cursor; the list shows only its first post, flattened: "ab\n\rcd\n\r"
// becomes "ab  cd  ".
DiaryEntryRow Diary::readRow()
{
    DiaryEntryRow row;
    row.id = intField(m_entries, fID);
    row.dateTime = entryTimeText(m_entries.GetFieldData(fDateTimeCr));
    const int first = intField(m_entries, fNPost1);
    if (first != 0) {
        QString text = postText(first);
        text.replace(QLatin1Char('\n'), QStringLiteral("  "));
        text.remove(QLatin1Char('\r'));
        row.text = text;
    }
    return row;
}

void Diary::appendView(QStringList& view)
{
    // Each entry in the view starts with its time line, then the lines of its posts up to the
    // first zero post number.
    view << entryTimeText(m_entries.GetFieldData(fDateTimeCr));
    for (int j = 0; j < kPostsPerEntry; ++j) {
        const int postNo = intField(m_entries, fNPost1 + j);
        if (postNo == 0)
            break;
        QString text = postText(postNo);
        text.remove(QLatin1Char('\r'));
        // "ab\n\rcd\n\r" loses its CRs and splits into "ab" and "cd"; empty pieces are skipped.
        view << text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
}

DiaryDay Diary::ShowDiaryDay(int dayIndex)
{
    DiaryDay d;
    d.dayIndex = dayIndex;
    // Index 0 or below is no day: nothing listed and no entry box.
    if (dayIndex < 1)
        return d;
    d.entryBoxShown = dayIndex == 1;
    if (!isOpen() || m_entries.RecordCount() <= 0)
        return d;  // an empty diary lists nothing
    // Index 1 is today, so with DayNumber 1000 the index 3 looks for day 998.
    const int32_t target = m_days.dayNumber() - dayIndex + 1;

    // The newest entry of the day, or of the last day before it that has one; the
    // listing goes on with older entries of any day.
    if (!findNewestUpTo(target))
        return d;
    // The list walk moves the cursor back up to 100 records; the view starts again from the same
    // entry.
    const int start = m_entries.RecNo();
    for (int n = 0; n < kListRows; ++n) {
        d.rows << readRow();
        if (m_entries.RecNo() <= 1)
            break;
        m_entries.Prior();
    }
    m_entries.GoToRecord(start);
    for (int n = 0; n < kViewEntries; ++n) {
        appendView(d.view);
        if (m_entries.RecNo() <= 1)
            break;
        m_entries.Prior();
    }
    return d;
}

void Diary::ExportBlogFiles() const
{
    // The count lives in record 0 of the day statistics and is clamped to 0..400, so three entries
    // make a file of 3 × 88 = 264 bytes; slot 0 is never written.
    const int count = std::clamp(m_days.stats().blogEntryCount(), 0, kPrivateBlogEntries);
    QByteArray entries(count * PrivateBlogEntry::kSize, '\0');
    for (int i = 1; i <= count; ++i)
        m_privateEntries[static_cast<size_t>(i)].toBytes(entries.data() + (i - 1) * PrivateBlogEntry::kSize);
    writeWholeFile(privateBlogPath(), entries);

    // Only the first 512 of the 1024 line slots are written, so this file is always 512 × 88 =
    // 45056 bytes.
    QByteArray lines(kExportedBlogLines * BlogLine::kSize, '\0');
    for (int i = 1; i <= kExportedBlogLines; ++i)
        m_blogLines[static_cast<size_t>(i)].toBytes(lines.data() + (i - 1) * BlogLine::kSize);
    writeWholeFile(blogPostsPath(), lines);
}

}  // namespace views
