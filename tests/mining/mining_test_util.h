// Helpers of the mining tests: captured tones and a scripted hash source.
#pragma once

#include "mining/hashlevel.h"
#include "mining/minerthread.h"
#include "mining/miningstate.h"

#include <QList>
#include <atomic>
#include <functional>
#include <mutex>

namespace miningtest {

struct Tone
{
    int frequency, durationMs, volume;
    bool operator==(const Tone&) const = default;
};

class CapturedTones : public mining::ToneSink
{
public:
    void play(int frequency, int durationMs, int volume) override
    {
        std::lock_guard lock(m_mutex);
        m_tones.append({frequency, durationMs, volume});
    }
    QList<Tone> tones() const
    {
        std::lock_guard lock(m_mutex);
        return m_tones;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_tones.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<Tone> m_tones;
};

// W3 of a hash whose LevelOf is `level` (0..31).
inline uint32_t topWordOfLevel(int level) { return level == 0 ? 0xFFFFFFFFu : uint32_t((1ull << (32 - level)) - 1); }

// Hashes a key to {W0, W1 of the key, all ones, a W3 of the level the script gives}:
// distinct keys give distinct hashes, and the level is the script's.
class ScriptedSource : public mining::HashSource
{
public:
    using Script = std::function<int(const common::Words128& key)>;
    explicit ScriptedSource(Script script) : m_script(std::move(script)) { }
    const mining::MinerStep& step(const common::Words128& key) override
    {
        m_step.key = key;
        const int level = m_script(key);
        m_step.hash = level >= 128 ? common::Words128{0, 0, 0, 0}
                                   : common::Words128{key[0], key[1], 0xFFFFFFFFu, topWordOfLevel(level)};
        m_step.level = mining::LevelOf(m_step.hash);
        ++hashed;
        return m_step;
    }
    std::atomic<uint64_t> hashed{0};

private:
    Script m_script;
    mining::MinerStep m_step;
};

}  // namespace miningtest
