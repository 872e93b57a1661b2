// TonePlayer: a queue of tones and its worker.
#include "net/toneplayer.h"

#include <algorithm>

#include "common/guard.h"
#include "mining/tone.h"

namespace net {

// m_thread is the last member declared, so every other member is constructed before run starts on
// the worker.
TonePlayer::TonePlayer(platform::SoundOutput& output) : m_output(output), m_thread([this] { run(); }) { }

TonePlayer::~TonePlayer()
{
    {
        std::lock_guard lock(m_mutex);
        // Clearing the queue under the lock drops tones not yet started; join then waits only for
        // the one playing.
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

bool TonePlayer::play(int frequency, int durationMs, int volume)
{
    {
        std::lock_guard lock(m_mutex);
        const int ms = std::max(durationMs, 0);
        // The budget counts non-negative durations, the tone being played included until it ends:
        // with 9000 ms held, a 1500 ms tone is refused.
        if (m_queuedMs + ms > kMaxQueuedMs)
            return false;
        m_queue.push_back({frequency, durationMs, volume});
        m_queuedMs += ms;
    }
    m_wake.notify_one();
    return true;
}

void TonePlayer::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_playing; });
}

void TonePlayer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            break;
        const Tone t = m_queue.front();
        m_queue.pop_front();
        m_playing = true;
        // Unlocked while the tone plays, so play and waitIdle do not block behind it.
        lock.unlock();
        // A tone out of range is reported like any other error; the queue goes on.
        common::runGuarded([&] {
            mining::PlayTone(m_output, t.frequency, t.durationMs, static_cast<uint8_t>(std::clamp(t.volume, 0, 255)));
        });
        lock.lock();
        m_queuedMs -= std::max(t.durationMs, 0);
        m_playing = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
    // On stop the queue was cleared by the destructor, so any waitIdle caller is released here.
    m_playing = false;
    m_idle.notify_all();
}

}  // namespace net
