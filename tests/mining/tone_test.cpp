// The tone generator's WAVE images and playback through the sound output.
#include "mining/tone.h"

#include "platform/sound.h"

#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>

using namespace mining;

namespace {

// WAVE header fields are little-endian; these read one at a byte offset.
quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

}  // namespace

TEST(Tone, HeaderOfTheImage)
{
    // 11025 samples per second over 10 ms gives 110 one-byte samples behind a 46-byte header.
    const QByteArray img = ToneWave(1000, 10, 50);
    ASSERT_EQ(img.size(), 46 + 110);
    EXPECT_EQ(img.left(4), QByteArray("RIFF"));
    // The RIFF size excludes its own eight bytes: 156 - 8 = 148.
    EXPECT_EQ(u32(img, 4), 148u);
    EXPECT_EQ(img.mid(8, 8), QByteArray("WAVEfmt "));
    // An 18-byte format chunk: PCM, mono, 11025 Hz, 11025 bytes per second, block align 1, 8 bits,
    // then a zero extra-size word.
    EXPECT_EQ(u32(img, 16), 18u);
    EXPECT_EQ(u16(img, 20), 1);
    EXPECT_EQ(u16(img, 22), 1);
    EXPECT_EQ(u32(img, 24), 11025u);
    EXPECT_EQ(u32(img, 28), 11025u);
    EXPECT_EQ(u16(img, 32), 1);
    EXPECT_EQ(u16(img, 34), 8);
    EXPECT_EQ(u16(img, 36), 0);
    EXPECT_EQ(img.mid(38, 4), QByteArray("data"));
    EXPECT_EQ(u32(img, 42), 110u);
}

TEST(Tone, Samples)
{
    const QByteArray img = ToneWave(1000, 30, 100);
    const auto* s = reinterpret_cast<const unsigned char*>(img.constData() + 46);
    const int n = img.size() - 46;
    ASSERT_EQ(n, 330);
    EXPECT_EQ(s[0], 127);
    int minV = 255, maxV = 0;
    for (int k = 0; k < n; ++k) {
        // 127 plus the volume-scaled sine with its fraction cut off; k = 0 gives sin 0, hence 127.
        const double want = std::trunc(100 * std::sin(k * 2 * M_PI * 1000 / 11025.0)) + 127;
        // Only an exact integer product may round differently in wider precision.
        EXPECT_NEAR(s[k], want, 1.0) << k;
        minV = std::min<int>(minV, s[k]);
        maxV = std::max<int>(maxV, s[k]);
    }
    // Truncation goes towards zero on both sides of the silence value 127.
    EXPECT_EQ(QByteArray(img.constData() + 46, 6), QByteArray("\x7f\xb4\xd9\xe2\xca\x9b", 6));
    // No sample hits a peak exactly, so truncation reaches 99 each way: 127 + 99 and 127 - 99.
    EXPECT_EQ(maxV, 226);
    EXPECT_EQ(minV, 28);

    const QByteArray silent = ToneWave(440, 20, 0);
    // Volume 0 makes all 220 samples of 20 ms the silence value.
    EXPECT_EQ(silent.mid(46), QByteArray(220, char(127)));

    // Louder than the byte range allows: clipped, never wrapped.
    const QByteArray loud = ToneWave(440, 20, 255);
    int loudMin = 255, loudMax = 0, previous = 127;
    for (int k = 46; k < loud.size(); ++k) {
        const int v = static_cast<unsigned char>(loud[k]);
        loudMin = std::min(loudMin, v);
        loudMax = std::max(loudMax, v);
        EXPECT_LT(std::abs(v - previous), 200) << "a wrapped sample jumps across the range";
        previous = v;
    }
    // Volume 255 overshoots the byte on both sides, so both limits appear.
    EXPECT_EQ(loudMax, 255);
    EXPECT_EQ(loudMin, 0);
}

TEST(Tone, EdgeCases)
{
    // Zero or negative length gives the header alone, with RIFF size 46 - 8 = 38.
    EXPECT_EQ(ToneWave(500, 0, 100).size(), 46);
    EXPECT_EQ(u32(ToneWave(500, 0, 100), 4), 38u);
    EXPECT_EQ(ToneWave(500, -20, 100).size(), 46);
    EXPECT_EQ(ToneWave(6615, 10, 100).size(), 46 + 110);
    try {
        ToneWave(6616, 10, 100);
        FAIL() << "6616 Hz must be refused";
    } catch (const ToneRangeError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Sample rate of 11025 is too Low to play a tone of 6616Hz"));
    }
}

TEST(Tone, PlaysSynchronouslyThroughTheGivenOutput)
{
    platform::CapturingSoundOutput out;
    PlayTone(out, 500, 10, 100);
    // The refused tone throws before any output, leaving one captured image.
    EXPECT_THROW(PlayTone(out, 7000, 10, 100), ToneRangeError);
    ASSERT_EQ(out.played().size(), 1);
    EXPECT_EQ(out.played()[0], ToneWave(500, 10, 100));
}
