// The block-cipher hash, step by step.
#include "mining/hashcart.h"

#include "common/errors.h"
#include "mining/hashconstants.h"

#include <cstring>

namespace mining {

THashCart::THashCart(int32_t rounds) { Create(rounds); }

// Only the range is checked here; the cipher key is set again on every Hash call.
void THashCart::Create(int32_t rounds)
{
    if (rounds < 0 || rounds > 16)
        throw common::RangeError();
    m_rounds = rounds;
}

Words128 HashStartState(const TBlockCipher& cipher, int32_t rounds)
{
    // Key material words 12..15 start the state. SetKey in Hash reads only words 0..11, so these
    // four words reach the hash only by this route.
    Words128 s = {InitialKeyMaterial[12], InitialKeyMaterial[13], InitialKeyMaterial[14], InitialKeyMaterial[15]};
    substituteBytes(s, OpenBox);
    for (int r = 0; r < rounds; ++r) {
        cipher.DecryptBlock(s);
        for (int k = 0; k < 16; ++k)
            setStateByte(s, r, MixBox[stateByte(s, r)]);
    }
    return s;
}

void THashCart::Hash(const void* data, int32_t len)
{
    const auto* p = static_cast<const uint8_t*>(data);

    uint8_t keyBlock[64];
    for (int i = 0; i < 16; ++i)
        for (int b = 0; b < 4; ++b)
            keyBlock[4 * i + b] = static_cast<uint8_t>(InitialKeyMaterial[static_cast<size_t>(i)] >> (8 * b));
    // Up to 16 data bytes replace the first key bytes; len <= 0 replaces none. The key, and with
    // it the start state decrypted below, therefore depends on the input.
    const int32_t m = len < 16 ? len : 16;
    if (m > 0)
        std::memcpy(keyBlock, p, static_cast<size_t>(m));
    m_cipher.SetKey(keyBlock);

    Words128& s = m_state;
    s = HashStartState(m_cipher, m_rounds);

    Words128 chain = s;
    while (len >= 16) {
        s = MixFullBlock(wordsFromBytes(p), chain);
        p += 16;
        len -= 16;
        m_cipher.EncryptBlock(s);
        chain = s;
    }
    if (len > 0) {
        // A tail of 1..15 bytes overwrites only the first len bytes of the last state. The other
        // bytes keep that state's values through TailBox and chaining.
        for (int i = 0; i < len; ++i)
            setStateByte(s, i, p[i]);
        substituteBytes(s, TailBox);
        for (int w = 0; w < 4; ++w)
            s[static_cast<size_t>(w)] ^= chain[static_cast<size_t>(w)];
        m_cipher.EncryptBlock(s);
    }

    // Each byte goes through FinalBox in turn, followed by m_rounds encryptions. Five rounds mean
    // 80 encryptions here; rounds 0 applies only the box.
    for (int i = 0; i < 16; ++i) {
        setStateByte(s, i, FinalBox[stateByte(s, i)]);
        for (int r = 0; r < m_rounds; ++r)
            m_cipher.EncryptBlock(s);
    }
}

void THashCart::ReadHash(uint8_t* dest16) const { wordsToBytes(m_state, dest16); }

}  // namespace mining
