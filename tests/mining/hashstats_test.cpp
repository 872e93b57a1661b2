// Found-hash statistics: recording, the sliced sort, the best list, the threshold and the state files.
#include "mining/hashstats.h"

#include "common/dates.h"
#include "common/errors.h"
#include "tests/mining/mining_test_util.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <random>

using namespace mining;
using common::Words128;

namespace {

// kOnes is the largest possible hash. A missing state file leaves it in the table and in unused
// best slots.
constexpr Words128 kOnes = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// The fixed clock makes FoundAt comparable exactly. Members are built in declaration order, so
// state, tones and clock already exist when stats takes them.
class HashStatsTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(10, 0))};
    miningtest::CapturedTones tones;
    MiningState state;
    HashStats stats{state, tones, clock};

    // SaveTable throws when newhashs is missing, so both folders are created before every test.
    void SetUp() override { wd.makeDirs({QStringLiteral("newhashs"), QStringLiteral("base")}); }

    // The key is {n, 0, 0, 0}. The hash has W0 = n and a nonzero W1, so it passes the zero-word
    // filter of MergeIntoBest. Equal levels therefore order by n.
    static FoundHash found(uint32_t n, int level)
    {
        return {{n, 0, 0, 0}, {n, 0x5A5A, 0xFFFFFFFFu, miningtest::topWordOfLevel(level)}, level};
    }
};

// The literal pass order, written plainly over the 32-character texts: one tick at a
// time, each starting an unmarked pass at slot 0, at most 10001 steps a tick.
std::vector<FoundHashRecord> referenceSort(std::vector<FoundHashRecord> t, int* ticks)
{
    // gap starts at 256, so the first pass makes a single comparison, slot 0 against slot 256. The
    // next index, 256, would pass slot 256, which wraps the pass and drops gap to 255. A pass at
    // gap g makes floor(256 / g) comparisons.
    int gap = 256;
    *ticks = 0;
    for (bool done = false; !done;) {
        ++*ticks;
        int i = 0, steps = 0;
        bool mark = false;
        for (;;) {
            // The comparison uses the hex texts, so the order is text order.
            // OrderIsTheOrderOfTheTexts shows this equals hashLess.
            if (common::Hex128(t[i].Hash) > common::Hex128(t[i + gap].Hash)) {
                std::swap(t[i], t[i + gap]);
                // Any swap clears mark. Sorting therefore ends only after a whole gap-1 pass with
                // no swap.
                mark = false;
            }
            i += gap;
            steps += 1;
            // The pass ends when the next comparison would go past slot 256; i returns to 0.
            if (i + gap > 256) {
                i = 0;
                if (mark) {
                    done = true;
                    break;
                }
                gap = gap - 1;
                if (gap == 0) {
                    gap = 1;
                    mark = true;
                }
            }
            // gap survives into the next tick, but i, steps and mark do not. A gap-1 pass cut here
            // therefore has to be repeated in full.
            if (steps > 10000)
                break;
        }
    }
    return t;
}

}  // namespace

TEST_F(HashStatsTest, RecordsFoundHashesAndStartsUploadsEvery16OrAfter720Seconds)
{
    stats.SoundOn = true;
    for (uint32_t n = 1; n <= 15; ++n)
        EXPECT_EQ(stats.RecordFound(found(n, 15 + int(n % 3)), 0), HashStats::Recorded::Continue);
    // The 16th found hash starts an upload even though 719 seconds is below the time limit.
    EXPECT_EQ(stats.RecordFound(found(16, 15), 719), HashStats::Recorded::Upload);
    EXPECT_EQ(stats.UploadStart, 0);
    EXPECT_EQ(stats.NewSinceUpload, 16);
    EXPECT_EQ(stats.FoundCount, 16);
    EXPECT_EQ(stats.Table[4].Key, (Words128{5, 0, 0, 0}));
    EXPECT_EQ(stats.SlotLevel[4], 17);
    EXPECT_DOUBLE_EQ(stats.Table[4].FoundAt, common::toDaySerial(clock.now()));
    EXPECT_FALSE(stats.TableSaved);
    EXPECT_EQ(stats.FoundTotal, 16u);
    EXPECT_EQ(tones.tones().size(), 16);
    EXPECT_EQ(tones.tones()[0], (miningtest::Tone{2000, 3, 75}));

    // After 720 seconds without an upload any found hash starts one.
    stats.NewSinceUpload = 0;
    EXPECT_EQ(stats.RecordFound(found(17, 15), 100), HashStats::Recorded::Continue);
    EXPECT_EQ(stats.RecordFound(found(18, 15), 720), HashStats::Recorded::Upload);
    EXPECT_EQ(stats.UploadStart, 2);
    // The smallest hash so far: the first of the highest level.
    EXPECT_EQ(stats.BestOfQuantum, common::Hex128(found(2, 17).hash));
}

