// The mining controller: generation through the thread, uploads, the table cycle, clusters, CTQ, read-outs.
#include "mining/miningcontroller.h"

#include "common/dates.h"
#include "mining/hashcart.h"
#include "mining/hashlevel.h"
#include "platform/runmarker.h"
#include "tessary/core/hashbase.h"
#include "tests/mining/mining_test_util.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mining;
using common::Words128;

namespace {

// One captured chatMessageRequested call: the text and the mode it was sent with.
struct Sent
{
    QString text;
    int mode;
};

// A controller built on captured tones, a fixed clock and a private atom store. Its chat requests
// collect in sent and its log lines in log. Tests drive its timer slots by hand or wait on its
// thread.
class ControllerTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    common::FixedClock clock{QDateTime(QDate(2025, 4, 13), QTime(10, 0))};
    miningtest::CapturedTones tones;
    QTemporaryDir atomDir;
    platform::GlobalAtoms atoms{atomDir.path()};
    std::unique_ptr<MiningController> mc;
    QList<Sent> sent;
    QStringList log;

    void SetUp() override
    {
        // newhashs and base are created because the code under test creates no folders, as the
        // found-hash tests show.
        wd.makeDirs({QStringLiteral("newhashs"), QStringLiteral("base")});
        mc = std::make_unique<MiningController>(tones, clock, &atoms);
        QObject::connect(mc.get(), &MiningController::chatMessageRequested, [this](const QString& t, int m) {
            sent.append({t, m});
        });
        QObject::connect(mc.get(), &MiningController::logLine, [this](const QString& l) { log << l; });
        mc->loadFiles();
        // PauseLevel is set after loadFiles, so a value loaded from the files cannot replace the
        // 0.
        mc->state().PauseLevel = 0;
    }
    // Resetting here destroys the controller and its thread while sent and log, declared after mc
    // and captured by its connections, still exist.
    void TearDown() override { mc.reset(); }

    // Starts generation the way the user and the servent do: button, request, answer.
    void startOnCluster(uint32_t cluster)
    {
        // Pressing the button with no cluster yet starts no thread; the first base tick asks the
        // servent for a cluster and clusterAssigned answers it.
        mc->SpeedButton43Click(true);
        ASSERT_EQ(mc->thread(), nullptr);
        mc->baseTick(1);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.last().text, QStringLiteral("#getklaster"));
        mc->clusterAssigned(cluster);
    }

    // Hashes the key's 32-character hex text with THashCart(5) and returns the level of the
    // result, the same hash the miner is expected to compute.
    static int levelOfKey(const Words128& key)
    {
        THashCart h(5);
        const QByteArray text = common::Hex128(key).toLatin1();
        h.Hash(text.constData(), 32);
        return LevelOf(h.hashWords());
    }
};

}  // namespace

TEST_F(ControllerTest, FoundHashesAreRecordedInOrderWithTheirLevelsAndUploadedBy16)
{
    startOnCluster(3);
    ASSERT_NE(mc->thread(), nullptr);
    mc->stats().setThreshold(4);
    // TimerSendHashs starts once 16 hashes of level 4 or more have been found; until the group
    // goes out, the button is disabled, generation is off and the thread's find is not yet
    // acknowledged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->timers().TimerSendHashs->isActive(); }, 30000));
    HashStats& st = mc->stats();
    ASSERT_EQ(st.FoundCount, 16);
    EXPECT_FALSE(mc->generationButtonEnabled());
    EXPECT_FALSE(mc->state().GenerationOn.load());
    EXPECT_FALSE(mc->thread()->foundAck());

    // Every key from the cluster's start to the 16th found one, hashed the plain way.
    Words128 key = {0, 3, 0, 0};
    int slot = 0;
    // Walks the keys upward one by one; each key of level 4 or more must fill the next table slot
    // with its level, in order.
    while (slot < 16) {
        const int level = levelOfKey(key);
        if (level >= 4) {
            ASSERT_EQ(st.Table[size_t(slot)].Key, key) << "slot " << slot;
            EXPECT_EQ(st.SlotLevel[size_t(slot)], level);
            ++slot;
        }
        key = addToCounter(key, 1);
        // The bound stops the walk from running forever if the table does not match.
        ASSERT_LT(key[0], 100000u);
    }

    // The group goes out on the next tick and generation goes on.
    const qsizetype before = sent.size();
    // The group is each key's text followed by a space, then a tab, sent in mode 2.
    mc->SendKeyGroup();
    ASSERT_EQ(sent.size(), before + 1);
    QString group;
    for (int s = 0; s < 16; ++s)
        group += MiningController::keyText(st.Table[size_t(s)].Key) + QLatin1Char(' ');
    group += QLatin1Char('\t');
    EXPECT_EQ(sent.last().text, group);
    EXPECT_EQ(sent.last().mode, 2);
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("CTQ:0, Upload keys: ")));
    EXPECT_TRUE(mc->generationButtonDown());
    EXPECT_TRUE(mc->generationButtonEnabled());
    // After the upload generation resumes, so more hashes are found.
    EXPECT_TRUE(QTest::qWaitFor([&] { return st.FoundCount > 16; }, 30000));
}

