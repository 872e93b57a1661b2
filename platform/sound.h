// Sound output: plays an in-memory WAVE image synchronously.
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

// The machine's sound device through ALSA. Where no device exists (servers, CI)
// it stays silent: playWave returns false at once without a word on the terminal.
class AlsaSoundOutput : public SoundOutput
{
public:
    bool playWave(const QByteArray& waveImage) override;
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

// The process's sound output (ALSA unless replaced). Replacing is meant for
// start-up and tests; pass nullptr to return to ALSA.
SoundOutput& soundOutput();
void setSoundOutput(SoundOutput* output);

}  // namespace platform