TEST_F(HashStatsTest, TheSameHashTwiceInARowIsRecordedOnce)
{
    EXPECT_EQ(stats.RecordFound(found(7, 20), 0), HashStats::Recorded::Continue);
    EXPECT_EQ(stats.RecordFound(found(7, 20), 0), HashStats::Recorded::Duplicate);
    EXPECT_EQ(stats.FoundCount, 1);
    EXPECT_EQ(stats.LastFoundText, QString(32, QLatin1Char('0')));
    // A third time it counts again: only a repeat in a row is dropped.
    EXPECT_EQ(stats.RecordFound(found(7, 20), 0), HashStats::Recorded::Continue);
    EXPECT_EQ(stats.FoundCount, 2);
    // A repeat that is not in a row counts toward FoundCount again.
    EXPECT_EQ(stats.BestOfQuantum, common::Hex128(found(7, 20).hash));
}

TEST_F(HashStatsTest, SlicedSortEqualsAPlainSortAndThePassOrder)
{
    std::mt19937 rng(42);
    // The keys are slot numbers, so hashes that tie can still be told apart by key. The levels are
    // s % 128, so after sorting each slot's level must equal its key's W0 % 128.
    for (int s = 0; s < HashStats::kSlots; ++s) {
        FoundHashRecord& r = stats.Table[size_t(s)];
        r.Key = {uint32_t(s), 0, 0, 0};
        // Few distinct hashes, so equal hashes with different keys show the exact order.
        r.Hash = {uint32_t(rng() % 4), 0, uint32_t(rng() % 3), uint32_t(rng() % 50)};
        stats.SlotLevel[size_t(s)] = uint8_t(s % 128);
    }
    const std::vector<FoundHashRecord> before(stats.Table.begin(), stats.Table.end());
    int referenceTicks = 0;
    const std::vector<FoundHashRecord> expected = referenceSort(before, &referenceTicks);

    // SortTableSlice returns true on the tick that finishes. ticks starts at 1 because that
    // finishing call is not counted by the loop, just as referenceSort counts its last tick.
    stats.startSort();
    int ticks = 1;
    while (!stats.SortTableSlice())
        ++ticks;
    EXPECT_EQ(ticks, referenceTicks);
    // More than one tick shows the 10001-step cut actually happened.
    EXPECT_GT(ticks, 1);
    for (int s = 0; s < HashStats::kSlots; ++s) {
        ASSERT_EQ(stats.Table[size_t(s)], expected[size_t(s)]) << "slot " << s;
        EXPECT_EQ(stats.SlotLevel[size_t(s)], stats.Table[size_t(s)].Key[0] % 128) << "level moves with its slot";
    }
    // Only the hashes are compared with the stable sort, since the sequence of sorted hashes is
    // the same whatever order ties take.
    std::vector<FoundHashRecord> plain = before;
    std::stable_sort(plain.begin(), plain.end(),
                     [](const auto& a, const auto& b) { return common::Hex128(a.Hash) < common::Hex128(b.Hash); });
    for (int s = 0; s < HashStats::kSlots; ++s)
        EXPECT_EQ(stats.Table[size_t(s)].Hash, plain[size_t(s)].Hash);
}

