// The block-cipher hash: known answers, cipher inverse, and the fast miner path
// checked bit for bit against the plain one.
#include "mining/hashcart.h"
#include "mining/hashconstants.h"
#include "mining/hashlevel.h"
#include "mining/minerhash.h"
#include "tests/mining/rng32.h"

#include "common/errors.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace mining;
using common::Words128;
using miningtest::Rng32;

namespace {

// Hashes the bytes with a new THashCart of the given round count and returns the 16-byte result as
// 32 lowercase hex characters, the form the known-answer table below stores.
QByteArray hashOf(const QByteArray& data, int32_t rounds = 5)
{
    THashCart h(rounds);
    h.Hash(data.constData(), static_cast<int32_t>(data.size()));
    uint8_t out[16];
    h.ReadHash(out);
    return QByteArray(reinterpret_cast<const char*>(out), 16).toHex();
}

// Fills 100 bytes with (i * 37 + 11) mod 256. For example, byte 0 is 11, byte 1 is 48 and byte 7
// is 270 & 0xFF = 14. The length is six whole 16-byte blocks plus a 4-byte remainder, so it
// reaches both the full-block and the tail paths.
QByteArray pattern100()
{
    QByteArray b(100, 0);
    for (int i = 0; i < 100; ++i)
        b[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    return b;
}

// Each call draws twelve words from rng for the key. Successive calls within a test give different
// keys, while the whole sequence stays fixed by the seed.
TBlockCipher randomCipher(Rng32& rng)
{
    std::array<uint32_t, 12> key;
    for (auto& w : key)
        w = rng();
    TBlockCipher c;
    c.SetKey(key);
    return c;
}

// This is the plain path a miner result must equal. The key counter is written as 32 hex
// characters and those 32 text bytes are hashed, then the hash is read back as four words. For {1,
// 0, 0, 0} the text is the one checked at the end of CounterArithmetic.
Words128 referenceMinerHash(THashCart& h, const Words128& key)
{
    char text[32];
    common::hex128Into(key, text);
    h.Hash(text, 32);
    return h.hashWords();
}

}  // namespace

// The inputs cover the empty input, 5 bytes, exactly 16 bytes and 16 plus 1 byte. They also
// include the 32-character counter text for the value 1 and the 100-byte pattern. Round counts 0
// and 16 are both accepted by the constructor, as InputEdgeCases shows.
TEST(HashCart, KnownAnswers)
{
    // Fixed for good: stored hashes of every terminal depend on these values.
    struct Case
    {
        QByteArray input;
        int32_t rounds;
        const char* hash;
    };
    const Case cases[] = {
        {QByteArray(), 5, "6d60f23a4f1eda6c8a5b2cdda6a15e6b"},
        {QByteArray("Hello"), 5, "d14de523004fca39d44713c5f3c96ade"},
        {QByteArray("0123456789ABCDEF"), 5, "5264852458eb97288b0427d0b9d1c3cc"},
        {QByteArray("0123456789ABCDEFG"), 5, "c84ca3d5482917445b4e6cf9b7c29a0b"},
        {QByteArray("00000000000000000000000000000001"), 5, "903c7326a6979edb67c76863f612f9fa"},
        {pattern100(), 5, "2667220c4a04fa240f2635290f55e6ce"},
        {QByteArray("Hello"), 0, "da8adcfeeb9d34d143286a792115a076"},
        {pattern100(), 16, "515d7c50f0b35375e2a1f9a395d09603"},
    };
    // The message names length and rounds rather than the input, since the pattern bytes are not
    // printable.
    for (const Case& c : cases)
        EXPECT_EQ(hashOf(c.input, c.rounds), QByteArray(c.hash))
            << "length " << c.input.size() << " rounds " << c.rounds;
}

TEST(HashCart, InputEdgeCases)
{
    THashCart h;
    uint8_t empty[16], negative[16];
    // A zero length and a negative length must both give the same hash, so a negative length
    // behaves as an empty input.
    h.Hash("ignored", 0);
    h.ReadHash(empty);
    h.Hash("ignored", -5);
    h.ReadHash(negative);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(empty), 16), QByteArray(reinterpret_cast<char*>(negative), 16));

    // Same first 16 bytes: same key schedule, still different hashes.
    EXPECT_NE(hashOf("0123456789ABCDEF-one"), hashOf("0123456789ABCDEF-two"));
    // The partial block and every byte of a full block count.
    EXPECT_NE(hashOf("0123456789ABCDEFG"), hashOf("0123456789ABCDEFH"));
    // These two texts differ only in their last character, the one a counter step changes while
    // mining.
    EXPECT_NE(hashOf("00000000000000000000000000000001"), hashOf("00000000000000000000000000000002"));
    // Repeatable on one object and across objects.
    EXPECT_EQ(hashOf(pattern100()), hashOf(pattern100()));

    // Round counts outside what the constructor accepts throw RangeError at construction. Here -1
    // and 17 throw, and 16 is still accepted.
    EXPECT_THROW(THashCart(-1), common::RangeError);
    EXPECT_THROW(THashCart(17), common::RangeError);
    EXPECT_NO_THROW(THashCart(16));
}