// Twenty slots are filled; records 20 and 21 only continue. Five 144-second quantum ticks make 720
// seconds since the last upload, so record 22 asks for an upload that starts at 23 - 16 = 7.
TEST_F(ControllerTest, AfterSevenHundredTwentySecondsAFoundHashUploadsFromSixteenBeforeTheEnd)
{
    HashStats& st = mc->stats();
    for (int s = 0; s < 23; ++s)
        st.Table[size_t(s)].Key = {0xA00u + uint32_t(s), 0, 0, 0};
    st.FoundCount = 20;
    auto record = [&](uint32_t n) {
        return st.RecordFound({{0xA00u + n, 0, 0, 0}, {n, 1, 1, 0x100}, 20}, mc->SecondsSinceUpload);
    };
    EXPECT_EQ(record(20), HashStats::Recorded::Continue);
    EXPECT_EQ(record(21), HashStats::Recorded::Continue);
    for (int tick = 0; tick < 5; ++tick) {
        clock.advanceSecs(144);
        mc->QuantumTick();
    }
    EXPECT_EQ(mc->SecondsSinceUpload, 720u);
    EXPECT_EQ(record(22), HashStats::Recorded::Upload);
    EXPECT_EQ(st.UploadStart, 7);
    mc->SendKeyGroup();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].text, QStringLiteral("A07 A08 A09 \t"));
    EXPECT_EQ(st.NewSinceUpload, 0);
    EXPECT_EQ(MiningController::keyText({0, 0, 0, 0}), QString());
    // Word 3 is printed first and leading zeros are dropped: 0x10 followed by three zero words of
    // 8 hex digits each gives "10" and 24 zeros.
    EXPECT_EQ(MiningController::keyText({0, 0, 0, 0x10}), QStringLiteral("10") + QString(24, QLatin1Char('0')));
}