TEST_F(HashStatsTest, AFullTableRaisesTheThresholdToTheWeakestBestAboveFive)
{
    // With no state files, LoadHashState gives level-0 best entries and a threshold of 15.
    stats.LoadHashState();  // no files: default best entries of level 0
    EXPECT_TRUE(stats.BestChanged);
    EXPECT_EQ(stats.threshold(), 15);
    for (int s = 1; s <= 128; ++s)
        EXPECT_EQ(stats.Best[size_t(s)].Level, 0);

    // 256 found hashes of levels 15..30; one slot has a zero word and must stay out.
    for (uint32_t n = 0; n < 256; ++n)
        stats.RecordFound(found(n + 1, 15 + int(n % 16)), 0);
    // Slot 100 held key 101, of level 19; its hash now has a zero W1, so merging must skip it.
    // Slot 256 gets the largest hash, so it sorts last.
    stats.Table[100].Hash = {5, 0, 0x77, 0x00000100};
    stats.Table[256].Hash = kOnes;
    stats.startSort();
    while (!stats.SortTableSlice()) { }
    // tones is cleared so only the tones of the merge are checked below.
    tones.clear();
    stats.MergeIntoBest();
    EXPECT_TRUE(stats.BestChanged);
    for (int s = 1; s <= 128; ++s)
        EXPECT_NE(stats.Best[size_t(s)].Hash[1], 0u) << "a hash with a zero word was merged";
    for (int s = 1; s < 128; ++s)
        EXPECT_FALSE(hashLess(stats.Best[size_t(s + 1)].Hash, stats.Best[size_t(s)].Hash));
    // 255 usable hashes, 16 of each level from 30 down: the 128 best reach down to level 23.
    EXPECT_EQ(stats.Best[1].Level, 30);
    EXPECT_EQ(stats.Best[128].Level, 23);
    EXPECT_EQ(stats.threshold(), 23);
    EXPECT_TRUE(stats.thresholdFound());
    // Best[0] takes the sorted table's first slot, the smallest hash.
    EXPECT_EQ(stats.Best[0].Hash, stats.Table[0].Hash);
    const QList<miningtest::Tone> t = tones.tones();
    EXPECT_TRUE(t.contains(miningtest::Tone{500, 5, 50}));
    EXPECT_TRUE(t.contains(miningtest::Tone{1000, 60, 40}));
}

TEST_F(HashStatsTest, UnusedSlotsAfterAStateFileHoldZeroHashesSortedFirstAndSkipped)
{
    // cur_hash.dat is 144 zero bytes, so after loading, slot 256 holds a zero hash instead of
    // kOnes.
    wd.writeFile(QStringLiteral("newhashs/cur_hash.dat"), QByteArray(144, '\0'));
    stats.LoadHashState();
    EXPECT_EQ(stats.Table[256].Hash, (Words128{0, 0, 0, 0}));
    stats.RecordFound(found(9, 18), 0);
    stats.startSort();
    while (!stats.SortTableSlice()) { }
    // Zero hashes sort first, so the one real hash ends in slot 256.
    EXPECT_EQ(stats.Table[0].Hash, (Words128{0, 0, 0, 0}));
    EXPECT_EQ(stats.Table[256].Key, (Words128{9, 0, 0, 0}));
    // The merge skips zero hashes. Best[1] gets the real hash and Best[2] keeps the default kOnes.
    stats.MergeIntoBest();
    EXPECT_EQ(stats.Best[1].Hash, found(9, 18).hash);
    EXPECT_EQ(stats.Best[2].Hash, kOnes);
    // No slot 2..128 above level 5: the threshold ends as slot 2's level.
    EXPECT_EQ(stats.threshold(), 0);
    EXPECT_FALSE(stats.thresholdFound());
}

