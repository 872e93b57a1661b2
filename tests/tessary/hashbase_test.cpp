// The entry list: which files and records are read, levels, the sort and the listing.
#include "tessary/core/hashbase.h"

#include "mining/hashlevel.h"
#include "tessary/core/tablefolder.h"
#include "tests/support/workdir.h"
#include "tests/tessary/specialfiles.h"
#include "tests/tessary/tables.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

using namespace tessary;
using namespace tessarytest;

namespace {

const QString kFolder = QStringLiteral("newhashs/");

// One entry as the tests compare it; the defaulted equality lets whole vectors of entries be
// compared at once.
struct Loaded
{
    Words128 key;
    Words128 hash;
    int level;
    bool operator==(const Loaded&) const = default;
};

std::vector<Loaded> entriesOf(const HashBase& b)
{
    std::vector<Loaded> out;
    for (qsizetype i = 0; i < b.entryCount(); ++i)
        out.push_back({b.entry(i).key, b.entry(i).hash, b.levelAt(i)});
    return out;
}

// The exchange sort as first described, pass by pass: the reference for SortEntries.
qint64 bubbleSort(std::vector<Loaded>& v)
{
    // Each pass walks from the last pair to the first and swaps only when the later hash is
    // strictly less, so equal hashes keep their order. The final pass without exchanges is counted
    // too, so an empty or sorted list gives 1. Example {3, 2, 1}: pass 1 gives {1, 3, 2}, pass 2
    // gives {1, 2, 3}, and pass 3 changes nothing, so 3 passes.
    qint64 passes = 0;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        // Starting at size - 1 and testing i-- > 0 visits i = size - 2 down to 0; the guard keeps
        // an empty vector from wrapping the unsigned size.
        for (size_t i = v.size() < 2 ? 0 : v.size() - 1; i-- > 0;) {
            if (mining::hashLess(v[i + 1].hash, v[i].hash)) {
                std::swap(v[i], v[i + 1]);
                exchanged = true;
            }
        }
        ++passes;
    }
    return passes;
}

}  // namespace

TEST(HashBase, TableOf257SlotsGives255Entries)
{
    testsupport::WorkDir wd;
    QList<Words128> hashes;
    for (uint32_t i = 0; i < 255; ++i)
        hashes << hashOfLevel(15 + int(i % 9), i * 7919u);
    QByteArray t = table(hashes);
    // A tag in record 3 (entry 2) stays readable at its place.
    t.replace(3 * 48, 48, record({3, 0, 0, 0}, hashes[2], 0x4321));
    wd.writeFile(QStringLiteral("newhashs/h_00000000000000000000000000000001.dat"), t);
    // Slot 0, the 255 hashes and an empty last slot make 257 records of 48 bytes, 12336 bytes in
    // all.
    ASSERT_EQ(t.size(), 257 * 48);

    HashBase base;
    const LoadResult r = base.LoadHashBase(kFolder);
    EXPECT_TRUE(r.notes.isEmpty()) << r.notes.join(u'\n').toStdString();
    EXPECT_EQ(r.files, 1);
    ASSERT_EQ(base.entryCount(), 255);
    EXPECT_EQ(base.entry(0).key, (Words128{1, 0, 0, 0}));  // slot 0 is not listed
    EXPECT_EQ(base.entry(254).key, (Words128{255, 0, 0, 0}));
    EXPECT_EQ(base.entry(254).hash, hashes[254]);
    EXPECT_EQ(base.levelAt(0), 15);
    EXPECT_EQ(base.tag(2), 0x4321);
    EXPECT_EQ(base.tag(3), 0);
    EXPECT_EQ(base.lastStartKey(), (Words128{0xBE57u, 0, 0, 0}));
    EXPECT_EQ(base.sourceFile(100), QStringLiteral("newhashs/h_00000000000000000000000000000001.dat"));
}