TEST_F(ControllerTest, ATableFullAtSlot240IsSortedSavedAndGenerationGoesOn)
{
    HashStats& st = mc->stats();
    // Word 3 of the hash is 0x10000 + (n*37) % 256. Because 37 is odd, this visits every value
    // from 0 to 255 once, in scrambled order, so the table must really be sorted.
    for (uint32_t n = 0; n < 256; ++n)
        st.RecordFound({{n, 0, 0, 0}, {n + 1, 7, 7, 0x10000u + (n * 37) % 256}, 16}, 0);
    // Recording the 256th hash asks for an upload at 256 - 16 = 240.
    ASSERT_EQ(st.UploadStart, 240);
    st.NewSinceUpload = 16;
    // The key counter gives the table file its name, h_...999.dat.
    mc->state().setKeyCounter({0x999, 0, 0, 0});
    mc->SendKeyGroup();
    EXPECT_TRUE(mc->timers().Timer5->isActive());
    EXPECT_EQ(st.UploadStart, 0);
    int ticks = 0;
    // Timer5Timer is driven by hand until the timer stops itself; the cap of 100 calls keeps the
    // loop finite.
    while (mc->timers().Timer5->isActive() && ticks < 100) {
        mc->Timer5Timer();
        ++ticks;
    }
    EXPECT_FALSE(mc->timers().Timer5->isActive());
    EXPECT_EQ(st.FoundCount, 0);
    // After saving, the table is empty again and slot 0's hash is all ones.
    EXPECT_EQ(st.Table[0].Hash, (Words128{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));
    EXPECT_TRUE(st.TableSaved);
    EXPECT_EQ(st.TablesSaved, 1);
    EXPECT_TRUE(mc->generationButtonDown());
    EXPECT_TRUE(mc->generationButtonEnabled());
    EXPECT_TRUE(mc->state().GenerationOn.load());
    QFile table(QStringLiteral("newhashs/h_00000000000000000000000000000999.dat"));
    // The saved file holds 257 records of 48 bytes.
    EXPECT_EQ(table.size(), 257 * 48);
    // n = 0 gives (0*37) % 256 = 0, the lowest last word, and that record's hash is the one found
    // in Best[1].
    EXPECT_EQ(st.Best[1].Hash, (Words128{1, 7, 7, 0x10000u}));
}

TEST_F(ControllerTest, ClusterRequestsAndAnswers)
{
    // The start-up request goes out once, on the first tick.
    mc->baseTick(1);
    // The second tick sends no second request.
    mc->baseTick(2);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].text, QStringLiteral("#getklaster"));
    EXPECT_EQ(sent[0].mode, 1);

    // Cluster 4097 is refused: the cluster number stays 0 and the log line names it.
    mc->clusterAssigned(4097);
    EXPECT_EQ(mc->state().ClusterNo.load(), 0);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("4097")));

    // Placed but not started while the user has generation off.
    mc->state().setKeyCounter({7, 9, 2, 1});
    // Word 0 of the counter is kept, word 1 becomes the cluster and words 2 and 3 are cleared: {7,
    // 9, 2, 1} becomes {7, 3, 0, 0}.
    mc->clusterAssigned(3);
    EXPECT_EQ(mc->state().keyCounter(), (Words128{7, 3, 0, 0}));
    EXPECT_EQ(mc->thread(), nullptr);
    mc->clusterAssigned(0);
    EXPECT_EQ(mc->state().keyCounter(), (Words128{0, 0, 0, 0}));

    mc->stats().setThreshold(40);
    mc->clusterAssigned(5);
    // With a cluster already placed, pressing the button starts the thread and Timer1 and enables
    // the pause buttons.
    mc->SpeedButton43Click(true);
    ASSERT_NE(mc->thread(), nullptr);
    EXPECT_TRUE(mc->timers().Timer1->isActive());
    EXPECT_TRUE(mc->pauseButtonsEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mc->state().keyCounter()[0] > 0; }, 30000));
    // Releasing parks the thread rather than destroying it, since thread() is still dereferenced
    // afterwards; Timer1 stops and the pause buttons are disabled.
    mc->SpeedButton43Click(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return mc->thread()->parked(); }, 30000));
    EXPECT_FALSE(mc->timers().Timer1->isActive());
    EXPECT_FALSE(mc->pauseButtonsEnabled());

    mc->keysAccepted();
    EXPECT_EQ(log.last(), QStringLiteral("Server: Keys set ok"));
}

TEST_F(ControllerTest, ConnectReleasedSwitchesGenerationOffAndDisablesTheButton)
{
    mc->SpeedButton43Click(true);
    // Releasing the connection also raises the generation button and turns generation off;
    // pressing it again only enables the button.
    mc->connectReleased();
    EXPECT_FALSE(mc->generationButtonDown());
    EXPECT_FALSE(mc->generationButtonEnabled());
    EXPECT_FALSE(mc->state().GenerationOn.load());
    mc->connectPressed();
    EXPECT_TRUE(mc->generationButtonEnabled());
}

TEST_F(ControllerTest, QuantumTickCaptionLogAndRate)
{
    QSignalSpy captions(mc.get(), &MiningController::captionRequested);
    QSignalSpy samples(mc.get(), &MiningController::ctqSampleDue);
    QSignalSpy work(mc.get(), &MiningController::workSecondsAdded);
    // At 2022-02-14 00:00 the caption reads CTQ:0/0, and nothing is logged or sampled while
    // generation is off.
    clock.set(QDateTime(QDate(2022, 2, 14), QTime(0, 0)));
    mc->QuantumTick();
    EXPECT_EQ(captions.last()[0].toString(), QStringLiteral("NORVANE сервент-терминал, CTQ:0/0"));
    EXPECT_EQ(samples.count(), 0);  // not generating: no log line, no sample
    EXPECT_TRUE(log.isEmpty());

    mc->SpeedButton43Click(true);  // no cluster yet: only a request
    clock.set(QDateTime(QDate(2022, 2, 15), QTime(0, 0)));
    // Generation is on from here, even without a cluster, so each tick now writes a log line.
    mc->QuantumTick();
    EXPECT_EQ(captions.last()[0].toString(), QStringLiteral("NORVANE сервент-терминал, CTQ:600/0"));
    EXPECT_EQ(log.last(), QStringLiteral("[00:00:00, CTQ:600] "));
    EXPECT_EQ(mc->readouts().Panel26, QStringLiteral("0 Hash/Min"));

    // The expected CTQ steps by one per 144 seconds: 00:00 gives 600 and 00:02:24 gives 601.
    clock.set(QDateTime(QDate(2022, 2, 15), QTime(0, 2, 24)));
    mc->state().FoundInQuantum = 3;
    mc->stats().BestOfQuantum = QStringLiteral("00001234000000000000000000000000");
    mc->QuantumTick();
    // With hashes found in the quantum, the log line adds the count and the best hash; the tick
    // then resets the best to 32 F's and the count to 0.
    EXPECT_EQ(log.last(), QStringLiteral("[00:02:24, CTQ:601]  3 hash, best:00001234000000000000000000000000"));
    EXPECT_EQ(mc->readouts().Panel26, QStringLiteral("1 Hash/Min"));
    EXPECT_EQ(mc->stats().BestOfQuantum, QString(32, QLatin1Char('F')));
    EXPECT_EQ(mc->state().FoundInQuantum.load(), 0u);
    EXPECT_EQ(mc->QuantumOfDay, 1u);
    EXPECT_EQ(samples.count(), 2);
    EXPECT_EQ(work.count(), 3);
    EXPECT_EQ(MiningController::quantumOf(44607.5), 900u);
}

