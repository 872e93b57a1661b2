// The miner's fast path of the hash, lane-parallel with GCC vector types.
#include "mining/minerhash.h"

#include "common/errors.h"
#include "mining/hashconstants.h"
#include "mining/hashlevel.h"

#include <cstring>

// The lane helpers below are internal and always inlined, so the warning about how
// wide vectors would be passed between separately compiled functions does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace mining {
namespace {

// Sixteen 32-bit lanes; the compiler maps them onto whatever vector registers the
// target has (4 SSE2 registers on plain x86-64).
typedef uint32_t Lanes __attribute__((vector_size(4 * TMinerHasher::kLanes)));

struct LaneState
{
    Lanes w0, w1, w2, w3;
};

inline __attribute__((always_inline)) Lanes rotr(Lanes v, uint32_t n)
{
    // n is 1..31 for every step, never 0.
    return (v >> n) | (v << (32 - n));
}

inline __attribute__((always_inline)) Lanes f65(Lanes v) { return ((v << 6) + v) ^ (v >> 9); }
inline __attribute__((always_inline)) Lanes f17(Lanes v) { return ((v << 4) + v) ^ (v >> 5); }

// One step on (p, q, r, s) playing (W0, W1, W2, W3); the caller renames instead of
// swapping halves.
inline __attribute__((always_inline)) void step(const CipherStep& st, Lanes& p, Lanes& q, Lanes& r, Lanes& s)
{
    p += rotr(f65(q) + st.aInside, st.e) + (s + st.aOutside);
    q += rotr(f65(p) + st.bInside, st.f) + (r + st.bOutside);
    if (st.addStep) {
        r += f17(p) + st.c;
        s += f17(q) + st.d;
    } else {
        r ^= f17(p) + st.c;
        s ^= f17(q) + st.d;
    }
}

void encryptLanes(const CipherSchedule& sched, LaneState& st)
{
    Lanes a = st.w0, b = st.w1, c = st.w2, d = st.w3;
    for (size_t i = 0; i < 36; i += 2) {
        step(sched[i], a, b, c, d);
        step(sched[i + 1], c, d, a, b);
    }
    st = {a, b, c, d};
}

// Eight upper-case hexadecimal digits of w as two little-endian words of text.
inline void hexWords(uint32_t w, uint32_t& firstFour, uint32_t& lastFour)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    uint32_t t[2] = {0, 0};
    for (int i = 0; i < 8; ++i) {
        const uint32_t d = uint8_t(digits[(w >> (28 - 4 * i)) & 0xF]);
        t[i >> 2] |= d << ((i & 3) * 8);
    }
    firstFour = t[0];
    lastFour = t[1];
}

} // namespace

Words128 addToCounter(const Words128& v, uint64_t n)
{
    Words128 r = v;
    uint64_t carry = n;
    for (size_t w = 0; w < 4 && carry != 0; ++w) {
        const uint64_t sum = uint64_t(r[w]) + (carry & 0xFFFFFFFFu);
        r[w] = static_cast<uint32_t>(sum);
        carry = (carry >> 32) + (sum >> 32);
    }
    return r;
}

TMinerHasher::TMinerHasher(int32_t rounds) : m_rounds(rounds)
{
    if (rounds < 0 || rounds > 16)
        throw common::RangeError();
}

void TMinerHasher::preparePrefix(uint32_t w3, uint32_t w2)
{
    if (m_havePrefix && w3 == m_prefixW3 && w2 == m_prefixW2)
        return;
    // The same steps as THashCart::Hash up to the end of the first data block.
    std::array<uint32_t, 12> key;
    for (size_t i = 0; i < 12; ++i)
        key[i] = InitialKeyMaterial[i];
    hexWords(w3, key[0], key[1]);
    hexWords(w2, key[2], key[3]);
    TBlockCipher cipher;
    cipher.SetKey(key);

    Words128 s = {InitialKeyMaterial[12], InitialKeyMaterial[13], InitialKeyMaterial[14], InitialKeyMaterial[15]};
    for (int i = 0; i < 16; ++i)
        setStateByte(s, i, OpenBox[stateByte(s, i)]);
    for (int r = 0; r < m_rounds; ++r) {
        cipher.DecryptBlock(s);
        for (int k = 0; k < 16; ++k)
            setStateByte(s, r, MixBox[stateByte(s, r)]);
    }
    Words128 block = {key[0], key[1], key[2], key[3]};
    for (size_t w = 0; w < 4; ++w)
        block[w] ^= s[w];
    for (int i = 0; i < 16; ++i)
        setStateByte(block, i, BlockBox[stateByte(block, i)]);
    cipher.EncryptBlock(block);

    m_chain = block;
    m_schedule = cipher.schedule();
    m_prefixW3 = w3;
    m_prefixW2 = w2;
    m_havePrefix = true;
}

