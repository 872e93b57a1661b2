// The hash's 128-bit block cipher: key schedule, encryption and its exact inverse.
#pragma once

#include "common/hex128.h"

#include <array>
#include <cstdint>

namespace mining {

using common::Words128;

inline constexpr uint32_t RotR(uint32_t v, uint32_t n)
{
    n &= 31;
    return n == 0 ? v : (v >> n) | (v << (32 - n));
}

inline constexpr uint32_t RotL(uint32_t v, uint32_t n)
{
    n &= 31;
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

inline constexpr uint32_t F65(uint32_t v) { return (v * 65u) ^ (v >> 9); }
inline constexpr uint32_t F17(uint32_t v) { return (v * 17u) ^ (v >> 5); }

// Byte i of a 16-byte state: byte 0 is the low byte of W0 (the little-endian image).
inline uint8_t stateByte(const Words128& s, int i)
{
    return static_cast<uint8_t>(s[static_cast<size_t>(i >> 2)] >> ((i & 3) * 8));
}
inline void setStateByte(Words128& s, int i, uint8_t b)
{
    uint32_t& w = s[static_cast<size_t>(i >> 2)];
    const int shift = (i & 3) * 8;
    w = (w & ~(0xFFu << shift)) | (uint32_t(b) << shift);
}
Words128 wordsFromBytes(const uint8_t* bytes16);
void wordsToBytes(const Words128& w, uint8_t* bytes16);

// One 36-step schedule of EncryptBlock, resolved for the current key: the fast paths
// run it without looking at selectors. The special cases are folded into the
// constants: a word that takes its key word outside the rotation has addInside = 0.
struct CipherStep
{
    uint32_t aInside, aOutside, bInside, bOutside, c, d;
    uint32_t e, f;
    bool addStep;  // W2 and W3 are added to instead of XORed
};
using CipherSchedule = std::array<CipherStep, 36>;

// The cipher state belongs to its owner (each hash object has its own), so two
// hash objects on two threads never share it.
class TBlockCipher
{
public:
    // Copies the 48 key bytes (twelve little-endian words) and expands them.
    void SetKey(const uint8_t* key48);
    void SetKey(const std::array<uint32_t, 12>& keyWords);
    void ExpandKey();

    void EncryptBlock(Words128& state) const;
    void DecryptBlock(Words128& state) const;
    void EncryptBlock(uint8_t* state16) const;
    void DecryptBlock(uint8_t* state16) const;

    // The steps of EncryptBlock in order, for the fast paths.
    CipherSchedule schedule() const;

    const std::array<uint32_t, 12>& cipherKey() const { return CipherKey; }
    int specialA() const { return SpecialA; }
    int specialB() const { return SpecialB; }
    int specialStep() const { return SpecialStep; }
    const std::array<int, 6>& wordSelA() const { return WordSelA; }
    const std::array<int, 6>& wordSelB() const { return WordSelB; }
    const std::array<int, 12>& rotTable() const { return RotTable; }

private:
    std::array<uint32_t, 12> CipherKey{};
    std::array<int, 6> WordSelA{};
    std::array<int, 6> WordSelB{};
    std::array<int, 12> RotTable{};
    int SpecialA = 0;
    int SpecialB = 0;
    int SpecialStep = 0;
};

}  // namespace mining