TEST_F(ControllerTest, KeyPacketsStreamTheWholeTableInFour)
{
    // Slot s holds key s, so the packets can be checked by their content.
    for (int s = 0; s < 257; ++s)
        mc->stats().Table[size_t(s)].Key = {uint32_t(s), 0, 0, 0};
    QList<QByteArray> packets;
    QObject::connect(mc.get(), &MiningController::rawMessageRequested, [&](const QByteArray& b) { packets << b; });
    // The post index is reset before the accepted block starts TimerPost.
    mc->resetPostIndex();
    mc->hashBlockAccepted();
    EXPECT_TRUE(mc->timers().TimerPost->isActive());
    for (int tick = 0; tick < 4; ++tick)
        mc->SendKeyPacket();
    EXPECT_FALSE(mc->timers().TimerPost->isActive());
    ASSERT_EQ(packets.size(), 4);
    for (const QByteArray& p : packets)
        EXPECT_EQ(p.size(), 64 * 33);
    EXPECT_TRUE(packets[0].startsWith("00000000000000000000000000000001 00000000000000000000000000000002 "));
    EXPECT_TRUE(packets[3].endsWith("00000000000000000000000000000100 "));
}

TEST_F(ControllerTest, RateReadOutMiningTimeAndTheOtherProgramsAtoms)
{
    mc->state().HashesSinceTick = 5003;
    mc->state().FoundCounter = 12;
    mc->state().setKeyCounter({0xAB, 0, 0, 0});
    atoms.add(QStringLiteral("HashsTableIsGet"));
    atoms.add(QStringLiteral("HashsTableIsReady"));
    // One Timer1 tick fills the rate, found and counter read-outs, clears HashesSinceTick and
    // removes the HashsTableIsReady atom while HashsTableIsGet stays.
    mc->Timer1Timer();
    EXPECT_EQ(mc->readouts().Panel24, QStringLiteral("1000\t hash/sec"));
    EXPECT_EQ(mc->readouts().Panel55, QStringLiteral("12"));
    EXPECT_EQ(mc->readouts().Panel29, QStringLiteral("000000000000000000000000000000AB"));
    EXPECT_EQ(mc->state().HashesSinceTick.load(), 0u);
    EXPECT_FALSE(atoms.find(QStringLiteral("HashsTableIsReady")));
    EXPECT_TRUE(atoms.find(QStringLiteral("HashsTableIsGet")));

    mc->state().GenerationOn = true;
    mc->baseTick(80);
    EXPECT_EQ(mc->readouts().Panel100, QStringLiteral("[0 суток,0 часов,0 мин,8 сек]"));
    mc->baseTick(81);
    EXPECT_EQ(mc->stats().GeneratorSeconds, 8u);
    // 90061 seconds are 86400 + 3600 + 60 + 1, so one day, one hour, one minute and one second.
    EXPECT_EQ(MiningController::miningTimeText(90061), QStringLiteral("[1 суток,1 часов,1 мин,1 сек]"));

    // A path on R: counts as a RAM disk; a home path does not.
    mc->checkRamDisk(QStringLiteral("R:/norvane"));
    EXPECT_TRUE(mc->ramDisk());
    mc->checkRamDisk(QStringLiteral("/home/norvane"));
    EXPECT_FALSE(mc->ramDisk());
}