TEST_F(HashStatsTest, StateFilesMatchAnIndependentWriterAndLoadBack)
{
    // The program's side, from the inputs the script uses.
    state.setKeyCounter({0x89ABCDEF, 3, 0, 0});
    // 5 * 4294967295 + 17 = 21474836492, beyond 32 bits, so the total must round-trip as 64 bits.
    stats.FoundTotal = 5ull * 4294967295ull + 17;
    stats.GeneratorSeconds = 123456;
    for (int s = 1; s <= 128; ++s)
        stats.Best[size_t(s)] = {{uint32_t(s * 3), uint32_t(0x1000 * s), 0xFFFF0000u | uint32_t(s), uint32_t(s)},
                                 45000.25 + s,
                                 uint8_t(s % 100)};
    stats.BestChanged = true;
    for (int l = 0; l < 128; ++l)
        stats.LevelCounts[size_t(l)] = {uint32_t(l * 10 + 1), uint32_t(l * 10 + 2), uint32_t(l * 10 + 3),
                                        uint32_t(l * 10 + 4), uint32_t(l * 10 + 5)};
    // A value near the top of uint32 checks that Days round-trips unsigned.
    stats.LevelCounts[127].Days = 0xFFFFFFF0u;
    auto fillTable = [&](uint32_t first) {
        for (int s = 0; s < 257; ++s)
            stats.Table[size_t(s)] = {
                {first + s, 0, 0, 0x80000000u}, {~uint32_t(s), uint32_t(s), 0, 0xFFFF}, 45393.5 + s / 1000.0, {}};
    };
    // The first save passes true and begins the file named from the key counter, which here is
    // h_...389ABCDEF. The second passes false and starts no new file.
    fillTable(0);
    stats.SaveTable(true);
    fillTable(1000);
    stats.SaveTable(false);
    stats.SaveHashState();
    for (int i = 0; i < kBlockSlots; ++i)
        state.BlockDone[size_t(i)] = i % 3 == 0 && i < 256 ? 1 : 0;
    for (int i = 0; i < kClusterSlots; ++i)
        state.ClusterBlocks[size_t(i)] = uint32_t(i * 7 % 257);
    state.BlocksSaved = false;
    stats.SaveBlockState();
    EXPECT_TRUE(state.BlocksSaved.load());

    QProcess p;
    // python3 -I runs the fixture isolated from environment variables and the user site folder.
    // The fixture writes the same files under wd/py.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-I"), testsupport::sourcePath(QStringLiteral("tests/mining/hashfiles_fixture.py")),
             wd.path() + QStringLiteral("/py")});
    // The process gets 60 seconds, and its stderr is shown on failure.
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
    const QStringList files = {
        QStringLiteral("newhashs/cur_hash.dat"), QStringLiteral("newhashs/besthashs.dat"),
        QStringLiteral("newhashs/hcount.dat"),   QStringLiteral("newhashs/h_00000000000000000000000389ABCDEF.dat"),
        QStringLiteral("base/blocks.dat"),       QStringLiteral("base/klasters.dat")};
    for (const QString& f : files) {
        const QByteArray ours = wd.readFile(f);
        EXPECT_FALSE(ours.isEmpty()) << f.toStdString();
        EXPECT_EQ(ours, wd.readFile(QStringLiteral("py/") + f)) << f.toStdString();
    }

    // Loading the script's files gives the inputs back.
    MiningState loadedState;
    HashStats loaded(loadedState, tones, clock);
    // The load works on paths relative to the current folder, so that folder is switched to the
    // fixture's output and then restored.
    QDir::setCurrent(wd.path() + QStringLiteral("/py"));
    EXPECT_TRUE(loaded.LoadHashState().isEmpty());
    EXPECT_TRUE(loaded.LoadBlockState().isEmpty());
    QDir::setCurrent(wd.path());
    EXPECT_EQ(loadedState.keyCounter(), (Words128{0x89ABCDEF, 3, 0, 0}));
    EXPECT_EQ(loaded.FoundTotal, 5ull * 4294967295ull + 17);
    EXPECT_EQ(loaded.GeneratorSeconds, 123456u);
    // A load that succeeds leaves BestChanged false; the defaults set it true, as the threshold
    // test shows.
    EXPECT_FALSE(loaded.BestChanged);
    for (int s = 1; s <= 128; ++s) {
        EXPECT_EQ(loaded.Best[size_t(s)].Hash, stats.Best[size_t(s)].Hash);
        EXPECT_EQ(loaded.Best[size_t(s)].Level, stats.Best[size_t(s)].Level);
        EXPECT_DOUBLE_EQ(loaded.Best[size_t(s)].FoundAt, stats.Best[size_t(s)].FoundAt);
    }
    EXPECT_EQ(loaded.LevelCounts[127].Days, 0xFFFFFFF0u);
    EXPECT_EQ(loaded.threshold(), 15);
    // 151 is 15 * 10 + 1, the first counter written for level 15.
    EXPECT_EQ(loadedState.AtThresholdCount.load(), 151u);
    EXPECT_EQ(loaded.Table[5].Hash, (Words128{0, 0, 0, 0}));
    EXPECT_EQ(loadedState.BlockDone[3].load(), 1);
    EXPECT_EQ(loadedState.BlockDone[4].load(), 0);
    // 4096 * 7 % 257 = 145, so the slots reach index 4096.
    EXPECT_EQ(loadedState.ClusterBlocks[4096].load(), uint32_t(4096 * 7 % 257));
    EXPECT_EQ(loadedState.ClusterNo.load(), 0);
}

