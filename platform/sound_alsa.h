// The machine's sound device through ALSA.
#pragma once

#include <QByteArray>

#include "platform/sound.h"

namespace platform {

// Where no device exists (servers, CI) it stays silent: playWave returns false
// at once without a word on the terminal.
class AlsaSoundOutput : public SoundOutput
{
public:
    // `device` is an ALSA PCM name; the user's default device unless told otherwise.
    explicit AlsaSoundOutput(QByteArray device = QByteArrayLiteral("default")) : m_device(std::move(device)) { }
    bool playWave(const QByteArray& waveImage) override;

private:
    QByteArray m_device;
};

}  // namespace platform
