// Synthesis of tone WAVE images and their synchronous playback.
#include "mining/tone.h"

#include "platform/sound.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace mining {
namespace {

void put32(char* p, uint32_t v) { qToLittleEndian<quint32>(v, p); }
void put16(char* p, uint16_t v) { qToLittleEndian<quint16>(v, p); }

}  // namespace

QString toneTooHighText(int frequency)
{
    return QStringLiteral("Sample rate of %1 is too Low to play a tone of %2Hz").arg(kToneSampleRate).arg(frequency);
}

QByteArray ToneWave(int frequency, int durationMs, uint8_t volume)
{
    if (frequency > kToneMaxFrequency)
        throw ToneRangeError(frequency);
    const int duration = std::clamp(durationMs, 0, kToneMaxDurationMs);
    const int n = duration * kToneSampleRate / 1000;

    QByteArray img(kToneWaveHeaderSize + n, Qt::Uninitialized);
    char* h = img.data();
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<uint32_t>(38 + n));
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 18);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, kToneSampleRate);  // samples per second
    put32(h + 28, kToneSampleRate);  // bytes per second
    put16(h + 32, 1);  // block alignment
    put16(h + 34, 8);  // bits per sample
    put16(h + 36, 0);  // no extra format bytes
    std::memcpy(h + 38, "data", 4);
    put32(h + 42, static_cast<uint32_t>(n));

    // Extended precision, as the sample formula was first evaluated in; the rounding
    // of a sample can depend on it where volume x sine lands next to an integer.
    const long double pi = 3.141592653589793238462643383279502884L;
    auto* samples = reinterpret_cast<unsigned char*>(h + kToneWaveHeaderSize);
    for (int k = 0; k < n; ++k) {
        const long double x = static_cast<long double>(k) * 2 * pi * frequency / kToneSampleRate;
        const long double v = std::trunc(volume * std::sin(x)) + 127;
        samples[k] = static_cast<unsigned char>(std::clamp<long double>(v, 0, 255));
    }
    return img;
}

void PlayTone(platform::SoundOutput& output, int frequency, int durationMs, uint8_t volume)
{
    output.playWave(ToneWave(frequency, durationMs, volume));
}

}  // namespace mining
