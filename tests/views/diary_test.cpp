// The diary: entry and post tables, saving, listing a day, units, the time shown,
// the blog files; and the gallery's album.
#include "tests/views/views_test_util.h"

#include <QFile>
#include <QFileInfo>

#include "common/errors.h"
#include "views/diary.h"
#include "views/gallery.h"

using views::Diary;
using views::DiaryInput;

// The fixture builds the day statistics and the diary over the clock from ViewsTest. Members are
// destroyed in reverse order, so the diary, which holds a reference to the day statistics, goes
// first.
class DiaryTest : public ViewsTest
{
protected:
    std::unique_ptr<views::DayStatistics> days;
    std::unique_ptr<Diary> diary;

    void SetUp() override
    {
        ViewsTest::SetUp();
        days = std::make_unique<views::DayStatistics>(clock);
        // Today's day record is loaded before the diary opens its tables.
        days->LoadDayStats(dayNumber());
        diary = std::make_unique<Diary>(*days, clock);
        diary->OpenDiaryTables();
    }

    // Fields of entry `recNo` as text.
    QStringList entry(int recNo)
    {
        // Field numbers start at 1. GoToRecord moves the table's cursor, and the fields are then
        // read from that record.
        diary->entries().GoToRecord(recNo);
        QStringList fields;
        for (int f = 1; f <= diary->entries().FieldCount(); ++f)
            fields << diary->entries().GetFieldData(f);
        return fields;
    }
    QString post(int recNo)
    {
        diary->posts().GoToRecord(recNo);
        // Field 2 of a post record holds its text.
        return diary->posts().GetFieldData(2);
    }
    // Returns what SaveDiaryEntry returns, which is the new entry's number, as the tests check.
    int save(const QStringList& lines, const QString& pounds = {}, const QString& waist = {})
    {
        return diary->SaveDiaryEntry(DiaryInput{lines, pounds, waist});
    }
};

TEST_F(DiaryTest, FourLinesMakeTwoPostsOfOneEntry)
{
    const QStringList lines = {qs("aaaaaaaaaa"), qs("bbbbbbbbbb"), qs("cccccccccc"), qs("dddddddddd")};
    EXPECT_EQ(save(lines), 1);
    ASSERT_EQ(diary->entries().RecordCount(), 1);
    const QStringList e = entry(1);
    // Field 1 is the entry number, field 2 the day number (367 for the fixture's clock), and field
    // 3 the stored time.
    EXPECT_EQ(e[0], qs("1"));
    EXPECT_EQ(e[1], qs("367"));
    // The post-number fields list posts 1 and 2, then a 0 that ends the list; the fields after it
    // stay empty.
    EXPECT_EQ(e.mid(3), (QStringList{qs("1"), qs("2"), qs("0"), {}, {}, {}, {}, {}}));
    ASSERT_EQ(diary->posts().RecordCount(), 2);
    // Each line is followed by LF and CR; the table trims the last pair as it trims blanks.
    EXPECT_EQ(post(1), qs("aaaaaaaaaa\n\rbbbbbbbbbb\n\rcccccccccc"));
    EXPECT_EQ(post(2), qs("dddddddddd"));
    // postsOf puts three lines in a post, each followed by LF and CR: lines one to three make the
    // first post, and line four the second.
    EXPECT_EQ(Diary::postsOf(lines),
              (QStringList{qs("aaaaaaaaaa\n\rbbbbbbbbbb\n\rcccccccccc\n\r"), qs("dddddddddd\n\r")}));
    // Saving an entry marks today's day record as having data.
    EXPECT_EQ(days->today().HasData, 1);

    EXPECT_EQ(save({qs("next entry")}), 2);
    // The second entry's post list starts at 3, after the first entry's two posts, and again ends
    // with 0.
    EXPECT_EQ(entry(2).mid(3, 2), (QStringList{qs("3"), qs("0")}));
}