TEST(HashCart, ObjectsOnTwoThreadsDoNotDisturbEachOther)
{
    // Each object owns its cipher state: hashing side by side gives what hashing
    // one after the other gives.
    std::vector<QByteArray> inputs;
    // The 200 inputs vary in length. Each is the decimal text of i * 7919 repeated 1 to 5 times;
    // for example, i = 3 gives "23757" four times, 20 bytes.
    for (int i = 0; i < 200; ++i)
        inputs.push_back(QByteArray::number(i * 7919).repeated(1 + i % 5));
    // Serial hashes computed first; both threads must reproduce them exactly.
    std::vector<QByteArray> alone;
    for (const QByteArray& in : inputs)
        alone.push_back(hashOf(in));
    std::vector<QByteArray> a(inputs.size()), b(inputs.size());
    // Each thread builds its own THashCart and writes only its own output vector, while inputs are
    // only read.
    auto work = [&](std::vector<QByteArray>& out) {
        THashCart h;
        for (size_t i = 0; i < inputs.size(); ++i) {
            h.Hash(inputs[i].constData(), static_cast<int32_t>(inputs[i].size()));
            uint8_t d[16];
            h.ReadHash(d);
            out[i] = QByteArray(reinterpret_cast<char*>(d), 16).toHex();
        }
    };
    // std::thread copies its arguments, so std::ref is what lets each thread fill a and b
    // themselves rather than copies.
    std::thread t1(work, std::ref(a)), t2(work, std::ref(b));
    t1.join();
    t2.join();
    EXPECT_EQ(a, alone);
    EXPECT_EQ(b, alone);
}

TEST(HashCart, TablesArePermutationsAndMixBoxInvertsOpenBox)
{
    // Each of the five tables must contain every byte value: all 256 marks set.
    for (const auto* box : {&OpenBox, &MixBox, &BlockBox, &TailBox, &FinalBox}) {
        std::vector<bool> seen(256, false);
        for (uint8_t v : *box)
            seen[v] = true;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    }
    // MixBox undoes OpenBox for every byte value.
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(MixBox[OpenBox[static_cast<size_t>(v)]], v);
    // Fixed entries pin the tables themselves, since a different permutation would still pass the
    // checks above.
    EXPECT_EQ(BlockBox[0], 0xa3);
    EXPECT_EQ(BlockBox[15], 0xf9);
    EXPECT_EQ(FinalBox[0], 0x63);
    EXPECT_EQ(FinalBox[255], 0x16);
}

