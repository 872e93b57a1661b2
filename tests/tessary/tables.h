// Found-hash table files for the coin generator's tests.
#pragma once

#include "common/hex128.h"
#include "mining/foundhash.h"

#include <QByteArray>
#include <QList>

namespace tessarytest {

using common::Words128;

inline QByteArray record(const Words128& key, const Words128& hash, uint16_t tag = 0)
{
    mining::FoundHashRecord r;
    r.Key = key;
    r.Hash = hash;
    r.FoundAt = 45500.25;
    r.Reserved[0] = uint8_t(tag);
    r.Reserved[1] = uint8_t(tag >> 8);
    QByteArray b(48, 0);
    r.toBytes(b.data());
    return b;
}

inline const Words128 kEmptyHash = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// A hash with exactly `level` leading zero bits (0..127), its lower bits from `low`.
inline Words128 hashOfLevel(int level, uint32_t low)
{
    Words128 h = {low, low ^ 0x5A5A5A5Au, ~low, 0xFFFFFFFFu};
    for (int bit = 127; bit > 127 - level; --bit)
        h[static_cast<size_t>(bit / 32)] &= ~(1u << (bit % 32));
    h[static_cast<size_t>((127 - level) / 32)] |= 1u << ((127 - level) % 32);
    return h;
}

// A table as the terminal writes it: slot 0 (skipped by the reader), then `hashes`,
// then empty slots up to 257.
inline QByteArray table(const QList<Words128>& hashes, uint32_t firstKey = 1)
{
    QByteArray t = record({0xBE57u, 0, 0, 0}, {0, 0, 1, 0});
    uint32_t key = firstKey;
    for (const Words128& h : hashes)
        t += record({key++, 0, 0, 0}, h);
    while (t.size() < 257 * 48)
        t += record({}, kEmptyHash);
    return t;
}

}  // namespace tessarytest
