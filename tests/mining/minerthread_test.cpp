// The generation thread: hand-over order, block and cluster ends, carries, clusters, pauses, stops.
#include "mining/minerthread.h"

#include "tests/mining/mining_test_util.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace mining;
using common::Words128;
using miningtest::ScriptedSource;

namespace {

// A thread over a scripted source whose hand-overs the test takes and acknowledges itself.
class ThreadRig
{
public:
    explicit ThreadRig(ScriptedSource::Script script, Words128 start = {})
    {
        state.setKeyCounter(start);
        state.PauseLevel = 0;
        auto src = std::make_unique<ScriptedSource>(std::move(script));
        source = src.get();
        thread = std::make_unique<TMyThread>(state, tones, std::move(src));
        QObject::connect(thread.get(), &TMyThread::hashFound, &context, [this] {
            FoundHash f;
            if (autoTake && thread->takeFound(f))
                found.append(f);
        });
    }
    ~ThreadRig() { thread->stop(-1); }

    // Waits for the n-th hand-over (1-based) and returns it; the thread is held there.
    FoundHash waitFound(int n)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.size() >= n; }, 30000)) << "hand-over " << n;
        return found.size() >= n ? found[n - 1] : FoundHash{};
    }

    MiningState state;
    miningtest::CapturedTones tones;
    ScriptedSource* source = nullptr;
    std::unique_ptr<TMyThread> thread;
    QObject context;
    QList<FoundHash> found;
    bool autoTake = true;
};

int levelIf(const Words128& key, std::initializer_list<uint32_t> w0s, int level = 20)
{
    for (uint32_t w : w0s)
        if (key[0] == w && key[1] == 0)
            return level;
    return 0;
}

}  // namespace

TEST(MinerThread, HandsOverInOrderAndWaitsForFoundAck)
{
    ThreadRig rig([](const Words128& k) { return levelIf(k, {3, 4, 9}, 17); }, {0, 0, 0, 0});
    rig.thread->startOrResume();
    const FoundHash first = rig.waitFound(1);
    EXPECT_EQ(first.key, (Words128{3, 0, 0, 0}));
    EXPECT_EQ(first.level, 17);
    // Held: nothing more is hashed until the window acknowledges.
    QTest::qWait(50);
    EXPECT_EQ(rig.found.size(), 1);
    EXPECT_FALSE(rig.thread->foundAck());
    EXPECT_EQ(rig.state.keyCounter(), first.key);
    EXPECT_EQ(rig.state.FoundCounter.load(), 0u);

    rig.thread->setFoundAck();
    EXPECT_EQ(rig.waitFound(2).key, (Words128{4, 0, 0, 0}));
    EXPECT_EQ(rig.state.FoundCounter.load(), 1u);
    EXPECT_EQ(rig.state.FoundInQuantum.load(), 1u);
    EXPECT_EQ(rig.state.FoundForChart.load(), 1u);
    rig.thread->setFoundAck();
    EXPECT_EQ(rig.waitFound(3).key, (Words128{9, 0, 0, 0}));
    EXPECT_EQ(rig.found.size(), 3);
}

TEST(MinerThread, The65537thKeyEndsABlockAndThe256thBlockTheCluster)
{
    // Six keys short of a block's end, in the cluster's last block but one.
    ThreadRig rig([](const Words128& k) { return levelIf(k, {106, 107, 107 + 65536, 107 + 65600}); }, {100, 0, 0, 0});
    rig.state.BlockHashCount = 65530;
    rig.state.BlockIndex = 254;
    rig.state.ClusterNo = 7;
    rig.state.GenerationOn = true;
    rig.state.ClusterFinished = false;
    rig.thread->startOrResume();

    rig.waitFound(1);  // key 106, the 7th: held before it is counted
    EXPECT_EQ(rig.state.BlockHashCount.load(), 65536u);
    EXPECT_EQ(rig.state.BlockIndex.load(), 254);
    EXPECT_EQ(rig.state.BlockDone[254].load(), 0);
    rig.thread->setFoundAck();

    rig.waitFound(2);  // key 107: the 65537th key of the block was 106
    EXPECT_EQ(rig.state.BlockIndex.load(), 255);
    EXPECT_EQ(rig.state.BlockDone[254].load(), 1);
    EXPECT_EQ(rig.state.ClusterBlocks[7].load(), 255u);
    EXPECT_FALSE(rig.state.BlocksSaved.load());
    EXPECT_EQ(rig.state.BlockHashCount.load(), 0u);
    rig.thread->setFoundAck();

    rig.waitFound(3);  // key 107 + 65536 is the block's 65537th: held before it
    EXPECT_EQ(rig.state.BlockIndex.load(), 255);
    EXPECT_FALSE(rig.state.NeedCluster.load());
    rig.thread->setFoundAck();

    // The 256th block ends the cluster; the thread rests two seconds and goes on hashing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.state.NeedCluster.load(); }, 30000));
    EXPECT_FALSE(rig.state.GenerationOn.load());
    EXPECT_TRUE(rig.state.ClusterFinished.load());
    EXPECT_EQ(rig.state.BlockIndex.load(), 0);
    EXPECT_EQ(rig.state.ClusterBlocks[7].load(), 256u);
    rig.waitFound(4);
    EXPECT_EQ(rig.state.ClustersDone.load(), 2u);
    EXPECT_EQ(rig.state.BlockDone[254].load(), 0);
    EXPECT_EQ(rig.state.BlockDone[255].load(), 0);
}

