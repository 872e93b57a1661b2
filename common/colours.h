// Colours as plain red, green and blue bytes, and the colour arithmetic of the palettes.
#pragma once

#include <QtGlobal>

namespace common {

struct Rgb
{
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    constexpr bool operator==(const Rgb&) const = default;

    // The platform's colour value 0x00BBGGRR and back.
    static constexpr Rgb fromColorRef(quint32 v)
    {
        return {static_cast<quint8>(v & 0xFF), static_cast<quint8>((v >> 8) & 0xFF),
                static_cast<quint8>((v >> 16) & 0xFF)};
    }
    constexpr quint32 colorRef() const { return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16); }
};

// a × b ÷ c rounded to the nearest integer, halves away from zero; -1 when c is 0
// or the result does not fit 32 bits (the platform's MulDiv).
int MulDiv(int a, int b, int c);

// The colour at `position` between `min` (colour a) and `max` (colour b); each channel is
// a + round((b − a) × t), halves to even, t limited to 0..1. Max below min raises
// common::Error; max equal to min gives a.
Rgb GetMixedColor(Rgb a, Rgb b, int min, int max, int position);
// Each channel c moves p per cent of the way to 255, or to 0.
Rgb LightenColor(Rgb c, int percent);
Rgb DarkenColor(Rgb c, int percent);

}  // namespace common
