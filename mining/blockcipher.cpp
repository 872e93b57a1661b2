// The block cipher, written step by step as its definition reads: the reference
// that every faster path is checked against.
#include "mining/blockcipher.h"

namespace mining {

// Each word is read little-endian: bytes 0..3 give W0 with byte 0 as its low byte. wordsToBytes,
// through stateByte, writes the same bytes back.
Words128 wordsFromBytes(const uint8_t* b)
{
    Words128 w;
    for (int i = 0; i < 4; ++i)
        w[static_cast<size_t>(i)] = uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16
            | uint32_t(b[4 * i + 3]) << 24;
    return w;
}

void wordsToBytes(const Words128& w, uint8_t* b)
{
    for (int i = 0; i < 16; ++i)
        b[i] = stateByte(w, i);
}

// Only the first 48 bytes are read, as twelve little-endian words. A key must be set before any
// block is processed, because ExpandKey derives every selector from it.
void TBlockCipher::SetKey(const uint8_t* key48)
{
    for (int i = 0; i < 12; ++i)
        CipherKey[static_cast<size_t>(i)] = uint32_t(key48[4 * i]) | uint32_t(key48[4 * i + 1]) << 8
            | uint32_t(key48[4 * i + 2]) << 16 | uint32_t(key48[4 * i + 3]) << 24;
    ExpandKey();
}

void TBlockCipher::SetKey(const std::array<uint32_t, 12>& keyWords)
{
    CipherKey = keyWords;
    ExpandKey();
}

// WordSelA comes from key words 0..5. WordSelB comes from words 6..11, stored in reverse, so word
// 11 lands at index 0. Both are reduced mod 5 to 0..4. RotTable entries land in 1..31, and the
// three special values in 0..5. A, B and C fold the key words with wrapping 32-bit arithmetic.
void TBlockCipher::ExpandKey()
{
    const auto& K = CipherKey;
    uint32_t A = 0, B = 0, C = 0;
    for (uint32_t i = 0; i <= 5; ++i) {
        WordSelA[i] = static_cast<int>(RotR(F17(K[i]), (i % 31) + 1) % 5);
        A = ((A + 1) * A >> 1) + K[i];
    }
    for (uint32_t i = 6; i <= 11; ++i) {
        WordSelB[11 - i] = static_cast<int>(RotL(F17(K[i]), (i % 31) + 1) % 5);
        B = ((B + 1) * B >> 1) + K[i];
    }
    for (uint32_t i = 0; i <= 11; ++i) {
        RotTable[i] = static_cast<int>(RotL(K[i] ^ (i + 1), ((11 - i) % 31) + 1) % 31) + 1;
        C += K[i] * (i + 1);
    }
    SpecialA = static_cast<int>(((A >> 16) ^ A) % 6);
    SpecialB = static_cast<int>(((B >> 16) ^ B) % 6);
    SpecialStep = static_cast<int>(((C >> 16) ^ C) % 6);
}

// Six rounds of six steps. Each step updates W0 from W1 and W3, then W1 from the new W0 and W2,
// then W2 and W3 from the new W0 and W1, and finally swaps the halves. x and y advance once per
// step and wrap after 4, so a round starting at x = 3 uses x = 3, 4, 0, 1, 2, 3.
void TBlockCipher::EncryptBlock(Words128& s) const
{
    const auto& K = CipherKey;
    uint32_t W0 = s[0], W1 = s[1], W2 = s[2], W3 = s[3];
    for (int r = 0; r <= 5; ++r) {
        int x = WordSelA[r];
        int y = WordSelB[r];
        for (int j = 0; j <= 5; ++j) {
            // x and y stay within 0..4, so key indexes reach at most K[5] and K[11], and RotTable
            // indexes at most 9.
            const uint32_t a = K[x], b = K[x + 1], c = K[6 + y], d = K[7 + y];
            const uint32_t e = static_cast<uint32_t>(RotTable[x + y]);
            const uint32_t f = static_cast<uint32_t>(RotTable[x + y + 1]);
            if (x == SpecialA)
                W0 += RotR(F65(W1), e) + W3 + a;
            else
                W0 += RotR(F65(W1) + a, e) + W3;
            if (y == SpecialB)
                W1 += RotR(F65(W0), f) + W2 + b;
            else
                W1 += RotR(F65(W0) + b, f) + W2;
            // In the special step W2 and W3 are added to, which DecryptBlock undoes by
            // subtraction. In every other step they are XORed, which is its own inverse.
            if (j == SpecialStep) {
                W2 += F17(W0) + c;
                W3 += F17(W1) + d;
            } else {
                W2 ^= F17(W0) + c;
                W3 ^= F17(W1) + d;
            }
            const uint32_t t0 = W0, t1 = W1;
            W0 = W2;
            W1 = W3;
            W2 = t0;
            W3 = t1;
            x = x == 4 ? 0 : x + 1;
            y = y == 4 ? 0 : y + 1;
        }
    }
    s = {W0, W1, W2, W3};
}

// Each step is undone in reverse order. The swap comes first. Then W3 and W2 are restored, since
// they need W0 and W1 as the step left them. Then W1, which needs the restored W2. Then W0, which
// needs the restored W1 and W3. Reordering these lines breaks the inverse.
void TBlockCipher::DecryptBlock(Words128& s) const
{
    const auto& K = CipherKey;
    uint32_t W0 = s[0], W1 = s[1], W2 = s[2], W3 = s[3];
    for (int r = 5; r >= 0; --r) {
        // The selectors stepped once per step during encryption; step 5 is back at
        // the start value, so walking down from it mirrors the forward walk.
        int x = WordSelA[r];
        int y = WordSelB[r];
        for (int j = 5; j >= 0; --j) {
            const uint32_t a = K[x], b = K[x + 1], c = K[6 + y], d = K[7 + y];
            const uint32_t e = static_cast<uint32_t>(RotTable[x + y]);
            const uint32_t f = static_cast<uint32_t>(RotTable[x + y + 1]);
            const uint32_t t0 = W0, t1 = W1;
            W0 = W2;
            W1 = W3;
            W2 = t0;
            W3 = t1;
            if (j == SpecialStep) {
                W3 -= F17(W1) + d;
                W2 -= F17(W0) + c;
            } else {
                W3 ^= F17(W1) + d;
                W2 ^= F17(W0) + c;
            }
            if (y == SpecialB)
                W1 -= RotR(F65(W0), f) + W2 + b;
            else
                W1 -= RotR(F65(W0) + b, f) + W2;
            if (x == SpecialA)
                W0 -= RotR(F65(W1), e) + W3 + a;
            else
                W0 -= RotR(F65(W1) + a, e) + W3;
            // The selectors step backwards with the same wrap, so each step sees the x and y it
            // had during encryption.
            x = x == 0 ? 4 : x - 1;
            y = y == 0 ? 4 : y - 1;
        }
    }
    s = {W0, W1, W2, W3};
}

// The 16 bytes are read as little-endian words, processed, and written back in place in the same
// byte order.
void TBlockCipher::EncryptBlock(uint8_t* state16) const
{
    Words128 w = wordsFromBytes(state16);
    EncryptBlock(w);
    wordsToBytes(w, state16);
}

void TBlockCipher::DecryptBlock(uint8_t* state16) const
{
    Words128 w = wordsFromBytes(state16);
    DecryptBlock(w);
    wordsToBytes(w, state16);
}

// Walks x and y exactly as EncryptBlock does and records each step's constants. A special selector
// moves its key word from the Inside slot to the Outside slot. So RotR(F65(W) + inside, rot) +
// outside reproduces both forms of the W0 and W1 updates.
CipherSchedule TBlockCipher::schedule() const
{
    CipherSchedule out{};
    const auto& K = CipherKey;
    size_t n = 0;
    for (int r = 0; r <= 5; ++r) {
        int x = WordSelA[r];
        int y = WordSelB[r];
        for (int j = 0; j <= 5; ++j) {
            CipherStep& st = out[n++];
            const bool specialA = x == SpecialA;
            const bool specialB = y == SpecialB;
            st.aInside = specialA ? 0 : K[x];
            st.aOutside = specialA ? K[x] : 0;
            st.bInside = specialB ? 0 : K[x + 1];
            st.bOutside = specialB ? K[x + 1] : 0;
            st.c = K[6 + y];
            st.d = K[7 + y];
            st.e = static_cast<uint32_t>(RotTable[x + y]);
            st.f = static_cast<uint32_t>(RotTable[x + y + 1]);
            st.addStep = j == SpecialStep;
            x = x == 4 ? 0 : x + 1;
            y = y == 4 ? 0 : y + 1;
        }
    }
    return out;
}

}  // namespace mining
