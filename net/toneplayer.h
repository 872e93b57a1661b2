// TonePlayer: plays the network's notification tones one after another away from the window's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
class SoundOutput;
}

namespace net {

// PlayTone returns only when a tone has been played; a "/sound2" line asks for
// four seconds of them. Played here in order on one worker thread, the window
// keeps running; a queue longer than a few seconds of tones drops new ones, so a
// flood of sound commands cannot pile up.
class TonePlayer
{
public:
    explicit TonePlayer(platform::SoundOutput& output);
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Queues a tone; false when the queue is full and the tone was dropped.
    bool play(int frequency, int durationMs, int volume);
    // Waits until every queued tone has been played (tests, shutdown).
    void waitIdle();

    static constexpr int kMaxQueuedMs = 10000;

private:
    struct Tone
    {
        int frequency;
        int durationMs;
        int volume;
    };
    void run();

    platform::SoundOutput& m_output;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Tone> m_queue;
    int m_queuedMs = 0;
    bool m_playing = false;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace net
