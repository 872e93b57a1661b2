// Checking uploaded keys: a key is valid when the hash of its text reaches the level it claims to be found at.
#pragma once

#include <QString>

#include "common/hex128.h"
#include "mining/hashcart.h"

namespace servent {

struct KeyVerdict
{
    bool readable = false;  // 1..32 hexadecimal digits
    common::Words128 key{};
    int level = 0;  // LevelOf the hash of the key's 32-digit text
    bool valid(int minLevel) const { return readable && level >= minLevel; }
};

// Recomputes what a terminal's miner computed: THashCart over the 32-character
// Hex128 text of the key, then LevelOf. One object per thread.
class KeyChecker
{
public:
    KeyVerdict check(const QString& keyText);

private:
    mining::THashCart m_hash{mining::THashCart::kMinerRounds};
};

}  // namespace servent