TEST(HashBase, WhichFilesAreRead)
{
    testsupport::WorkDir wd;
    const QByteArray oneEntry = table({hashOfLevel(30, 1)});
    // hcount.dat, hashs.dat and HCOUNT.DAT are not among the two files read, so the upper-case
    // name is passed over too; the folder sub is not entered.
    wd.writeFile(QStringLiteral("newhashs/hcount.dat"), QByteArray(2560, 0));
    wd.writeFile(QStringLiteral("newhashs/hashs.dat"), oneEntry);
    wd.writeFile(QStringLiteral("newhashs/HCOUNT.DAT"), oneEntry);
    wd.writeFile(QStringLiteral("newhashs/.hidden.dat"), oneEntry);
    wd.writeFile(QStringLiteral("newhashs/sub/inside.dat"), oneEntry);  // folders are not tables
    // cur_hash.dat is read like a table: records 1 and 2 (counters) become entries
    // whose hash bytes are zero.
    QByteArray cur(144, 0);
    // Bytes 48 and 96 are the low bytes of key word 0 in records 1 and 2, giving keys 7 and 9;
    // record 0 is slot 0 and unlisted.
    cur[48] = 7;
    cur[96] = 9;
    wd.writeFile(QStringLiteral("newhashs/cur_hash.dat"), cur);

    HashBase base;
    const LoadResult r = base.LoadHashBase(kFolder);
    EXPECT_EQ(r.files, 2);
    ASSERT_EQ(base.entryCount(), 3);
    // Files in name order: ".hidden.dat" (hidden files count too), then "cur_hash.dat".
    EXPECT_EQ(base.entry(0).key, (Words128{1, 0, 0, 0}));
    EXPECT_EQ(base.entry(1).key, (Words128{7, 0, 0, 0}));
    EXPECT_EQ(base.entry(2).key, (Words128{9, 0, 0, 0}));
    // Both counter records, whose hash bytes are all zero, are counted at level 128.
    EXPECT_EQ(base.levelCount(128), 2);
    EXPECT_EQ(base.levelCount(30), 1);
    EXPECT_TRUE(r.notes.join(u'\n').contains(QStringLiteral("нулевым хешем"))) << r.notes.join(u'\n').toStdString();
}

TEST(HashBase, BadFileSizesAreReadToTheLastWholeRecordAndReported)
{
    struct Case
    {
        int bytes;
        qsizetype entries;
        const char* note;
    };
    // Worked sizes: 154 bytes hold 3 whole records, so 2 entries after slot 0 and a 10-byte tail;
    // 4096 bytes hold 85 whole records (4080 bytes), so 84 entries with 16 bytes left; 48 bytes
    // are slot 0 alone, giving no entry and no note.
    const Case cases[] = {
        {0, 0, "пуст"},
        {20, 0, "короче одной записи"},
        {48, 0, nullptr},
        {48 * 3 + 10, 2, "неполная последняя запись (10 байт)"},
        {4096, 84, "не кратно 48"},  // besthashs.dat: 32-byte records read as 48
    };
    for (const Case& c : cases) {
        testsupport::WorkDir wd;
        QByteArray data;
        // Whole records are appended until the size is reached or passed, and then the last one is
        // cut short; for 0 bytes nothing is appended.
        for (int i = 0; data.size() < c.bytes; ++i)
            data += record({uint32_t(i), 0, 0, 0}, hashOfLevel(20, uint32_t(i)));
        data.truncate(c.bytes);
        wd.writeFile(QStringLiteral("newhashs/besthashs.dat"), data);

        HashBase base;
        const LoadResult r = base.LoadHashBase(kFolder);
        EXPECT_EQ(base.entryCount(), c.entries) << c.bytes;
        if (c.note) {
            // Each faulty size yields exactly one note, and that note names the file by its
            // folder-relative path.
            ASSERT_EQ(r.notes.size(), 1) << c.bytes;
            EXPECT_TRUE(r.notes[0].contains(QString::fromUtf8(c.note))) << r.notes[0].toStdString();
            EXPECT_TRUE(r.notes[0].contains(QStringLiteral("newhashs/besthashs.dat")));
        } else {
            EXPECT_TRUE(r.notes.isEmpty());
        }
    }
}

