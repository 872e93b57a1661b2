// Hash levels: the miner's LevelOf and the coin generator's count of zero bits.
#include "mining/hashlevel.h"
#include "tests/mining/rng32.h"

#include <QString>
#include <gtest/gtest.h>

using namespace mining;
using common::Words128;
using miningtest::Rng32;

namespace {

// LevelOf as first described: shrink a mask until the word is no longer below it.
int maskCount(uint32_t w)
{
    // Counts the right shifts until w is no longer below the mask. For w = 0x7FFFFFFE the mask
    // goes to 0x7FFFFFFF and then 0x3FFFFFFF, giving 2. For w = 0 the mask reaches 0 after 32
    // shifts, giving 32.
    uint32_t mask = 0xFFFFFFFFu;
    int count = 0;
    while (w < mask) {
        mask >>= 1;
        ++count;
    }
    return count;
}

int literalLevelOf(const Words128& h)
{
    // The level chains into the next lower word only when every higher word gave 32, which means
    // it was zero. W3 is the highest word.
    int level = maskCount(h[3]);
    if (level >= 32)
        level += maskCount(h[2]);
    if (level >= 64)
        level += maskCount(h[1]);
    if (level >= 96)
        level += maskCount(h[0]);
    return level;
}

// The coin generator's walk over the 32 hexadecimal digits.
int digitLevel(const Words128& h)
{
    // Each zero digit adds 4. The first nonzero digit adds its own leading zero bits, and the walk
    // stops there.
    const QString text = common::Hex128(h);
    int level = 0;
    for (QChar c : text) {
        const int d = QString(c).toInt(nullptr, 16);
        if (d == 0) {
            level += 4;
            continue;
        }
        for (int bit = 3; bit >= 0 && !(d & (1 << bit)); --bit)
            ++level;
        break;
    }
    return level;
}

// Returns values near powers of two: p - 1, p, p - 2, zero, or a random word shifted right. For k
// = 32, p is 0, so p - 1 wraps to 0xFFFFFFFF.
uint32_t interesting(Rng32& rng)
{
    const int k = static_cast<int>(rng() % 33);
    const uint32_t p = k == 32 ? 0 : 1u << k;
    switch (rng() % 5) {
    case 0:
        return p - 1;
    case 1:
        return p;
    case 2:
        return p - 2;
    case 3:
        return 0;
    default:
        return rng() >> (rng() % 32);
    }
}

}  // namespace

TEST(HashLevel, LevelOfTable)
{
    struct Case
    {
        Words128 hash;  // W0..W3
        int level;
    };
    // LevelOf is not a count of zero bits. For 0x80000000 the mask shrinks once, so the level is 1
    // even though no leading bit is zero.
    const Case cases[] = {
        {{0, 0, 0, 0xFFFFFFFFu}, 0},
        {{0, 0, 0, 0x80000000u}, 1},
        {{0, 0, 0, 0x7FFFFFFFu}, 1},
        {{0, 0, 0, 0x7FFFFFFEu}, 2},
        {{0, 0, 0x7FFFFFFFu, 0}, 33},
        {{0, 0, 0xFFFFFFFFu, 0}, 32},
        {{0, 1, 0, 0}, 95},
        {{5, 0, 0, 0}, 126},  // 5 >= 2^2 - 1, not 2^3 - 1
        {{0xFFFFFFFFu, 0, 0, 0}, 96},
        {{0, 0, 0, 0}, 128},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x0000FFFFu}, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelOf(c.hash), c.level) << common::Hex128(c.hash).toStdString();
        EXPECT_EQ(literalLevelOf(c.hash), c.level);
    }
}

TEST(HashLevel, LeadingZeroBitsTable)
{
    struct Case
    {
        Words128 hash;
        int level;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, 95},  // W3 = 0, W2 = 0, W1 = 1
        {{0, 0, 0, 0xFFFFFFFFu}, 0},  {{0, 0, 0, 0x7FFFFFFFu}, 1},  {{0, 0, 0, 0x0FFFFFFFu}, 4},
        {{0, 0, 0, 0x00100000u}, 11}, {{0, 0, 0x7FFFFFFFu, 0}, 33}, {{1, 0, 0, 0}, 127},
        {{0, 0, 0, 0}, 128},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LeadingZeroBits(c.hash), c.level) << common::Hex128(c.hash).toStdString();
        EXPECT_EQ(digitLevel(c.hash), c.level);
    }
}

TEST(HashLevel, FastFormsAgreeWithTheLiteralOnesOnRandomHashes)
{
    Rng32 rng(5);
    for (int i = 0; i < 20000; ++i) {
        Words128 h = {interesting(rng), interesting(rng), interesting(rng), interesting(rng)};
        // Favour hashes with leading zero words, where the levels chain on.
        const int zeros = static_cast<int>(rng() % 4);
        for (int w = 0; w < zeros; ++w)
            h[static_cast<size_t>(3 - w)] = 0;
        ASSERT_EQ(LevelOf(h), literalLevelOf(h)) << common::Hex128(h).toStdString();
        ASSERT_EQ(LeadingZeroBits(h), digitLevel(h)) << common::Hex128(h).toStdString();
    }
}

TEST(HashLevel, OrderIsTheOrderOfTheTexts)
{
    Rng32 rng(11);
    for (int i = 0; i < 5000; ++i) {
        // Keeping W2 and W3 small makes many comparisons fall to the lower words. Every seventh
        // pair is equal, which checks that hashLess is strict.
        Words128 a = {rng(), rng(), rng() % 3, rng() % 3};
        Words128 b = {rng(), rng(), rng() % 3, rng() % 3};
        if (i % 7 == 0)
            b = a;
        ASSERT_EQ(hashLess(a, b), common::Hex128(a) < common::Hex128(b));
    }
}
