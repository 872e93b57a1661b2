// 128-bit values as four 32-bit words (index 0 = W0, least significant) and their
// 32-digit upper-case hexadecimal text, most significant word first.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace common {

using Words128 = std::array<uint32_t, 4>;

// Writes exactly 32 characters, no terminator; allocation-free for the miner.
inline void hex128Into(const Words128& v, char* out)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int w = 3; w >= 0; --w) {
        const uint32_t x = v[static_cast<size_t>(w)];
        char* p = out + (3 - w) * 8;
        for (int i = 7; i >= 0; --i)
            p[7 - i] = digits[(x >> (i * 4)) & 0xF];
    }
}

QString Hex128(const Words128& v);

// Parses 1..32 hexadecimal digits (right-aligned, as keys without leading zeros);
// returns false for anything else.
bool parseHex128(const QString& text, Words128& out);

}  // namespace common