TEST_F(DiaryTest, TheFirstShortLineEndsTheEntry)
{
    struct Case
    {
        QStringList lines;
        QStringList posts;
    };
    const QString l80(80, QLatin1Char('x'));
    // An empty line, or one as short as "ab", ends the entry. In the second case that line is the
    // first one, so there is no post at all.
    const Case cases[] = {
        {{qs("first line"), {}, qs("third line")}, {qs("first line\n\r")}},
        {{qs("ab"), qs("second line")}, {}},
        {{}, {}},
        // A displayed line longer than 80 characters goes in pieces, so a post always fits.
        {{l80 + qs("yy"), qs("next")}, {l80 + qs("\n\ryy\n\rnext\n\r")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Diary::postsOf(c.lines), c.posts) << c.lines.join(qs("|")).toStdString();
    QStringList many;
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("line %1").arg(i);
    const QStringList posts = Diary::postsOf(many);
    EXPECT_EQ(posts.size(), 8);
    EXPECT_TRUE(posts.last().startsWith(qs("line 21")));
}

TEST_F(DiaryTest, WeightAloneStillMakesAnEntryAndWritesTodaysRecord)
{
    save({}, qs("200"), qs("84"));
    // With no text, the post list is just the ending 0, and field 5 stays empty.
    EXPECT_EQ(entry(1).mid(3, 2), (QStringList{qs("0"), {}}));
    EXPECT_EQ(diary->posts().RecordCount(), 0);
    EXPECT_DOUBLE_EQ(days->today().Weight, 200.0);
    EXPECT_EQ(days->today().Waist, 84);
    const auto rows = readDayTable();
    // The day table stores the weight with three decimals.
    EXPECT_EQ(rows.last()[1], qs("200.000"));
    EXPECT_EQ(rows.last()[2], qs("84"));
}

TEST_F(DiaryTest, WeightOrWaistThatCannotBeStoredSavesNothing)
{
    // The rejected inputs are: a weight that is not a number, one with eleven digits, a negative
    // weight, a five-digit waist, and a fractional waist.
    for (const auto& [pounds, waist] : {std::pair{qs("abc"), qs("")},
                                        {qs("12345678901"), qs("")},
                                        {qs("-5"), qs("")},
                                        {qs(""), qs("12345")},
                                        {qs(""), qs("8.5")}}) {
        const DiaryInput input{{qs("some text")}, pounds, waist};
        EXPECT_FALSE(Diary::checkInput(input).isEmpty());
        // Input that checkInput refuses makes SaveDiaryEntry throw common::Error, and neither
        // table gains a record.
        EXPECT_THROW(diary->SaveDiaryEntry(input), common::Error);
    }
    EXPECT_EQ(diary->entries().RecordCount(), 0);
    EXPECT_EQ(diary->posts().RecordCount(), 0);
    // A decimal comma in the weight, and blanks around the waist, are both accepted.
    EXPECT_TRUE(Diary::checkInput({{}, qs("173,06"), qs(" 84 ")}).isEmpty());
}

TEST_F(DiaryTest, KilogramsAndPoundsConvert)
{
    // The conversions round to two decimals: 78.5 × 2.20462 gives 173.06, and 200 × 0.45359 gives
    // 90.72. A decimal comma is read like a point.
    EXPECT_EQ(Diary::kilogramsToPounds(qs("78.5")), qs("173.06"));
    EXPECT_EQ(Diary::poundsToKilograms(qs("200")), qs("90.72"));
    EXPECT_EQ(Diary::kilogramsToPounds(qs("78,5")), qs("173.06"));
    // Empty input gives an empty string, while text that is not a number gives no value at all.
    EXPECT_EQ(Diary::kilogramsToPounds(qs("")), QString());
    EXPECT_FALSE(Diary::poundsToKilograms(qs("7x")).has_value());
}

TEST_F(DiaryTest, TimesAreShownAsThirtyTwoBitFloatsHoldThem)
{
    struct Case
    {
        QTime saved;
        QString shown;
    };
    // The time is kept as a day count plus a fraction of a day, and a 32-bit float near 45760
    // steps in 1/256 of a day (337.5 s). Noon, 0.5, is exact. 12:03 (0.50208) rounds to 129/256 =
    // 0.50391, which is 12:05:37.
    const Case cases[] = {{QTime(12, 0), qs("13.04.2025 12:00:00")}, {QTime(12, 3), qs("13.04.2025 12:05:37")}};
    for (const Case& c : cases) {
        clock.set(QDateTime(QDate(2025, 4, 13), c.saved));
        save({qs("at noon")});
        const int last = diary->entries().RecordCount();
        EXPECT_EQ(Diary::entryTimeText(entry(last)[2]), c.shown);
    }
    // The stored text keeps five decimals, the precision set in the field's descriptor.
    EXPECT_EQ(entry(1)[2], qs("45760.50000"));
}

TEST_F(DiaryTest, TheEntryTableCarriesTheCyrillicFieldName)
{
    // The tables are closed before the file itself is read.
    diary->closeTables();
    QFile f(Diary::entriesPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // These are dBASE-style descriptors: a 32-byte header, then one 32-byte descriptor per field,
    // ended by one byte. 32 × 12 + 1 bytes therefore cover eleven fields.
    const QByteArray header = f.read(32 * 12 + 1);
    const QByteArray field10 = header.mid(32 * 10, 11);
    EXPECT_EQ(field10,
              QByteArray("NPOS\xE5"
                         "7\0\0\0\0\0",
                         11));
    EXPECT_EQ(header.mid(32 * 9, 11), QByteArray("NPOST6\0\0\0\0\0", 11));
    EXPECT_EQ(header.mid(32 * 3, 11), QByteArray("DATETIMECR\0", 11));
    // The time field has type F, length 13 and 5 decimals.
    EXPECT_EQ(header.at(32 * 3 + 11), 'F');
    EXPECT_EQ(header.at(32 * 3 + 16), 13);
    EXPECT_EQ(header.at(32 * 3 + 17), 5);
}

TEST_F(DiaryTest, ShowingADayListsItsEntriesAndOlderOnes)
{
    clock.set(QDateTime(QDate(2025, 4, 10), QTime(9, 0)));  // day 364
    days->closeTable();
    days->LoadDayStats(364);
    save({qs("three days ago")});
    clock.set(QDateTime(QDate(2025, 4, 12), QTime(9, 0)));  // day 366
    days->LoadDayStats(366);
    save({qs("yesterday one"), qs("second line")});
    save({qs("yesterday two")});
    days->LoadDayStats(367);

    // ShowDiaryDay(1) is today (day 367), and each higher number is one day earlier. Rows run
    // newest first and include the entries of older days.
    const views::DiaryDay yesterday = diary->ShowDiaryDay(2);
    EXPECT_FALSE(yesterday.entryBoxShown);
    ASSERT_EQ(yesterday.rows.size(), 3);
    EXPECT_EQ(yesterday.rows[0].id, 3);
    // A row's text joins the entry's lines with two spaces. The view instead gives each entry its
    // time line, then one line per stored line.
    EXPECT_EQ(yesterday.rows[1].text, qs("yesterday one  second line"));
    EXPECT_EQ(yesterday.rows[2].dateTime, qs("10.04.2025 09:00:00"));
    EXPECT_EQ(yesterday.view,
              (QStringList{qs("12.04.2025 09:00:00"), qs("yesterday two"), qs("12.04.2025 09:00:00"),
                           qs("yesterday one"), qs("second line"), qs("10.04.2025 09:00:00"), qs("three days ago")}));

    // The entry box is shown only for today.
    const views::DiaryDay today = diary->ShowDiaryDay(1);  // no entry today: the days before
    EXPECT_TRUE(today.entryBoxShown);
    EXPECT_EQ(today.rows.size(), 3);
    // Day 365 has no entry, so only day 364's single entry is listed.
    EXPECT_EQ(diary->ShowDiaryDay(3).rows.size(), 1);  // day 365 has none: day 364's
    EXPECT_TRUE(diary->ShowDiaryDay(5).rows.isEmpty());  // before the first entry
    EXPECT_TRUE(diary->ShowDiaryDay(0).rows.isEmpty());
}

TEST_F(DiaryTest, AnEmptyDiaryListsNothingAndRaisesNothing)
{
    views::DiaryDay d;
    EXPECT_NO_THROW(d = diary->ShowDiaryDay(1));
    EXPECT_TRUE(d.rows.isEmpty());
    EXPECT_TRUE(d.view.isEmpty());
    EXPECT_TRUE(d.entryBoxShown);
}

TEST_F(DiaryTest, BlogFilesAfterARun)
{
    // With no entries saved, both files are still written at a fixed size, all zero bytes.
    diary->ExportBlogFiles();
    const QByteArray entries = wd.readFile(QStringLiteral("pdata/logs/privblog.dat"));
    const QByteArray lines = wd.readFile(QStringLiteral("pdata/logs/blogposts.dat"));
    EXPECT_EQ(entries, QByteArray(88, '\0'));
    EXPECT_EQ(lines.size(), 45056);
    EXPECT_EQ(lines.count('\0'), 45056);
}

TEST_F(DiaryTest, TablesReopenWithWhatWasSaved)
{
    save({qs("kept across runs")});
    diary->closeTables();
    Diary again(*days, clock);
    again.OpenDiaryTables();
    EXPECT_EQ(again.ShowDiaryDay(1).rows.value(0).text, qs("kept across runs"));
    // The reopened tables keep the entry count, so the next save gets number 2.
    EXPECT_EQ(again.SaveDiaryEntry({{qs("and one more")}, {}, {}}), 2);
}

TEST(GalleryTest, TheFirstAlbumNamesItsPhotos)
{
    const auto albums = views::Gallery::buildAlbums();
    // There are 101 albums. Album 1 holds 32 named photos, and album 2 has the number 0 and empty
    // photo slots.
    ASSERT_EQ(albums.size(), 101u);
    EXPECT_EQ(albums[1].number, 1);
    EXPECT_EQ(albums[1].photos[0].fileName, qs("test1.jpg"));
    EXPECT_EQ(albums[1].photos[31].fileName, qs("test32.jpg"));
    EXPECT_EQ(albums[1].photos[31].title, qs("Просто строка текста"));
    EXPECT_EQ(albums[2].number, 0);
    EXPECT_TRUE(albums[2].photos[0].fileName.isEmpty());
    // photoPath puts the base/histphotos folder in front of the file name.
    EXPECT_EQ(views::Gallery::photoPath(qs("test3.jpg")), qs("base/histphotos/test3.jpg"));
    EXPECT_EQ(views::Gallery::noteLines().size(), 32);
}
