// The machine's sound device through ALSA.
#pragma once

#include "platform/sound.h"

namespace platform {

// Where no device exists (servers, CI) it stays silent: playWave returns false
// at once without a word on the terminal.
class AlsaSoundOutput : public SoundOutput
{
public:
    bool playWave(const QByteArray& waveImage) override;
};

}  // namespace platform
