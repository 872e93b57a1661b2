// The tone generator: every sound of both programs is a short synthesised sine tone.
#pragma once

#include "common/errors.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {
class SoundOutput;
}

namespace mining {

inline constexpr int kToneSampleRate = 11025;
inline constexpr int kToneWaveHeaderSize = 46;
// Frequencies above 0.6 of the sample rate would only alias.
inline constexpr int kToneMaxFrequency = kToneSampleRate * 6 / 10;  // 6615
// Callers play tones of a few hundred milliseconds; a duration beyond this is
// shortened to it rather than allocating and blocking without bound.
inline constexpr int kToneMaxDurationMs = 60000;

// The text shown instead of a tone that is too high.
QString toneTooHighText(int frequency);

class ToneRangeError : public common::Error
{
public:
    explicit ToneRangeError(int frequency) : Error(toneTooHighText(frequency)) { }
};

// The complete in-memory WAVE image (PCM, mono, 11025 Hz, 8-bit unsigned samples
// around 127). A negative duration gives no samples; volumes above 127 are clipped
// to the byte range. Raises ToneRangeError above kToneMaxFrequency.
QByteArray ToneWave(int frequency, int durationMs, uint8_t volume);

// Plays the tone on `output` and returns when it has finished. Too high a
// frequency raises ToneRangeError and plays nothing; a machine without sound
// stays silent.
void PlayTone(platform::SoundOutput& output, int frequency, int durationMs, uint8_t volume);

}  // namespace mining
