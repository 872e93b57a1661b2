// HashStats: the found-hash table, the best list, level statistics and their files.
#pragma once

#include "common/clock.h"
#include "mining/foundhash.h"
#include "mining/minerthread.h"
#include "mining/miningstate.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace mining {

// One slot of the best list as stored in "besthashs.dat" (32 bytes, little-endian):
//   0 Hash (16)  16 FoundAt (8: day serial)  24 Level (1)  25 reserved (7)
struct BestEntry
{
    static constexpr int kSize = 32;
    Words128 Hash{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    double FoundAt = 0;
    uint8_t Level = 0;

    void toBytes(char* out32) const;
    static BestEntry fromBytes(const char* in32);
};

// Found hashes of one level: ever, in the running 12 minutes, hour, day, and finished days.
struct LevelCounter
{
    uint32_t Total = 0;
    uint32_t Min12 = 0;
    uint32_t Hour = 0;
    uint32_t Day = 0;
    uint32_t Days = 0;
};

// "0b" + level zeros + "1... [" + level + "zero]"
QString ThresholdText(int level);

// The state files, relative to the working folder.
namespace hashfiles {
QString curHash();  // newhashs\cur_hash.dat
QString bestHashes();  // newhashs\besthashs.dat
QString levelCounts();  // newhashs\hcount.dat
QString blocks();  // base/blocks.dat
QString clusters();  // base/klasters.dat
}  // namespace hashfiles

// Everything here runs on the window's thread; the generation thread is held in
// its hand-over or paused while the table changes.
class HashStats
{
public:
    static constexpr int kSlots = 257;  // table slots 0..256
    static constexpr int kBestSlots = 129;  // best slots 0..128; 1..128 are stored
    static constexpr int kLevels = 128;
    static constexpr int kSortStepsPerTick = 10000;  // a slice ends after one more step

    HashStats(MiningState& state, ToneSink& tones, const common::Clock& clock = common::systemClock());

    // Found-hash table.
    std::array<FoundHashRecord, kSlots> Table{};
    std::array<uint8_t, kSlots> SlotLevel{};
    int FoundCount = 0;
    uint8_t NewSinceUpload = 0;
    int UploadStart = 0;

    QString LastFoundText;
    QString BestOfQuantum;
    uint64_t FoundTotal = 0;
    uint32_t GeneratorSeconds = 0;
    uint16_t TablesSaved = 0;
    bool TableSaved = true;
    QString TableFileName;
    qint64 TableRecordNo = 0;

    std::array<BestEntry, kBestSlots> Best{};
    bool BestChanged = false;
    std::array<LevelCounter, kLevels> LevelCounts{};

    // "Озвучка": the found, saved and sorted tones play only when it is checked.
    bool SoundOn = false;

    // The thread's counting of a found hash, done on this side of the hand-over:
    // Total and Min12 of its level, AtThresholdCount at the threshold's level. True
    // when that count ran over its limit and the threshold's counters were cleared.
    bool countFound(int level);

    enum class Recorded { Duplicate, Continue, Upload };
    // RecordFound for a hash handed over by the thread. Upload: 16 new hashes, or
    // 720 seconds since the last upload; UploadStart is set and the thread must wait.
    Recorded RecordFound(const FoundHash& found, uint32_t secondsSinceUpload);
    void ResetTable();

    // The table sort in slices: startSort sets the gap to 256; each SortTableSlice
    // call is one timer tick. True when the table is sorted.
    void startSort() { m_gap = 256; }
    bool SortTableSlice();
    int sortGap() const { return m_gap; }

    void MergeIntoBest();
    // Returns true when the threshold was found above level 5 (its read-out changes).
    bool SortBest();
    bool thresholdFound() const { return m_thresholdFound; }

    // Appends the table to its "h_" file (newFile: begins a new one named after the
    // key counter). Failures raise common::Error; nothing is counted then.
    void SaveTable(bool newFile);
    void SaveHashState();
    // "blocks.dat" when blocks changed, "klasters.dat" when cluster progress changed.
    void SaveBlockState();
    // Loading at start-up; each returns one line for every file that was damaged and
    // replaced by defaults (the file itself is left alone).
    QStringList LoadHashState();
    QStringList LoadBlockState();

    void RollLevelCounts();
    // "X" for the threshold's level up to "A" 23 levels higher; empty elsewhere.
    QString subLevelLetter(int level) const;

    int threshold() const { return m_state.Threshold.load(); }
    void setThreshold(int level);

    // The bytes of the three state files and of one table, as written.
    QByteArray curHashBytes() const;
    QByteArray bestBytes() const;
    QByteArray levelCountBytes() const;
    QByteArray blockBytes() const;
    QByteArray clusterBytes() const;

private:
    MiningState& m_state;
    ToneSink& m_tones;
    const common::Clock& m_clock;
    int m_gap = 256;
    bool m_thresholdFound = false;
    std::array<uint16_t, 3> m_roll{};
    QByteArray m_savedClusters;
};

}  // namespace mining