TEST_F(ControllerTest, TessaryReadsWhatTheMinerWroteAndShutdownSavesMatch)
{
    startOnCluster(2);
    mc->stats().setThreshold(4);
    // Let uploads go out as they come, until the first table has been sorted and saved.
    mc->timers().TimerSendHashs->setInterval(1);
    mc->timers().Timer5->setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->stats().TablesSaved == 1; }, 60000));
    const QString name = mc->stats().TableFileName;

    // Shutdown: the thread stops at a safe point, then the saves see a consistent state.
    ASSERT_TRUE(mc->stopGeneration(30000));
    mc->saveUnsavedTable();
    mc->saveHashState();
    mc->saveBlockState();

    QFile f(QStringLiteral("newhashs/") + name + QStringLiteral(".dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    FoundHashReader reader(f);
    std::vector<FoundHashRecord> table;
    FoundHashRecord r;
    for (int s = 0; s < 257 && reader.next(r); ++s)
        table.push_back(r);
    ASSERT_EQ(table.size(), 257u);

    tessary::HashBase base;
    const tessary::LoadResult loaded = base.LoadHashBase(QStringLiteral("newhashs"));
    EXPECT_EQ(loaded.unreadable, 0);
    // Slot 0 of each table is skipped and reading stops at the empty slot 256.
    ASSERT_GE(base.entryCount(), 255);
    QList<Words128> listed;
    for (qsizetype i = 0; i < base.entryCount(); ++i)
        listed << base.entry(i).key;
    // Each recorded key must be listed, its stored hash must equal a fresh THashCart(5) hash of
    // its hex text, and its level must be at least the threshold of 4.
    for (int s = 1; s <= 255; ++s) {
        EXPECT_TRUE(listed.contains(table[size_t(s)].Key)) << "slot " << s;
        THashCart h(5);
        const QByteArray text = common::Hex128(table[size_t(s)].Key).toLatin1();
        h.Hash(text.constData(), 32);
        EXPECT_EQ(h.hashWords(), table[size_t(s)].Hash);
        EXPECT_GE(LevelOf(table[size_t(s)].Hash), 4);
    }

    // The saved counter lies beyond every recorded key.
    QFile cur(QStringLiteral("newhashs/cur_hash.dat"));
    ASSERT_TRUE(cur.open(QIODevice::ReadOnly));
    const QByteArray c = cur.readAll();
    // 144 bytes are three 48-byte records; the counter is the key of the first.
    ASSERT_EQ(c.size(), 144);
    const Words128 saved = FoundHashRecord::fromBytes(c.constData()).Key;
    // Every key still in the table lies below the saved counter.
    for (int s = 0; s < mc->stats().FoundCount; ++s)
        EXPECT_TRUE(hashLess(mc->stats().Table[size_t(s)].Key, saved));
    EXPECT_EQ(saved, mc->state().keyCounter());
}

TEST_F(ControllerTest, TheSameHashTwiceInARowFromTheThreadIsRecordedOnceAndMiningGoesOn)
{
    // Keys 5 and 6 hash alike, key 9 differs; all three are found.
    class Repeating : public HashSource
    {
    public:
        // Fills the one member in place and returns a reference to it, so each call overwrites the
        // last step.
        const MinerStep& step(const Words128& key) override
        {
            m.key = key;
            // Keys 5 and 6 share the hash {77, 1, 1, 0x100}; key 9 has {9, 1, 1, 0x100}; every
            // other key ends in 0xFFFFFFFF.
            const bool same = key[0] == 5 || key[0] == 6;
            m.hash = {same ? 77u : key[0], 1, 1, same || key[0] == 9 ? 0x100u : 0xFFFFFFFFu};
            m.level = LevelOf(m.hash);
            return m;
        }
        MinerStep m;
    };
    mc->setHashSourceFactory([] { return std::make_unique<Repeating>(); });
    mc->SpeedButton43Click(true);
    // Cluster 0 places the search at the bottom of the key space, so keys 5, 6 and 9 come early.
    mc->clusterAssigned(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mc->stats().FoundCount == 2; }, 30000));
    EXPECT_EQ(mc->stats().Table[0].Key, (Words128{5, 0, 0, 0}));
    EXPECT_EQ(mc->stats().Table[1].Key, (Words128{9, 0, 0, 0}));
    // The repeat was handed over and let go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return mc->state().FoundCounter.load() == 3; }, 30000));
}
