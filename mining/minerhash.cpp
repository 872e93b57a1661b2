// The miner's fast path of the hash, lane-parallel with GCC vector types.
#include "mining/minerhash.h"

#include "common/errors.h"
#include "mining/hashcart.h"
#include "mining/hashconstants.h"
#include "mining/hashlevel.h"

#include <cstring>

// The lane helpers below are internal and always inlined, so the warning about how
// wide vectors would be passed between separately compiled functions does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace mining {
namespace {

// The lanes of one group live in memory as four rows (W0..W3) of kLanes words; the
// cipher loads them into native vector registers: four SSE2 registers per word on
// plain x86-64, two AVX2 registers where the processor has them.
constexpr int kLanes = TMinerHasher::kLanes;
using LaneRows = uint32_t[4][kLanes];

typedef uint32_t V128 __attribute__((vector_size(16)));
typedef uint32_t V256 __attribute__((vector_size(32)));

template<typename V>
inline __attribute__((always_inline)) V rotr(V v, uint32_t n)
{
    // n is 1..31 for every step, never 0.
    return (v >> n) | (v << (32 - n));
}

template<typename V>
inline __attribute__((always_inline)) V f65(V v)
{
    return ((v << 6) + v) ^ (v >> 9);
}

template<typename V>
inline __attribute__((always_inline)) V f17(V v)
{
    return ((v << 4) + v) ^ (v >> 5);
}

// One step on N vectors per word, (p, q, r, s) playing (W0, W1, W2, W3); the caller
// renames instead of swapping halves.
template<typename V, int N>
inline __attribute__((always_inline)) void step(const CipherStep& st, V* p, V* q, V* r, V* s)
{
    for (int n = 0; n < N; ++n)
        p[n] += rotr(f65(q[n]) + st.aInside, st.e) + (s[n] + st.aOutside);
    for (int n = 0; n < N; ++n)
        q[n] += rotr(f65(p[n]) + st.bInside, st.f) + (r[n] + st.bOutside);
    if (st.addStep) {
        for (int n = 0; n < N; ++n) {
            r[n] += f17(p[n]) + st.c;
            s[n] += f17(q[n]) + st.d;
        }
    } else {
        for (int n = 0; n < N; ++n) {
            r[n] ^= f17(p[n]) + st.c;
            s[n] ^= f17(q[n]) + st.d;
        }
    }
}

template<typename V>
inline __attribute__((always_inline)) void encryptRows(const CipherSchedule& sched, LaneRows& rows)
{
    constexpr int N = kLanes * 4 / int(sizeof(V));
    V a[N], b[N], c[N], d[N];
    std::memcpy(a, rows[0], sizeof a);
    std::memcpy(b, rows[1], sizeof b);
    std::memcpy(c, rows[2], sizeof c);
    std::memcpy(d, rows[3], sizeof d);
    for (size_t i = 0; i < 36; i += 2) {
        step<V, N>(sched[i], a, b, c, d);
        step<V, N>(sched[i + 1], c, d, a, b);
    }
    std::memcpy(rows[0], a, sizeof a);
    std::memcpy(rows[1], b, sizeof b);
    std::memcpy(rows[2], c, sizeof c);
    std::memcpy(rows[3], d, sizeof d);
}

void encryptRowsSse2(const CipherSchedule& sched, LaneRows& rows) { encryptRows<V128>(sched, rows); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void encryptRowsAvx2(const CipherSchedule& sched, LaneRows& rows)
{
    encryptRows<V256>(sched, rows);
}
#endif

// Characters from..from+15 of the Hex128 text of v as four little-endian words.
inline Words128 textWords(const Words128& v, int from)
{
    char text[32];
    common::hex128Into(v, text);
    return wordsFromBytes(reinterpret_cast<const uint8_t*>(text + from));
}

}  // namespace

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

bool TMinerHasher::hasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

TMinerHasher::TMinerHasher(int32_t rounds, LaneCode code) : m_rounds(rounds), m_encrypt(encryptRowsSse2)
{
#if defined(__x86_64__) || defined(__i386__)
    if (code == LaneCode::Best && hasAvx2())
        m_encrypt = encryptRowsAvx2;
#else
    (void)code;
#endif
    if (rounds < 0 || rounds > 16)
        throw common::RangeError();
}

void TMinerHasher::preparePrefix(uint32_t w3, uint32_t w2)
{
    if (m_havePrefix && w3 == m_prefixW3 && w2 == m_prefixW2)
        return;
    // The same steps as THashCart::Hash up to the end of the first data block; the
    // first 16 characters of the counter's text are the key's first bytes and that block.
    const Words128 text = textWords({0, 0, w2, w3}, 0);
    std::array<uint32_t, 12> key;
    for (size_t i = 0; i < 12; ++i)
        key[i] = i < 4 ? text[i] : InitialKeyMaterial[i];
    TBlockCipher cipher;
    cipher.SetKey(key);

    Words128 block = MixFullBlock(text, HashStartState(cipher, m_rounds));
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

    alignas(64) LaneRows w;
    for (int lane = 0; lane < kLanes; ++lane) {
        // Spare lanes repeat the first key; their results are dropped.
        const uint32_t w0 = first[0] + uint32_t(lane < count ? lane : 0);
        const uint32_t w1 = first[1] + (w0 < first[0] ? 1u : 0u);
        const Words128 block = MixFullBlock(textWords({w0, w1, 0, 0}, 16), m_chain);
        for (size_t k = 0; k < 4; ++k)
            w[k][lane] = block[k];
    }
    m_encrypt(m_schedule, w);

    for (int i = 0; i < 16; ++i) {
        uint32_t* row = w[i >> 2];
        const int shift = (i & 3) * 8;
        for (int lane = 0; lane < kLanes; ++lane) {
            const uint32_t x = row[lane];
            row[lane] = (x & ~(0xFFu << shift)) | uint32_t(FinalBox[(x >> shift) & 0xFF]) << shift;
        }
        for (int r = 0; r < m_rounds; ++r)
            m_encrypt(m_schedule, w);
    }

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

}  // namespace mining