TEST(HashBase, FifosDevicesAndOddNamesAreReportedAndTheRestIsLoaded)
{
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("newhashs/a.dat"), table({hashOfLevel(20, 1), hashOfLevel(21, 2)}, 10));
    GuardedFifo fifo(QStringLiteral("newhashs/b.dat"));
    // c.dat points at a character device, and d.dat at a target that does not exist, so d.dat is
    // listed but cannot be opened.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), QStringLiteral("newhashs/c.dat")));
    ASSERT_TRUE(QFile::link(QStringLiteral("gone.dat"), QStringLiteral("newhashs/d.dat")));
    // The name holds a byte that is not valid UTF-8, followed by a valid é; the notes and
    // sourceFile show the bad byte as the text \xFF and keep the é.
    const RawNamedFile odd("newhashs/e\xFF\xC3\xA9.dat", table({hashOfLevel(22, 3)}, 20));
    wd.writeFile(QStringLiteral("newhashs/f.dat"), table({hashOfLevel(23, 4)}, 30));

    HashBase base;
    const LoadResult r = base.LoadHashBase(kFolder);
    fifo.release();
    EXPECT_FALSE(fifo.fired()) << "the load waited on the FIFO";
    const QString notes = r.notes.join(u'\n');
    // b, c and d count as unreadable; the odd-named file only draws a note and is read, so a, e
    // and f make the three files.
    EXPECT_EQ(r.unreadable, 3) << notes.toStdString();
    EXPECT_EQ(r.files, 3);
    EXPECT_FALSE(r.cancelled);
    ASSERT_EQ(base.entryCount(), 4);
    EXPECT_EQ(base.entry(1).key, (Words128{11, 0, 0, 0}));
    EXPECT_EQ(base.entry(2).key, (Words128{20, 0, 0, 0}));  // the file with the odd name is read
    EXPECT_EQ(base.entry(3).key, (Words128{30, 0, 0, 0}));

    const QString oddName = QStringLiteral("newhashs/e\\xFFé.dat");
    EXPECT_EQ(base.sourceFile(2), oddName);
    for (const QString& expected :
         {QStringLiteral("Файл newhashs/b.dat пропущен: не обычный файл (именованный канал)"),
          QStringLiteral("Файл newhashs/c.dat пропущен: не обычный файл (символьное устройство)"),
          QStringLiteral("Файл newhashs/d.dat не открыт"),
          QStringLiteral("Имя файла %1 не в кодировке UTF-8").arg(oddName)})
        EXPECT_TRUE(notes.contains(expected)) << expected.toStdString() << "\n" << notes.toStdString();
    // Skipped special files are reported by their kind, not as empty files.
    EXPECT_FALSE(notes.contains(QStringLiteral("пуст"))) << notes.toStdString();
}

TEST(HashBase, OpeningRefusesWhatIsNotARegularFileWithoutWaiting)
{
    // The check after opening, for a file that changed its type since it was listed.
    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("plain.dat"), QByteArray(48, 0));
    GuardedFifo fifo(QStringLiteral("fifo.dat"));
    struct Case
    {
        QByteArray path;
        const char* error;
    };
    // Only the plain file opens. The pipe, the device given by its absolute path, the folder "."
    // and the missing file each fail, leave the QFile closed and put their kind or the system's
    // error text in error.
    const Case cases[] = {
        {"plain.dat", nullptr}, {"fifo.dat", "именованный канал"}, {"/dev/null", "символьное устройство"},
        {".", "папка"},         {"missing.dat", "No such file"},
    };
    for (const Case& c : cases) {
        QFile file;
        QString error;
        EXPECT_EQ(openRegularFile(c.path, file, error), c.error == nullptr) << c.path.constData();
        EXPECT_EQ(file.isOpen(), c.error == nullptr);
        if (c.error)
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        else
            EXPECT_EQ(file.readAll().size(), 48);
    }
    fifo.release();
    EXPECT_FALSE(fifo.fired());
}

