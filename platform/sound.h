// Sound output: plays an in-memory WAVE image synchronously. The program owns
// its output (the machine's device, see sound_alsa.h) and hands it to whoever plays.
#pragma once

#include <QByteArray>
#include <QList>
#include <mutex>

namespace platform {

class SoundOutput
{
public:
    virtual ~SoundOutput() = default;
    // Plays a complete RIFF/WAVE image (PCM) and returns when it has been played.
    // Returns false when nothing could be played; never prints or throws.
    virtual bool playWave(const QByteArray& waveImage) = 0;
};

// Plays nothing; for programs and tests that want silence.
class SilentSoundOutput : public SoundOutput
{
public:
    bool playWave(const QByteArray&) override { return false; }
};

// Keeps what would have been played; for tests and headless runs.
class CapturingSoundOutput : public SoundOutput
{
public:
    bool playWave(const QByteArray& waveImage) override
    {
        std::lock_guard lock(m_mutex);
        m_played.append(waveImage);
        return true;
    }
    QList<QByteArray> played() const
    {
        std::lock_guard lock(m_mutex);
        return m_played;
    }

private:
    mutable std::mutex m_mutex;
    QList<QByteArray> m_played;
};

}  // namespace platform