TEST(MinerThread, CounterCarriesFromW0IntoW1)
{
    ThreadRig rig([](const Words128&) { return 20; }, {0xFFFFFFFEu, 5, 0, 0});
    rig.thread->startOrResume();
    EXPECT_EQ(rig.waitFound(1).key, (Words128{0xFFFFFFFEu, 5, 0, 0}));
    rig.thread->setFoundAck();
    EXPECT_EQ(rig.waitFound(2).key, (Words128{0xFFFFFFFFu, 5, 0, 0}));
    rig.thread->setFoundAck();
    EXPECT_EQ(rig.waitFound(3).key, (Words128{0, 6, 0, 0}));
}

TEST(MinerThread, AllZeroHashSoundsAndIsSkipped)
{
    ThreadRig rig([](const Words128& k) { return k[0] == 50 ? 128 : levelIf(k, {51}); }, {48, 0, 0, 0});
    rig.thread->startOrResume();
    EXPECT_EQ(rig.waitFound(1).key, (Words128{51, 0, 0, 0}));
    EXPECT_EQ(rig.tones.tones(), (QList<miningtest::Tone>{{3000, 400, 100}}));
    EXPECT_EQ(rig.found.size(), 1);
}

TEST(MinerThread, ClusterPositionsTheCounter)
{
    EXPECT_EQ(clusterStart({7, 9, 2, 1}, 3), (Words128{7, 3, 0, 0}));
    EXPECT_EQ(clusterStart({7, 9, 2, 1}, 0), (Words128{0, 0, 0, 0}));
    EXPECT_EQ(clusterStart({7, 9, 2, 1}, 4096), (Words128{7, 4096, 0, 0}));

    // Not running: placed at once.
    ThreadRig idle([](const Words128&) { return 0; }, {7, 9, 2, 1});
    idle.thread->requestCluster(3);
    EXPECT_EQ(idle.state.keyCounter(), (Words128{7, 3, 0, 0}));
    EXPECT_EQ(idle.thread->cluster(), 3);

    // Running: the thread applies it between two keys, never half of it.
    ThreadRig rig([](const Words128&) { return 0; }, {0, 9, 2, 1});
    rig.thread->startOrResume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.state.keyCounter()[0] > 1000; }, 30000));
    rig.thread->requestCluster(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.state.keyCounter()[1] == 3; }, 30000));
    const Words128 k = rig.state.keyCounter();
    EXPECT_EQ(k[2], 0u);
    EXPECT_EQ(k[3], 0u);
    EXPECT_EQ(rig.thread->cluster(), 3);
}

TEST(MinerThread, PausesAtASafePointAndStopsOutOfAHandOver)
{
    std::atomic<uint32_t> target{0xFFFFFFFFu};
    ThreadRig rig([&](const Words128& k) { return k[0] == target.load() ? 20 : 0; }, {0, 0, 0, 0});
    rig.thread->startOrResume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.state.keyCounter()[0] > 500; }, 30000));
    rig.thread->pause();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.thread->parked(); }, 30000));
    const Words128 parkedAt = rig.state.keyCounter();
    const uint64_t hashed = rig.source->hashed.load();
    QTest::qWait(30);
    EXPECT_EQ(rig.source->hashed.load(), hashed);
    EXPECT_EQ(rig.state.keyCounter(), parkedAt);
    EXPECT_EQ(rig.state.HashesSinceTick.load(), hashed);

    target = parkedAt[0] + 1000;
    rig.autoTake = false;
    rig.thread->startOrResume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.thread->handOverPending(); }, 30000));
    // Stopped while held: a hash the window never took is hashed again next time.
    EXPECT_TRUE(rig.thread->stop(30000));
    EXPECT_EQ(rig.state.keyCounter(), (Words128{parkedAt[0] + 1000, 0, 0, 0}));
    EXPECT_FALSE(rig.thread->handOverPending());
}

TEST(MinerThread, StopAfterTheWindowTookTheHashSavesTheNextKey)
{
    ThreadRig rig([](const Words128& k) { return levelIf(k, {10}); }, {0, 0, 0, 0});
    rig.thread->startOrResume();
    rig.waitFound(1);  // taken by the rig, not acknowledged (as during an upload)
    EXPECT_TRUE(rig.thread->stop(30000));
    EXPECT_EQ(rig.state.keyCounter(), (Words128{11, 0, 0, 0}));
}