void TMinerHasher::hashGroup(const Words128& first, int count, MinerStep* out)
{
    preparePrefix(first[3], first[2]);

    alignas(64) uint32_t w[4][kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
        // Spare lanes repeat the first key; their results are dropped.
        const uint32_t w0 = first[0] + uint32_t(lane < count ? lane : 0);
        const uint32_t w1 = first[1] + (w0 < first[0] ? 1u : 0u);
        Words128 block;
        hexWords(w1, block[0], block[1]);
        hexWords(w0, block[2], block[3]);
        for (size_t k = 0; k < 4; ++k)
            block[k] ^= m_chain[k];
        for (int i = 0; i < 16; ++i)
            setStateByte(block, i, BlockBox[stateByte(block, i)]);
        for (size_t k = 0; k < 4; ++k)
            w[k][lane] = block[k];
    }

    LaneState st;
    std::memcpy(&st.w0, w[0], sizeof st.w0);
    std::memcpy(&st.w1, w[1], sizeof st.w1);
    std::memcpy(&st.w2, w[2], sizeof st.w2);
    std::memcpy(&st.w3, w[3], sizeof st.w3);
    encryptLanes(m_schedule, st);

    for (int i = 0; i < 16; ++i) {
        Lanes& v = i < 4 ? st.w0 : i < 8 ? st.w1 : i < 12 ? st.w2 : st.w3;
        const int shift = (i & 3) * 8;
        alignas(64) uint32_t lanes[kLanes];
        std::memcpy(lanes, &v, sizeof lanes);
        for (int lane = 0; lane < kLanes; ++lane) {
            const uint32_t x = lanes[lane];
            lanes[lane] = (x & ~(0xFFu << shift)) | uint32_t(FinalBox[(x >> shift) & 0xFF]) << shift;
        }
        std::memcpy(&v, lanes, sizeof lanes);
        for (int r = 0; r < m_rounds; ++r)
            encryptLanes(m_schedule, st);
    }

    std::memcpy(w[0], &st.w0, sizeof st.w0);
    std::memcpy(w[1], &st.w1, sizeof st.w1);
    std::memcpy(w[2], &st.w2, sizeof st.w2);
    std::memcpy(w[3], &st.w3, sizeof st.w3);
    for (int lane = 0; lane < count; ++lane) {
        MinerStep& o = out[lane];
        o.key = addToCounter(first, uint64_t(lane));
        o.hash = {w[0][lane], w[1][lane], w[2][lane], w[3][lane]};
        o.level = LevelOf(o.hash);
    }
}

void TMinerHasher::hashRun(const Words128& first, size_t count, MinerStep* out)
{
    Words128 key = first;
    while (count > 0) {
        // A group must not cross a carry into W2: that changes the cipher key.
        const uint64_t low = uint64_t(key[1]) << 32 | key[0];
        const uint64_t untilCarry = ~low + 1;  // 0 means 2^64 keys remain
        size_t n = count < size_t(kLanes) ? count : size_t(kLanes);
        if (untilCarry != 0 && untilCarry < n)
            n = static_cast<size_t>(untilCarry);
        hashGroup(key, static_cast<int>(n), out);
        out += n;
        count -= n;
        key = addToCounter(key, n);
    }
}

const MinerStep& TMinerHasher::step(const Words128& key)
{
    if (m_aheadPos < m_aheadCount && m_ahead[static_cast<size_t>(m_aheadPos)].key == key)
        return m_ahead[static_cast<size_t>(m_aheadPos++)];
    hashRun(key, kLanes, m_ahead.data());
    m_aheadCount = kLanes;
    m_aheadPos = 1;
    return m_ahead[0];
}

} // namespace mining
