// The mining state shared by the generation thread and the window's thread.
#pragma once

#include "common/hex128.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace mining {

using common::Words128;

inline constexpr int kBatchKeys = 500;
inline constexpr uint32_t kHashesPerBlock = 65536;
inline constexpr uint16_t kBlocksPerCluster = 256;
inline constexpr int kBlockSlots = 1001;  // BlockDone[0..1000]
inline constexpr int kMaxCluster = 4096;  // ClusterBlocks[0..4096]
inline constexpr int kClusterSlots = kMaxCluster + 1;
inline constexpr int kStartThreshold = 15;
// AtThresholdCount returns to 0 beyond this many hashes of the threshold's level.
inline constexpr uint32_t kAtThresholdLimit = 0x7F0000;

// The key counter where "#curklaster" n puts it: W1 = n (the old rule, n × 2^24
// divided by 0xFFFF01, gives n for every valid cluster), W0 kept, W2 = W3 = 0;
// cluster 0 clears the whole counter.
Words128 clusterStart(const Words128& counter, uint32_t cluster);

// Counters and flags are atomics: one side writes, the other reads for display or
// hands a value over. The key counter and the current hash are 128-bit values that
// the thread publishes as pairs under a small lock at its pause points (once per
// batch and at every found hash), so a reader never sees half of one.
class MiningState
{
public:
    MiningState();

    // The next key to hash and the hash of the key just processed, as last published.
    Words128 keyCounter() const;
    Words128 currentHash() const;
    // Only while no thread runs (start-up, loading, tests) or by the thread itself.
    void publish(const Words128& key, const Words128& hash);
    void setKeyCounter(const Words128& key);
    void setCurrentHash(const Words128& hash);

    std::atomic<uint8_t> Threshold{kStartThreshold};
    std::atomic<uint32_t> HashesSinceTick{0};
    std::atomic<uint32_t> FoundCounter{0};
    std::atomic<uint32_t> FoundInQuantum{0};
    std::atomic<uint32_t> FoundForChart{0};
    std::atomic<uint32_t> AtThresholdCount{0};
    std::atomic<uint64_t> BlockHashCount{0};
    std::atomic<uint32_t> HashesPerBlock{kHashesPerBlock};
    std::atomic<uint16_t> BlocksPerCluster{kBlocksPerCluster};
    std::atomic<int32_t> BlockIndex{0};
    std::array<std::atomic<uint8_t>, kBlockSlots> BlockDone;
    std::atomic<int64_t> ClusterNo{0};
    std::array<std::atomic<uint32_t>, kClusterSlots> ClusterBlocks;
    std::atomic<uint64_t> ClustersDone{1};

    std::atomic<bool> GenerationOn{false};
    std::atomic<bool> NeedCluster{false};
    std::atomic<bool> ClusterFinished{true};
    std::atomic<bool> BlocksSaved{true};
    std::atomic<uint8_t> PauseLevel{1};
    std::atomic<bool> ShowRealtime{false};

    // Pause per batch of PauseLevel 0..4, in milliseconds.
    static int pauseMs(int level);

private:
    mutable std::mutex m_mutex;
    Words128 m_keyCounter{};
    Words128 m_currentHash{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// Where tones go. The window's thread must not wait for a tone to end, so the
// program plays them in order on a worker of its own; tests capture them.
class ToneSink
{
public:
    virtual ~ToneSink() = default;
    virtual void play(int frequency, int durationMs, int volume) = 0;
};

}  // namespace mining