TEST_F(HashStatsTest, MissingFilesGiveDefaultsAndDamagedOnesAreReportedAndKept)
{
    EXPECT_TRUE(stats.LoadHashState().isEmpty());
    EXPECT_EQ(stats.FoundTotal, 0u);
    EXPECT_EQ(stats.Table[0].Hash, kOnes);
    EXPECT_EQ(stats.threshold(), 15);
    EXPECT_EQ(stats.LevelCounts[15].Total, 0u);
    EXPECT_TRUE(stats.LoadBlockState().isEmpty());
    // Missing block files are created full of zeros: 1001 bytes for blocks.dat and 16388 bytes for
    // klasters.dat.
    EXPECT_EQ(wd.readFile(QStringLiteral("base/blocks.dat")), QByteArray(1001, '\0'));
    EXPECT_EQ(wd.readFile(QStringLiteral("base/klasters.dat")), QByteArray(16388, '\0'));

    const QByteArray shortCur(100, '\x01');
    QByteArray badBest(4096, '\0');
    badBest[24] = char(200);  // level 200 of slot 1
    wd.writeFile(QStringLiteral("newhashs/cur_hash.dat"), shortCur);
    wd.writeFile(QStringLiteral("newhashs/besthashs.dat"), badBest);
    wd.writeFile(QStringLiteral("base/klasters.dat"), QByteArray(7, '\x02'));
    MiningState s2;
    HashStats st2(s2, tones, clock);
    const QStringList notices = st2.LoadHashState() + st2.LoadBlockState();
    // There are three notices: the short cur_hash.dat, the level of 200 in besthashs.dat and the
    // short klasters.dat.
    ASSERT_EQ(notices.size(), 3) << notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(notices[0].contains(QStringLiteral("cur_hash.dat")));
    // Because cur_hash.dat was rejected, the key counter stays zero and the table stays kOnes.
    EXPECT_EQ(s2.keyCounter(), (Words128{0, 0, 0, 0}));
    EXPECT_EQ(st2.Table[0].Hash, kOnes);
    EXPECT_EQ(st2.Best[1].Level, 0);
    EXPECT_TRUE(st2.BestChanged);
    // Nothing is overwritten until the next save.
    EXPECT_EQ(wd.readFile(QStringLiteral("newhashs/cur_hash.dat")), shortCur);
    EXPECT_EQ(wd.readFile(QStringLiteral("base/klasters.dat")), QByteArray(7, '\x02'));
    // The next block save writes klasters.dat back at its full size.
    st2.SaveBlockState();
    EXPECT_EQ(wd.readFile(QStringLiteral("base/klasters.dat")).size(), 16388);
}

