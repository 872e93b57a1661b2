// The generation thread's loop: batches, found hashes, blocks and clusters, pause points.
#include "mining/minerthread.h"

#include <QDeadlineTimer>
#include <chrono>

namespace mining {
namespace {

// Adds one to the 128-bit key, carrying from W0 upward and stopping at the first word that does
// not wrap to zero; for example {0xFFFFFFFF, 0xFFFFFFFF, 5, 0} becomes {0, 0, 6, 0}.
inline void increment(Words128& key)
{
    for (auto& w : key)
        if (++w != 0)
            return;
}

}  // namespace

// When no source is given, a MinerHashSource is made, so m_source is never null inside Execute.
TMyThread::TMyThread(MiningState& state, ToneSink& tones, std::unique_ptr<HashSource> source, QObject* parent)
    : QThread(parent),
      m_state(state),
      m_tones(tones),
      m_source(source ? std::move(source) : std::make_unique<MinerHashSource>())
{
    setObjectName(QStringLiteral("TMyThread"));
}

// A negative timeout makes stop wait for the thread without a limit.
TMyThread::~TMyThread() { stop(-1); }

// A thread that is not running starts with its flags reset. A running one only gets m_attention,
// so its next safePoint sees m_pause cleared and goes on.
void TMyThread::startOrResume()
{
    std::lock_guard lock(m_mutex);
    m_cluster = m_state.ClusterNo.load();
    m_pause = false;
    if (!isRunning()) {
        m_stop = false;
        m_parked = false;
        m_attention = false;
        start(QThread::NormalPriority);
        return;
    }
    // The running thread takes the new Cluster at its next key.
    m_attention = true;
    m_wake.notify_all();
}

// The running loop parks at its next safePoint, which stores the counter and sets m_parked before
// waiting.
void TMyThread::pause()
{
    std::lock_guard lock(m_mutex);
    if (!isRunning())
        return;
    m_pause = true;
    m_attention = true;
    m_wake.notify_all();
}

bool TMyThread::pauseRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_pause;
}

// Also true when the thread is not running, so the window may place the counter in either case.
bool TMyThread::parked() const
{
    std::lock_guard lock(m_mutex);
    return m_parked || !isRunning();
}

// The flags are set under the lock and the wake-up is sent after it. The return value tells
// whether the thread ended within timeoutMs.
bool TMyThread::stop(int timeoutMs)
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_attention = true;
    }
    m_wake.notify_all();
    const bool ended = timeoutMs < 0 ? wait() : wait(QDeadlineTimer(timeoutMs));
    std::lock_guard lock(m_mutex);
    if (ended)
        m_handOverPending = false;  // a hand-over still queued to the window is void
    return ended;
}

// With no key held by the thread, the counter moves at once. Otherwise the request waits for the
// thread's next safePoint.
void TMyThread::requestCluster(uint32_t cluster)
{
    {
        std::lock_guard lock(m_mutex);
        if (!isRunning() || m_parked) {
            // The thread holds no key of its own now: it reads the counter when it goes on.
            m_state.setKeyCounter(clusterStart(m_state.keyCounter(), cluster));
            m_cluster = cluster;
            return;
        }
        m_requestedCluster = cluster;
        m_hasCluster = true;
        m_attention = true;
    }
    m_wake.notify_all();
}

int64_t TMyThread::cluster() const
{
    std::lock_guard lock(m_mutex);
    return m_cluster;
}

// Gives out each hand-over once. m_handOverTaken later tells the thread, if it is stopped before
// the acknowledgement, whether the window recorded the hash.
bool TMyThread::takeFound(FoundHash& out)
{
    std::lock_guard lock(m_mutex);
    if (!m_handOverPending || m_handOverTaken)
        return false;
    out = m_handOver;
    m_handOverTaken = true;
    return true;
}

// Clears the pending hand-over and wakes waitForAck.
void TMyThread::setFoundAck()
{
    {
        std::lock_guard lock(m_mutex);
        m_foundAck = true;
        m_handOverPending = false;
    }
    m_wake.notify_all();
}

bool TMyThread::foundAck() const
{
    std::lock_guard lock(m_mutex);
    return m_foundAck;
}

bool TMyThread::handOverPending() const
{
    std::lock_guard lock(m_mutex);
    return m_handOverPending;
}

void TMyThread::run() { Execute(); }

// This loops because a cluster request or stop can arrive while parked, and each wake-up checks
// all three again. It returns false only on stop. m_attention is cleared under the same lock the
// requests set it under, so no request is lost.
bool TMyThread::safePoint(Words128& key)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop)
            return false;
        if (m_hasCluster) {
            key = clusterStart(key, m_requestedCluster);
            m_cluster = m_requestedCluster;
            m_hasCluster = false;
            m_state.setKeyCounter(key);
        }
        if (!m_pause)
            break;
        m_state.setKeyCounter(key);
        m_parked = true;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_stop || !m_pause; });
        m_parked = false;
        // While parked the window may have placed the counter (a new cluster).
        key = m_state.keyCounter();
    }
    m_attention = false;
    return true;
}

// Returns false when stop came before the acknowledgement.
bool TMyThread::waitForAck()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return m_foundAck || m_stop; });
    return !m_stop;
}

// Sleeps up to ms, waking early on stop, pause or a cluster request; ms <= 0 does not wait. It
// returns false only on stop.
bool TMyThread::rest(int ms)
{
    std::unique_lock lock(m_mutex);
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop || m_pause || m_hasCluster; });
    return !m_stop;
}