TEST(HashBase, FilesOfSeveralTablesGiveTheirFirstTableLikeSingleTableFiles)
{
    // As the terminal appends them: table after table in one file. Only the first
    // table is read; a first table without an empty slot runs on into the second.
    QList<QList<Words128>> firsts;
    for (int f = 0; f < 4; ++f) {
        QList<Words128> hashes;
        for (int i = 0; i < (f == 3 ? 17 : 255); ++i)
            hashes << hashOfLevel(15 + (i + f) % 11, uint32_t(f * 1000 + i));
        firsts << hashes;
    }
    const QList<Words128> later = {hashOfLevel(40, 7), hashOfLevel(41, 8)};
    auto load = [&](int tablesPerFile, bool fullFirstTable) {
        testsupport::WorkDir wd;
        for (int f = 0; f < firsts.size(); ++f) {
            QByteArray bytes = table(firsts[f], uint32_t(f * 1000));
            if (fullFirstTable && f == 0)
                bytes.replace(256 * 48, 48, record({0xF011u, 0, 0, 0}, hashOfLevel(30, 9), 0x77));
            for (int t = 1; t < tablesPerFile; ++t)
                bytes += table(later, uint32_t(90000 + t));
            wd.writeFile(QStringLiteral("newhashs/h_%1.dat").arg(f), bytes);
        }
        HashBase base;
        const LoadResult r = base.LoadHashBase(kFolder);
        EXPECT_EQ(r.unreadable, 0);
        std::vector<std::pair<Loaded, uint16_t>> out;
        for (qsizetype i = 0; i < base.entryCount(); ++i)
            out.push_back({{base.entry(i).key, base.entry(i).hash, base.levelAt(i)}, base.tag(i)});
        return out;
    };
    const auto single = load(1, false);
    ASSERT_EQ(single.size(), 3u * 255 + 17);
    // With 3 or 40 tables per file, the entries, levels and tags are the same as with one table: 3
    // * 255 + 17 = 782 of them.
    EXPECT_EQ(load(3, false), single);
    EXPECT_EQ(load(40, false), single);

    // Slot 256 in use: the second table's slot 0 and its hashes follow, up to its first empty slot.
    const auto runOn = load(3, true);
    // The run-on adds slot 256, the second table's slot 0 and its two hashes as entries 255 to
    // 258, so file 1's first entry moves from 255 to 259.
    ASSERT_EQ(runOn.size(), single.size() + 1 + 1 + later.size());
    EXPECT_EQ(runOn[255].first.key, (Words128{0xF011u, 0, 0, 0}));
    EXPECT_EQ(runOn[255].second, 0x77);
    EXPECT_EQ(runOn[256].first.key, (Words128{0xBE57u, 0, 0, 0}));
    EXPECT_EQ(runOn[258].first.hash, later[1]);
    EXPECT_EQ(runOn[259], single[255]);
}

TEST(HashBase, CancelStopsBetweenFiles)
{
    testsupport::WorkDir wd;
    for (int f = 0; f < 5; ++f)
        wd.writeFile(QStringLiteral("newhashs/h_%1.dat").arg(f),
                     table({hashOfLevel(20, uint32_t(f)), hashOfLevel(21, 1)}));
    struct Case
    {
        bool whileCounting;
        int afterFile;
        int files;
        qsizetype entries;
    };
    // Cancelling at file 2 while counting stops before any file is read; at file 2 while reading,
    // two files of 2 entries each are kept; at file 5, the last one, nothing is left to stop.
    const Case cases[] = {{true, 2, 0, 0}, {false, 2, 2, 4}, {false, 5, 5, 10}};
    for (const Case& c : cases) {
        std::atomic<bool> cancel{false};
        HashBase base;
        const LoadResult r = base.LoadHashBase(
            kFolder,
            [&](const LoadProgress& p) {
                // The flag is raised from inside the progress report for the chosen phase and
                // file, and the load only notices it afterwards.
                if (p.counting == c.whileCounting && p.fileNumber == c.afterFile)
                    cancel = true;
            },
            &cancel);
        // Cancelled after the last file, nothing is left to stop.
        EXPECT_EQ(r.cancelled, c.afterFile < 5) << c.whileCounting << c.afterFile;
        EXPECT_EQ(r.files, c.files);
        EXPECT_EQ(base.entryCount(), c.entries);
        EXPECT_EQ(r.entries, c.entries);
    }
}

