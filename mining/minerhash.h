// The miner's fast path: hashes of the Hex128 texts of consecutive key counters.
#pragma once

#include "mining/blockcipher.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mining {

// One key of the miner: the counter value, the hash of its 32-character Hex128 text
// and the level (LevelOf) of that hash.
struct MinerStep
{
    Words128 key{};
    Words128 hash{};
    int level = 0;
};

// Gives exactly what THashCart gives for each counter's text, several times faster:
// - the first 16 characters (W3 and W2) are the whole key of the cipher and the first
//   data block, and they change only when W1 wraps, so the key schedule, the decrypted
//   start state and the first block's result are kept between calls;
// - kLanes consecutive keys are hashed side by side in vector registers, since the 36
//   steps of one block each wait for the one before.
// Owns all its state; allocation-free after construction. One object per thread.
class TMinerHasher
{
public:
    static constexpr int kLanes = 16;

    // Which vector code runs the lanes: the widest the processor has (AVX2 where
    // present), or the SSE2 code every x86-64 processor runs (tests pin both).
    enum class LaneCode { Best, Sse2 };
    static bool hasAvx2();

    explicit TMinerHasher(int32_t rounds = 5, LaneCode code = LaneCode::Best);

    // Hashes count consecutive counter values from first (wrapping at 2^128);
    // results in key order.
    void hashRun(const Words128& first, size_t count, MinerStep* out);

    // The step for `key`: served from the batch hashed ahead when key follows the
    // previous one, otherwise a new batch starts at key. The reference stays valid
    // until the next call.
    const MinerStep& step(const Words128& key);

private:
    void preparePrefix(uint32_t w3, uint32_t w2);
    // count <= kLanes keys from first, all with the same W3 and W2.
    void hashGroup(const Words128& first, int count, MinerStep* out);

    int32_t m_rounds;
    void (*m_encrypt)(const CipherSchedule&, uint32_t (&)[4][kLanes]);
    bool m_havePrefix = false;
    uint32_t m_prefixW3 = 0, m_prefixW2 = 0;
    CipherSchedule m_schedule{};
    Words128 m_chain{};  // the chaining value after the first 16 characters

    std::array<MinerStep, kLanes> m_ahead{};
    int m_aheadPos = 0;
    int m_aheadCount = 0;
};

// Adds n to a 128-bit counter, carrying through the words.
Words128 addToCounter(const Words128& v, uint64_t n);

}  // namespace mining
