// The shared mining state: published 128-bit values and the cluster start rule.
#include "mining/miningstate.h"

namespace mining {

Words128 clusterStart(const Words128& counter, uint32_t cluster)
{
    // Cluster 0 clears all four words.
    if (cluster == 0)
        return {0, 0, 0, 0};
    Words128 r = counter;
    // v = cluster × 2^24; dividing by 16776961 gives the cluster back, e.g. 4096 × 2^24 =
    // 68719476736, and 68719476736 / 16776961 = 4096 with remainder 1044480. For v at or past 2^48
    // − 1, r[1] keeps the counter's value.
    const uint64_t v = uint64_t(cluster) * 16777216u;
    if (v < (uint64_t(1) << 48) - 1)
        r[1] = static_cast<uint32_t>(v / 16776961u);
    // r[0] keeps the counter's value.
    r[2] = 0;
    r[3] = 0;
    return r;
}

MiningState::MiningState()
{
    for (auto& b : BlockDone)
        b.store(0, std::memory_order_relaxed);
    for (auto& c : ClusterBlocks)
        c.store(0, std::memory_order_relaxed);
}

Words128 MiningState::keyCounter() const
{
    // Both values are read and written under this lock, so a published key and its hash are never
    // seen half-written.
    std::lock_guard lock(m_mutex);
    return m_keyCounter;
}

Words128 MiningState::currentHash() const
{
    std::lock_guard lock(m_mutex);
    return m_currentHash;
}

void MiningState::publish(const Words128& key, const Words128& hash)
{
    std::lock_guard lock(m_mutex);
    m_keyCounter = key;
    m_currentHash = hash;
}

void MiningState::setKeyCounter(const Words128& key)
{
    std::lock_guard lock(m_mutex);
    m_keyCounter = key;
}

void MiningState::setCurrentHash(const Words128& hash)
{
    std::lock_guard lock(m_mutex);
    m_currentHash = hash;
}

int MiningState::pauseMs(int level)
{
    static constexpr int ms[] = {0, 10, 50, 100, 500};
    // Levels outside 0..4 get no pause.
    return level >= 0 && level <= 4 ? ms[level] : 0;
}

}  // namespace mining
