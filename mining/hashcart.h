// THashCart: the block-cipher hash of the mining system (16-byte results).
#pragma once

#include "mining/blockcipher.h"
#include "mining/hashconstants.h"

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

// Steps of Hash that the miner's fast path takes too, so both hash alike by construction.

// Every byte of the state through the box.
inline void substituteBytes(Words128& s, const std::array<uint8_t, 256>& box)
{
    for (int i = 0; i < 16; ++i)
        setStateByte(s, i, box[stateByte(s, i)]);
}

// The state before the first data block: words 12..15 of the key material through
// OpenBox, then per round a decryption and byte r through MixBox sixteen times.
Words128 HashStartState(const TBlockCipher& cipher, int32_t rounds);

// A full data block XORed with the chaining value, then through BlockBox; encrypting
// it is the caller's.
inline Words128 MixFullBlock(Words128 block, const Words128& chain)
{
    for (size_t w = 0; w < 4; ++w)
        block[w] ^= chain[w];
    substituteBytes(block, BlockBox);
    return block;
}

}  // namespace mining