TEST_F(HashStatsTest, TablesSavedWrapsAndTheNextTableBeginsANewFile)
{
    stats.TablesSaved = 254;
    state.setKeyCounter({1, 0, 0, 0});
    // From 254, one save wraps TablesSaved to 0.
    stats.SaveTable(true);
    EXPECT_EQ(stats.TablesSaved, 0);
    EXPECT_TRUE(stats.TableSaved);
    state.setKeyCounter({2, 0, 0, 0});
    // TablesSaved is 0, so this save starts a new file named from the counter value 2.
    stats.SaveTable(stats.TablesSaved == 0);
    EXPECT_EQ(stats.TableFileName, QStringLiteral("h_00000000000000000000000000000002"));
    // A table is 257 records of 48 bytes, 12336 bytes in all.
    EXPECT_EQ(QFile(QStringLiteral("newhashs/h_00000000000000000000000000000002.dat")).size(), 257 * 48);
    EXPECT_EQ(QFile(QStringLiteral("newhashs/h_00000000000000000000000000000001.dat")).size(), 257 * 48);
    // A missing folder is an error the caller sees; nothing is counted.
    QDir(QStringLiteral("newhashs")).removeRecursively();
    // TablesSaved stays 1 after the throw, so a failed save is not counted.
    EXPECT_THROW(stats.SaveTable(false), common::Error);
    EXPECT_EQ(stats.TablesSaved, 1);
}

TEST_F(HashStatsTest, CountsRollAndTheThresholdCountWraps)
{
    // Two level-20 finds. Each roll moves counts outward: they show in Min12 at the 4th roll, in
    // Hour at the 5th, in Day at the 25th, and in Days only after the 600th.
    stats.countFound(20);
    stats.countFound(20);
    for (int tick = 1; tick <= 600; ++tick) {
        stats.RollLevelCounts();
        const LevelCounter& c = stats.LevelCounts[20];
        if (tick == 4) {
            EXPECT_EQ(c.Min12, 2u);
        } else if (tick == 5) {
            EXPECT_EQ(c.Hour, 2u);
        } else if (tick == 25) {
            EXPECT_EQ(c.Day, 2u);
        } else if (tick == 599) {
            EXPECT_EQ(c.Days, 0u);
        }
    }
    EXPECT_EQ(stats.LevelCounts[20].Days, 2u);
    EXPECT_EQ(stats.LevelCounts[20].Total, 2u);

    // A find at the threshold level returns false and raises AtThresholdCount to 1. At
    // kAtThresholdLimit the next one returns true and clears level 15's counters and the count.
    EXPECT_FALSE(stats.countFound(15));
    EXPECT_EQ(state.AtThresholdCount.load(), 1u);
    state.AtThresholdCount = kAtThresholdLimit;
    EXPECT_TRUE(stats.countFound(15));
    EXPECT_EQ(stats.LevelCounts[15].Total, 0u);
    EXPECT_EQ(stats.LevelCounts[15].Min12, 0u);
    EXPECT_EQ(state.AtThresholdCount.load(), 0u);
}

TEST(HashStatsTexts, ThresholdTextAndSubLevelLetters)
{
    // The text shows the given number of zero bits before the 1.
    EXPECT_EQ(ThresholdText(3), QStringLiteral("0b0001... [3zero]"));
    EXPECT_EQ(ThresholdText(0), QStringLiteral("0b1... [0zero]"));
    MiningState state;
    miningtest::CapturedTones tones;
    // This HashStats is built without a clock argument.
    HashStats stats(state, tones);
    // Only levels 15 through 38 have a letter; 14 and 39 give an empty string.
    EXPECT_EQ(stats.subLevelLetter(15), QStringLiteral("X"));
    EXPECT_EQ(stats.subLevelLetter(38), QStringLiteral("A"));
    EXPECT_EQ(stats.subLevelLetter(39), QString());
    EXPECT_EQ(stats.subLevelLetter(14), QString());
}
