// TMyThread: the hash generation thread, with its pause points and the found-hash hand-over.
#pragma once

#include "mining/minerhash.h"
#include "mining/miningstate.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace mining {

// A found hash on its way to the window's thread.
struct FoundHash
{
    Words128 key{};
    Words128 hash{};
    int level = 0;
};

// Where the thread gets the hash of a key: the miner's fast step in the program,
// something smaller in tests.
class HashSource
{
public:
    virtual ~HashSource() = default;
    virtual const MinerStep& step(const Words128& key) = 0;
};

class MinerHashSource : public HashSource
{
public:
    const MinerStep& step(const Words128& key) override { return m_hasher.step(key); }

private:
    TMinerHasher m_hasher;
};

// Walks the key counter upward in batches of 500 keys. Between two keys it looks at
// one flag; when the window asked for something (pause, stop, a new cluster) it acts
// there, holding nothing. A found hash is handed over by a queued signal: the thread
// then waits on a condition until the window has recorded it and set FoundAck
// (uploads and the table sort keep it waiting longer), or until it is stopped.
//
// The object lives on the window's thread; every public function but the
// constructor is called from there.
class TMyThread : public QThread
{
    Q_OBJECT
public:
    TMyThread(MiningState& state, ToneSink& tones, std::unique_ptr<HashSource> source = {}, QObject* parent = nullptr);
    // Stops the thread and waits for it.
    ~TMyThread() override;

    // Starts the thread, or resumes a paused one; either takes ClusterNo as its Cluster.
    void startOrResume();
    // The thread stops at its next safe point and waits there.
    void pause();
    bool pauseRequested() const;
    // True while the thread waits at a safe point after pause() (or has not started).
    bool parked() const;
    // Asks the thread to end and waits at most `timeoutMs`; true when it has ended.
    bool stop(int timeoutMs);

    // "#curklaster": positions the counter at the cluster's start and makes it the
    // thread's Cluster, between two keys of a running thread or at once otherwise.
    void requestCluster(uint32_t cluster);
    int64_t cluster() const;

    // The window's side of the hand-over: take the waiting hash (false when there is
    // none, e.g. the thread was stopped meanwhile), then release the thread.
    bool takeFound(FoundHash& out);
    void setFoundAck();
    bool foundAck() const;
    bool handOverPending() const;

signals:
    // A found hash waits for the window (delivered queued).
    void hashFound();
    // A block or the cluster ended: the progress pictures are due.
    void progressChanged();

protected:
    void run() override;

private:
    // Acts on the window's requests at a safe point; false when the thread must end.
    bool safePoint(Words128& key);
    // Waits for FoundAck; false when stopped first.
    bool waitForAck();
    // Sleeps up to ms, cut short by a stop or a pause request; false when stopped.
    bool rest(int ms);
    void Execute();

    MiningState& m_state;
    ToneSink& m_tones;
    std::unique_ptr<HashSource> m_source;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_attention{false};  // any request below is pending
    bool m_stop = false;
    bool m_pause = false;
    bool m_parked = false;
    bool m_hasCluster = false;
    uint32_t m_requestedCluster = 0;
    int64_t m_cluster = 0;  // Cluster: indexes ClusterBlocks

    FoundHash m_handOver;
    bool m_handOverPending = false;
    bool m_handOverTaken = false;
    bool m_foundAck = true;
};

}  // namespace mining