TEST(BlockCipher, DecryptInvertsEncryptIncludingUnreachableSpecials)
{
    Rng32 rng(20240411);
    // Counts keys whose specialA or specialB is 5. The EXPECT_GT checks at the end make sure the
    // 600 seeded keys really reach that case, so the round trip is exercised there too.
    int withSpecialA5 = 0, withSpecialB5 = 0;
    for (int k = 0; k < 600; ++k) {
        const TBlockCipher c = randomCipher(rng);
        withSpecialA5 += c.specialA() == 5;
        withSpecialB5 += c.specialB() == 5;
        for (int b = 0; b < 4; ++b) {
            const Words128 plain = {rng(), rng(), rng(), rng()};
            Words128 s = plain;
            c.EncryptBlock(s);
            // Encryption must change the block; an identity cipher would otherwise pass the round
            // trip.
            EXPECT_NE(s, plain);
            c.DecryptBlock(s);
            // ASSERT stops this test at the first mismatch and reports which key failed.
            ASSERT_EQ(s, plain) << "key " << k;
        }
    }
    EXPECT_GT(withSpecialA5, 0);
    EXPECT_GT(withSpecialB5, 0);
}

TEST(BlockCipher, ByteImageIsLittleEndianWords)
{
    TBlockCipher c;
    // Key bytes are i * 5 + 1, so bytes 0 to 3 are 0x01, 0x06, 0x0B and 0x10. Read lowest byte
    // first, they give the first key word 0x100b0601.
    uint8_t key[48];
    for (int i = 0; i < 48; ++i)
        key[i] = static_cast<uint8_t>(i * 5 + 1);
    c.SetKey(key);
    EXPECT_EQ(c.cipherKey()[0], 0x100b0601u);

    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    // Bytes 0 to 3 become word 0 lowest byte first, giving 0x03020100; bytes 12 to 15 become word
    // 3.
    Words128 words = wordsFromBytes(bytes);
    EXPECT_EQ(words[0], 0x03020100u);
    EXPECT_EQ(words[3], 0x0F0E0D0Cu);
    // The byte form and the word form of the same block are encrypted separately. After converting
    // the words back to bytes, the two results must be identical.
    c.EncryptBlock(bytes);
    c.EncryptBlock(words);
    uint8_t fromWords[16];
    wordsToBytes(words, fromWords);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(bytes), 16), QByteArray(reinterpret_cast<char*>(fromWords), 16));
}

TEST(BlockCipher, ScheduleMatchesSelectorsAndRotations)
{
    Rng32 rng(7);
    for (int k = 0; k < 50; ++k) {
        const TBlockCipher c = randomCipher(rng);
        for (int i = 0; i < 6; ++i) {
            // Every selector is below 5, and every rotation amount lies in 1..31.
            EXPECT_LT(c.wordSelA()[i], 5);
            EXPECT_LT(c.wordSelB()[i], 5);
        }
        for (int r : c.rotTable()) {
            EXPECT_GE(r, 1);
            EXPECT_LE(r, 31);
        }
        // The schedule is read as six rounds of six steps, round r covering indices r * 6 to r * 6
        // + 5.
        const CipherSchedule s = c.schedule();
        // Step 5 of each round reuses the selectors of step 0.
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(s[size_t(r * 6)].c, s[size_t(r * 6 + 5)].c);
            EXPECT_EQ(s[size_t(r * 6)].e, s[size_t(r * 6 + 5)].e);
            // In each round, the step at specialStep is the one with addStep set.
            EXPECT_EQ(s[size_t(r * 6 + c.specialStep())].addStep, true);
        }
    }
}

// The test is parameterised over LaneCode, so each lane implementation is checked against the
// plain hash.
class MinerHasherCode : public ::testing::TestWithParam<TMinerHasher::LaneCode>
{ };

