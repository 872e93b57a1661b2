// THashCart: the block-cipher hash of the mining system (16-byte results).
#pragma once

#include "mining/blockcipher.h"

#include <cstdint>

namespace mining {

// The plain form of the hash, kept literal so it can serve as the reference: the
// miner's fast path (minerhash.h) is tested bit for bit against it. Allocation-free;
// the object owns its cipher state, so each thread that hashes needs its own object.
class THashCart
{
public:
    static constexpr int32_t kMinerRounds = 5;

    // Create: rounds must be 0..16 (round r rewrites byte r of the state);
    // anything else raises common::RangeError.
    explicit THashCart(int32_t rounds = kMinerRounds);
    void Create(int32_t rounds);

    // Hashes len bytes (len <= 0 hashes nothing but the constants) into the state.
    void Hash(const void* data, int32_t len);
    void ReadHash(uint8_t* dest16) const;
    const Words128& hashWords() const { return m_state; }
    int32_t rounds() const { return m_rounds; }

private:
    TBlockCipher m_cipher;
    Words128 m_state{};
    int32_t m_rounds = kMinerRounds;
};

} // namespace mining
