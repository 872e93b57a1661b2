// ALSA playback of in-memory WAVE images.
#include "platform/sound_alsa.h"

#include <alsa/asoundlib.h>

#include <QtEndian>
#include <cstring>

namespace platform {
namespace {

// ALSA prints its own complaints to stderr; a missing device is normal here.
void silentErrorHandler(const char*, int, const char*, int, const char*, ...) { }

struct WaveFormat
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    const char* data = nullptr;
    qsizetype dataSize = 0;
};

bool parseWave(const QByteArray& img, WaveFormat& f)
{
    if (img.size() < 12 || std::memcmp(img.constData(), "RIFF", 4) != 0
        || std::memcmp(img.constData() + 8, "WAVE", 4) != 0)
        return false;
    qsizetype pos = 12;
    while (pos + 8 <= img.size()) {
        const char* id = img.constData() + pos;
        const quint32 size = qFromLittleEndian<quint32>(id + 4);
        const qsizetype body = pos + 8;
        if (std::memcmp(id, "fmt ", 4) == 0 && body + 16 <= img.size()) {
            if (qFromLittleEndian<quint16>(id + 8) != 1)
                return false;  // PCM only
            f.channels = qFromLittleEndian<quint16>(id + 10);
            f.rate = static_cast<int>(qFromLittleEndian<quint32>(id + 12));
            f.bits = qFromLittleEndian<quint16>(id + 22);
        } else if (std::memcmp(id, "data", 4) == 0) {
            f.data = img.constData() + body;
            f.dataSize = qMin<qsizetype>(size, img.size() - body);
            return f.channels > 0 && f.rate > 0 && (f.bits == 8 || f.bits == 16);
        }
        pos = body + size + (size & 1);
    }
    return false;
}

}  // namespace

bool AlsaSoundOutput::playWave(const QByteArray& waveImage)
{
    WaveFormat f;
    if (!parseWave(waveImage, f))
        return false;
    static const bool quiet = [] {
        snd_lib_error_set_handler(silentErrorHandler);
        return true;
    }();
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, m_device.constData(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return false;
    const snd_pcm_format_t format = f.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    bool ok = snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(f.channels),
                                 static_cast<unsigned>(f.rate), 1, 100000)
        >= 0;
    const int frameBytes = f.channels * f.bits / 8;
    snd_pcm_uframes_t frames = static_cast<snd_pcm_uframes_t>(f.dataSize / frameBytes);
    const char* p = f.data;
    while (ok && frames > 0) {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm, p, frames);
        if (n < 0)
            n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
        if (n < 0) {
            ok = false;
            break;
        }
        p += n * frameBytes;
        frames -= static_cast<snd_pcm_uframes_t>(n);
    }
    if (ok)
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return ok;
}

}  // namespace platform