TEST(HashBase, MissingFolderAndEntryLimit)
{
    testsupport::WorkDir wd;
    HashBase base;
    LoadResult r = base.LoadHashBase(kFolder);
    // With no folder, the load reports it in one note and leaves the list empty; listing an empty
    // list gives top -1.
    EXPECT_TRUE(r.folderMissing);
    EXPECT_EQ(r.notes.size(), 1);
    EXPECT_EQ(base.entryCount(), 0);
    EXPECT_EQ(base.ListByLevel().top, -1);
    EXPECT_EQ(base.SortEntries(), 1);  // one pass over nothing, without exchanges

    QList<Words128> hashes;
    for (uint32_t i = 0; i < 30; ++i)
        hashes << hashOfLevel(20, i);
    wd.writeFile(QStringLiteral("newhashs/a.dat"), table(hashes));
    wd.writeFile(QStringLiteral("newhashs/b.dat"), table(hashes));
    // The constructor argument caps the entries: two files of 30 would give 60, but the load stops
    // at 40 and one note names the cap.
    HashBase small(40);
    r = small.LoadHashBase(kFolder);
    EXPECT_EQ(small.entryCount(), 40);
    ASSERT_EQ(r.notes.size(), 1);
    EXPECT_TRUE(r.notes[0].contains(QStringLiteral("40")));
}