TEST_P(MinerHasherCode, MatchesPlainHashOnManyKeys)
{
    // Best is only separate code where the CPU has AVX2. Otherwise it is the SSE2 code, which the
    // Sse2 instance already covers, so it is skipped.
    if (GetParam() == TMinerHasher::LaneCode::Best && !TMinerHasher::hasAvx2())
        GTEST_SKIP() << "no AVX2 here: Best is the SSE2 code";
    THashCart reference;
    TMinerHasher fast(5, GetParam());
    Rng32 rng(99);
    struct Run
    {
        Words128 first;
        size_t count;
    };
    // Each run is a start counter and a number of consecutive keys. For {0xFFFFFFF8, 7} the ninth
    // key is {0, 8}. For {0xFFFFFFF5, 0xFFFFFFFF, 3} the twelfth key carries through W1 into W2 =
    // 4. The all-ones-but-one start reaches all zeros after two steps.
    std::vector<Run> runs = {
        {{0, 0, 0, 0}, 2000},
        {{0xFFFFFFF8u, 7, 0, 0}, 40},  // W0 wraps into W1 inside a batch
        {{0xFFFFFFF5u, 0xFFFFFFFFu, 3, 0}, 37},  // W1 wraps: the cipher key changes mid-run
        {{0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 5},  // wraps to zero
        {{1, 0, 0, 0}, 1},
    };
    // Twenty seeded random runs of 50 to 99 keys each, with W2 limited to one byte and W3 to 0..3.
    for (int i = 0; i < 20; ++i)
        runs.push_back({{rng(), rng(), rng() & 0xFF, rng() & 0x3}, size_t(50 + rng() % 50)});

    for (const Run& run : runs) {
        std::vector<MinerStep> out(run.count);
        // hashRun fills count entries for first, first + 1 and so on. Each entry's key, hash and
        // level are checked against the plain path.
        fast.hashRun(run.first, run.count, out.data());
        Words128 key = run.first;
        for (size_t i = 0; i < run.count; ++i) {
            ASSERT_EQ(out[i].key, key);
            const Words128 want = referenceMinerHash(reference, key);
            ASSERT_EQ(out[i].hash, want) << "key " << common::Hex128(key).toStdString();
            ASSERT_EQ(out[i].level, LevelOf(want));
            key = addToCounter(key, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LaneCodes, MinerHasherCode,
                         ::testing::Values(TMinerHasher::LaneCode::Best, TMinerHasher::LaneCode::Sse2));

// The round counts 0, 1 and 16 go beyond the default of 5, and both ends of the accepted range are
// included.
TEST(MinerHasher, OtherRoundCountsMatchToo)
{
    for (int32_t rounds : {0, 1, 16}) {
        THashCart reference(rounds);
        TMinerHasher fast(rounds, TMinerHasher::LaneCode::Sse2);
        std::vector<MinerStep> out(33);
        const Words128 first = {0x10, 0x20, 0x30, 0x40};
        fast.hashRun(first, out.size(), out.data());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i].hash, referenceMinerHash(reference, addToCounter(first, i))) << rounds;
    }
}

TEST(MinerHasher, StepFollowsTheCounterWhereverItJumps)
{
    THashCart reference;
    TMinerHasher fast;
    Words128 key = {100, 0, 0, 0};
    for (int i = 0; i < 120; ++i) {
        // Three steps later W0 wraps to 0 and W1 becomes 6.
        if (i == 37)
            key = {0xFFFFFFFDu, 5, 0, 0};  // repositioned by a new cluster
        if (i == 80)
            key = {7, 0, 1, 0};
        const MinerStep& s = fast.step(key);
        ASSERT_EQ(s.key, key);
        ASSERT_EQ(s.hash, referenceMinerHash(reference, key)) << i;
        // At i = 50 the key is not advanced, so step is asked for the same key at i = 51 and must
        // still return it.
        if (i != 50)  // the same key asked twice in a row is answered again
            key = addToCounter(key, 1);
    }
}

TEST(MinerHasher, CounterArithmetic)
{
    // W0 is the lowest word: all ones plus 1 carries into W1.
    EXPECT_EQ(addToCounter({0xFFFFFFFFu, 0, 0, 0}, 1), (Words128{0, 1, 0, 0}));
    // A carry out of W3 is dropped, so all ones plus 2 wraps to 1.
    EXPECT_EQ(addToCounter({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 2), (Words128{1, 0, 0, 0}));
    // 5 + 0xFFFFFFFF is 0x1_00000004, so W0 becomes 4 and the carry makes W1 wrap to 0, which
    // carries 1 into W2.
    EXPECT_EQ(addToCounter({5, 0xFFFFFFFFu, 0, 0}, 0xFFFFFFFFull), (Words128{4, 0, 1, 0}));
    // The text hashed for the counter value 1.
    EXPECT_EQ(common::Hex128({1, 0, 0, 0}), QStringLiteral("00000000000000000000000000000001"));
}
