// Levels of hashes: the miner's LevelOf and the plain count of leading zero bits.
#pragma once

#include "common/hex128.h"

#include <bit>
#include <cstdint>

namespace mining {

// Per word, the smallest k with w >= 2^(32-k) - 1; words further down count only
// while every word above was zero. So an all-ones tail counts like a zero bit:
// 0x7FFFFFFF and 0x80000000 in W3 both give 1. All-zero gives 128.
inline int levelOfWord(uint32_t w) { return std::countl_zero(uint64_t(w) + 1) - 31; }

inline int LevelOf(const common::Words128& h)
{
    int level = levelOfWord(h[3]);
    if (level >= 32)
        level += levelOfWord(h[2]);
    if (level >= 64)
        level += levelOfWord(h[1]);
    if (level >= 96)
        level += levelOfWord(h[0]);
    return level;
}

// The number of leading zero bits of the 128-bit value (W3 most significant);
// 128 for zero. This is the level the coin generator files hashes under.
inline int LeadingZeroBits(const common::Words128& h)
{
    for (int w = 3; w >= 0; --w)
        if (h[static_cast<size_t>(w)] != 0)
            return (3 - w) * 32 + std::countl_zero(h[static_cast<size_t>(w)]);
    return 128;
}

// Hashes order as their Hex128 texts do: by W3, then W2, W1, W0.
inline bool hashLess(const common::Words128& a, const common::Words128& b)
{
    if (a[3] != b[3])
        return a[3] < b[3];
    if (a[2] != b[2])
        return a[2] < b[2];
    if (a[1] != b[1])
        return a[1] < b[1];
    return a[0] < b[0];
}

}  // namespace mining