TEST(HashBase, ListingOfLevels20And19And7)
{
    testsupport::WorkDir wd;
    QList<Words128> hashes;
    for (uint32_t i = 0; i < 12; ++i)
        hashes << hashOfLevel(i % 3 == 0 ? 20 : i % 3 == 1 ? 19 : 7, 1000 - i);
    wd.writeFile(QStringLiteral("newhashs/h_1.dat"), table(hashes));
    HashBase base;
    base.LoadHashBase(kFolder);
    ASSERT_EQ(base.entryCount(), 12);

    // Unsorted, the rows come in list order.
    Listing l = base.ListByLevel();
    EXPECT_EQ(l.top, 20);
    // Tab t lists level top - t: row 0 holds level 20, row 1 holds level 19, and tab 11 reaches
    // only level 9.
    EXPECT_EQ(l.rows[0], (std::vector<uint32_t>{0, 3, 6, 9}));
    EXPECT_EQ(l.rows[1], (std::vector<uint32_t>{1, 4, 7, 10}));
    for (int tab = 2; tab < kListedLevels; ++tab)
        EXPECT_TRUE(l.rows[static_cast<size_t>(tab)].empty()) << tab;  // level 7 is below 20 - 11
    EXPECT_EQ(l.levelOfTab(11), 9);

    // Sorted, each level's rows run in hash order.
    base.SortEntries();
    l = base.ListByLevel();
    ASSERT_EQ(l.rows[0].size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(mining::hashLess(base.entry(l.rows[0][i - 1]).hash, base.entry(l.rows[0][i]).hash));
    for (uint32_t row : l.rows[1])
        EXPECT_EQ(base.levelAt(row), 19);
}

TEST(HashBase, ListingStartsAt127AndReloadForgetsOldLevels)
{
    testsupport::WorkDir wd;
    // Entry 0 has an all-zero hash and entry 1 is at level 127; the top is 127 and row 0 holds
    // only entry 1, so the zero hash is not listed.
    wd.writeFile(QStringLiteral("newhashs/a.dat"), table({{0, 0, 0, 0}, hashOfLevel(127, 1), hashOfLevel(100, 5)}));
    HashBase base;
    base.LoadHashBase(kFolder);
    Listing l = base.ListByLevel();
    EXPECT_EQ(l.top, 127);
    EXPECT_EQ(l.rows[0].size(), 1u);
    EXPECT_EQ(l.rows[0].front(), 1u);

    // A second load of other tables must not list levels only the first one had.
    wd.writeFile(QStringLiteral("newhashs/a.dat"), table({hashOfLevel(22, 1), hashOfLevel(21, 2)}));
    // Levels are rebuilt on each load: level 127 from the first file is gone, and the top becomes
    // 22, with level 21 in row 1.
    base.LoadHashBase(kFolder);
    EXPECT_FALSE(base.levelPresent(127));
    l = base.ListByLevel();
    EXPECT_EQ(l.top, 22);
    EXPECT_EQ(l.rows[1].size(), 1u);
}

class SortLikeBubble : public ::testing::TestWithParam<int>
{ };

TEST_P(SortLikeBubble, SameOrderAndPassCount)
{
    // Distributions: 0 random, 1 few distinct hashes (many equal, different keys),
    // 2 already sorted, 3 reversed, 4 all equal, 5 one small entry at the end.
    const int kind = GetParam();
    std::mt19937 rng(static_cast<uint32_t>(kind * 31 + 7));
    QList<Words128> hashes;
    const int n = 700;
    for (int i = 0; i < n; ++i) {
        const uint32_t x = static_cast<uint32_t>(rng());
        switch (kind) {
        case 0:
            hashes << hashOfLevel(15 + int(x % 12), x);
            break;
        case 1:
            hashes << hashOfLevel(18, x % 5);
            break;
        case 2:
            hashes << Words128{uint32_t(i), 0, 0, 0x10};
            break;
        case 3:
            hashes << Words128{uint32_t(n - i), 0, 0, 0x10};
            break;
        case 4:
            hashes << hashOfLevel(17, 42);
            break;
        default:
            hashes << (i == n - 1 ? Words128{1, 0, 0, 0} : Words128{uint32_t(i), 0, 0, 0x10});
            break;
        }
    }
    testsupport::WorkDir wd;
    // Several files, so place-bound source files and tags can be checked.
    for (int f = 0; f < 3; ++f) {
        // Each file opens with an empty slot-0 record and has no trailing empty slot, so the three
        // files give 250 + 250 + 200 = 700 entries.
        QByteArray t = record({}, {0, 0, 0, 0});
        for (int i = f * 250; i < std::min(n, (f + 1) * 250); ++i)
            t += record({uint32_t(i), uint32_t(f), 0, 0}, hashes[i], uint16_t(i));
        wd.writeFile(QStringLiteral("newhashs/t%1.dat").arg(f), t);
    }
    HashBase base;
    base.LoadHashBase(kFolder);
    ASSERT_EQ(base.entryCount(), n);
    std::vector<Loaded> expected = entriesOf(base);
    const qint64 expectedPasses = bubbleSort(expected);
    std::vector<QString> sourcesBefore;
    for (qsizetype i = 0; i < n; ++i)
        sourcesBefore.push_back(base.sourceFile(i));

    // The sort must match the reference pass count and order, equal hashes included; kinds 1 and 4
    // have equal hashes under different keys.
    EXPECT_EQ(base.SortEntries(), expectedPasses);
    EXPECT_EQ(entriesOf(base), expected);
    for (qsizetype i = 0; i < n; ++i) {
        // Source files and tags stay with their positions, not with the entries: after the sort,
        // position i still names its old file and has tag i.
        EXPECT_EQ(base.sourceFile(i), sourcesBefore[static_cast<size_t>(i)]);
        EXPECT_EQ(base.tag(i), uint16_t(i));
    }
    // Sorting again changes nothing and takes one pass.
    EXPECT_EQ(base.SortEntries(), 1);
    EXPECT_EQ(entriesOf(base), expected);
}

INSTANTIATE_TEST_SUITE_P(Distributions, SortLikeBubble, ::testing::Range(0, 6));

TEST(HashBase, PassCountOfSmallLists)
{
    struct Case
    {
        std::vector<uint32_t> hashes;  // W3 only
        qint64 passes;
    };
    const Case cases[] = {
        {{}, 1},        {{5}, 1},       {{1, 2, 3}, 1},       {{2, 1}, 2},
        {{3, 2, 1}, 3}, {{2, 3, 1}, 2}, {{9, 1, 2, 3, 4}, 5}, {{2, 2, 1}, 2},
    };
    for (const Case& c : cases) {
        std::vector<Loaded> v;
        std::vector<Entry> sorted;
        for (size_t i = 0; i < c.hashes.size(); ++i) {
            // The third field is set to the start position before the stable sort, so it carries
            // each entry's old place into bubblePassCount.
            v.push_back({{uint32_t(i), 0, 0, 0}, {0, 0, 0, c.hashes[i]}, 0});
            sorted.push_back({{uint32_t(i), 0, 0, 0}, {0, 0, 0, c.hashes[i]}, uint32_t(i)});
        }
        // Sorting stably by W3 alone keeps equal hashes in their old order, as the reference's
        // strict comparison does. {2, 2, 1} takes 2 passes: pass 1 gives {1, 2, 2}, and pass 2
        // changes nothing.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Entry& a, const Entry& b) { return a.hash[3] < b.hash[3]; });
        EXPECT_EQ(bubblePassCount(sorted), c.passes);
        // Example {9, 1, 2, 3, 4}: the backward walk moves 9 only one place per pass, so four
        // moving passes plus the final one make 5.
        EXPECT_EQ(bubbleSort(v), c.passes);
    }
}