// key, hash and blockCount are private copies; publish pushes them and the hashed count into the
// shared state at batch ends, safe points, found hashes and exit.
void TMyThread::Execute()
{
    Words128 key = m_state.keyCounter();
    Words128 hash = m_state.currentHash();
    uint64_t blockCount = m_state.BlockHashCount.load();
    int64_t cluster = 0;
    uint32_t hashed = 0;
    auto publish = [&] {
        m_state.HashesSinceTick.fetch_add(hashed, std::memory_order_relaxed);
        hashed = 0;
        m_state.BlockHashCount.store(blockCount, std::memory_order_relaxed);
        m_state.publish(key, hash);
    };
    auto readCluster = [&] {
        std::lock_guard lock(m_mutex);
        // Clamped because cluster indexes ClusterBlocks.
        cluster = std::clamp<int64_t>(m_cluster, 0, kMaxCluster);
    };
    readCluster();

    // Generation ends once W3 reaches all ones.
    while (key[3] != 0xFFFFFFFFu) {
        int threshold = m_state.Threshold.load(std::memory_order_relaxed);
        const uint64_t perBlock = m_state.HashesPerBlock.load(std::memory_order_relaxed);
        for (int n = 0; n < kBatchKeys; ++n) {
            // Checked for every key, so a pause, stop or cluster request takes effect within one
            // key.
            if (m_attention.load(std::memory_order_acquire)) {
                publish();
                if (!safePoint(key))
                    return publish();
                readCluster();
                blockCount = m_state.BlockHashCount.load(std::memory_order_relaxed);
                threshold = m_state.Threshold.load(std::memory_order_relaxed);
            }
            const MinerStep& s = m_source->step(key);
            ++hashed;
            hash = s.hash;
            if (s.level >= 128) {
                // An all-zero hash lies beyond the level tables: a signal, and on to the next key.
                m_tones.play(3000, 400, 100);
                increment(key);
                break;
            }
            // The hand-over fields are set together under the lock before the signal. The thread
            // then blocks until the window acknowledges or stop comes.
            if (s.level >= threshold) {
                publish();
                {
                    std::lock_guard lock(m_mutex);
                    m_handOver = {key, hash, s.level};
                    m_handOverPending = true;
                    m_handOverTaken = false;
                    m_foundAck = false;
                }
                emit hashFound();
                if (!waitForAck()) {
                    std::lock_guard lock(m_mutex);
                    if (m_handOverTaken)
                        increment(key);  // recorded: the saved counter must lie beyond it
                    m_handOverPending = false;
                    break;
                }
                // These are counted only after the acknowledgement, never for a hand-over voided
                // by stop.
                m_state.FoundCounter.fetch_add(1, std::memory_order_relaxed);
                m_state.FoundInQuantum.fetch_add(1, std::memory_order_relaxed);
                m_state.FoundForChart.fetch_add(1, std::memory_order_relaxed);
                m_state.ClusterBlocks[size_t(cluster)].store(
                    static_cast<uint32_t>(blockCount / m_state.BlocksPerCluster.load(std::memory_order_relaxed)),
                    std::memory_order_relaxed);
                // Reread because the window may have moved the threshold while handling the hash.
                threshold = m_state.Threshold.load(std::memory_order_relaxed);
            }
            // The count is raised before the test, so with perBlock 3 a block closes on the fourth
            // key, and each block spans perBlock + 1 keys.
            if (++blockCount > perBlock) {
                blockCount = 0;
                // The index is clamped to the slot range, and next stays on the last slot.
                const int index = std::clamp(m_state.BlockIndex.load(std::memory_order_relaxed), 0, kBlockSlots - 1);
                m_state.BlockDone[size_t(index)].store(1, std::memory_order_relaxed);
                const int next = std::min(index + 1, kBlockSlots - 1);
                m_state.BlockIndex.store(next, std::memory_order_relaxed);
                m_state.BlocksSaved.store(false);
                m_state.ClusterBlocks[size_t(cluster)].store(uint32_t(next), std::memory_order_relaxed);
                m_state.BlockHashCount.store(0, std::memory_order_relaxed);
                emit progressChanged();
                // A finished cluster stops generation and is published, then rests 2 seconds. It
                // then clears BlockDone slots 0..256 and counts the cluster done.
                if (next == m_state.BlocksPerCluster.load(std::memory_order_relaxed)) {
                    m_state.BlockIndex.store(0, std::memory_order_relaxed);
                    m_state.NeedCluster.store(true);
                    m_state.GenerationOn.store(false);
                    m_state.ClusterFinished.store(true);
                    m_state.publish(key, hash);
                    if (!rest(2000)) {
                        increment(key);
                        break;
                    }
                    emit progressChanged();
                    for (int b = 0; b <= 256; ++b)
                        m_state.BlockDone[size_t(b)].store(0, std::memory_order_relaxed);
                    m_state.ClustersDone.fetch_add(1);
                }
                // FoundCounter wraps to zero above 65535.
                if (m_state.FoundCounter.load(std::memory_order_relaxed) > 65535)
                    m_state.FoundCounter.store(0, std::memory_order_relaxed);
            }
            increment(key);
        }
        // After each batch of kBatchKeys the state is published, stop is checked, and the thread
        // rests for the time given by the pause level.
        publish();
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        if (!rest(MiningState::pauseMs(m_state.PauseLevel.load(std::memory_order_relaxed))))
            return publish();
    }
    publish();
}

}  // namespace mining
