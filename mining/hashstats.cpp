// HashStats: recording, the sliced table sort, the best list, level statistics and state files.
#include "mining/hashstats.h"

#include "common/dates.h"
#include "common/errors.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "mining/hashlevel.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace mining {
namespace {

constexpr Words128 kAllOnes = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
// cur_hash.dat is 144 bytes. The key sits at 0, the found count is split over 48 and 52, and
// generator seconds sit at 96. The rest is zero.
constexpr int kCurHashSize = 3 * FoundHashRecord::kSize;
constexpr int kBestFileSize = 128 * BestEntry::kSize;
constexpr int kLevelCountSize = HashStats::kLevels * 5 * 4;
// FoundTotal is stored as total % divisor and total / divisor. For example, 4294967300 becomes 5
// and 1, and loading rebuilds 5 + 1 × 4294967295.
constexpr uint64_t kCountDivisor = 4294967295u;  // 2^32 - 1, as the file has always been written

// Slots zeroed after a state file is read have all-zero hashes. MergeIntoBest uses this test to
// skip them, together with any hash that has a zero word.
bool hasZeroWord(const Words128& h) { return h[0] == 0 || h[1] == 0 || h[2] == 0 || h[3] == 0; }

enum class Read { Missing, Ok, Damaged };

// A state file of exactly `size` bytes; anything else is damaged.
Read readExact(const QString& path, int size, QByteArray& bytes, QStringList& notices)
{
    QFile f(common::dataPath(path));
    if (!f.exists())
        return Read::Missing;
    if (f.open(QIODevice::ReadOnly)) {
        // One byte more than expected is requested, so a longer file is caught as well as a
        // shorter one. A file that cannot be opened also counts as damaged.
        bytes = f.read(size + 1);
        if (bytes.size() == size)
            return Read::Ok;
    }
    notices << QStringLiteral("Файл %1 повреждён (%2 байт вместо %3): взяты значения по умолчанию")
                   .arg(path)
                   .arg(f.size())
                   .arg(size);
    return Read::Damaged;
}

// A state file made at start-up because it was missing. Without its folder that
// fails: the line says so and the start-up goes on (the shutdown save tries again).
bool createMissing(const QString& path, const QByteArray& bytes, QStringList& notices)
{
    try {
        common::writeWholeFile(path, bytes);
        return true;
    } catch (const common::Error& e) {
        notices << e.text();
        return false;
    }
}

void put32(QByteArray& b, int at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }
uint32_t get32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

}  // namespace

void BestEntry::toBytes(char* out) const
{
    // The whole entry is zeroed first, so bytes past Level are zero in the file. Hash sits at 0,
    // the FoundAt bits at 16 and Level at 24.
    std::memset(out, 0, kSize);
    for (size_t w = 0; w < 4; ++w)
        qToLittleEndian<quint32>(Hash[w], out + 4 * w);
    quint64 bits;
    std::memcpy(&bits, &FoundAt, 8);
    qToLittleEndian<quint64>(bits, out + 16);
    out[24] = static_cast<char>(Level);
}

BestEntry BestEntry::fromBytes(const char* in)
{
    BestEntry e;
    for (size_t w = 0; w < 4; ++w)
        e.Hash[w] = qFromLittleEndian<quint32>(in + 4 * w);
    const quint64 bits = qFromLittleEndian<quint64>(in + 16);
    std::memcpy(&e.FoundAt, &bits, 8);
    e.Level = static_cast<uint8_t>(in[24]);
    return e;
}

QString ThresholdText(int level)
{
    // For level 3 the text is "0b0001... [3zero]": level zeros, then the first one bit.
    return QStringLiteral("0b") + QString(level, QLatin1Char('0')) + QStringLiteral("1... [") + QString::number(level)
        + QStringLiteral("zero]");
}

namespace hashfiles {
QString curHash() { return common::dataPath(QStringLiteral("newhashs\\cur_hash.dat")); }
QString bestHashes() { return common::dataPath(QStringLiteral("newhashs\\besthashs.dat")); }
QString levelCounts() { return common::dataPath(QStringLiteral("newhashs\\hcount.dat")); }
QString blocks() { return common::dataPath(common::folders::Base + QStringLiteral("blocks.dat")); }
QString clusters() { return common::dataPath(common::folders::Base + QStringLiteral("klasters.dat")); }
}  // namespace hashfiles

HashStats::HashStats(MiningState& state, ToneSink& tones, const common::Clock& clock)
    : m_state(state), m_tones(tones), m_clock(clock)
{
    // Starting LastFoundText at all zeros means the first found hash is a duplicate only if it is
    // zero. Any hash whose text orders below BestOfQuantum's start value replaces it.
    LastFoundText = QString(32, QLatin1Char('0'));
    BestOfQuantum = QString(32, QLatin1Char('F'));
    ResetTable();
}

// The level is clamped to 0..127 before the narrowing cast, so 200 stores 127 and -1 stores 0.
void HashStats::setThreshold(int level) { m_state.Threshold.store(static_cast<uint8_t>(std::clamp(level, 0, 127))); }

// Every level counts into Total and Min12. At the current threshold the shared at-threshold count
// also grows. Once that count passes kAtThresholdLimit, the level's counters and the shared count
// restart at zero and true is returned.
bool HashStats::countFound(int level)
{
    if (level < 0 || level >= kLevels)
        throw common::RangeError();
    LevelCounter& c = LevelCounts[size_t(level)];
    ++c.Total;
    ++c.Min12;
    const int t = threshold();
    if (level != t)
        return false;
    if (m_state.AtThresholdCount.fetch_add(1) + 1 <= kAtThresholdLimit)
        return false;
    LevelCounter& at = LevelCounts[size_t(t)];
    at.Total = 0;
    at.Min12 = 0;
    m_state.AtThresholdCount.store(at.Total);
    return true;
}

HashStats::Recorded HashStats::RecordFound(const FoundHash& found, uint32_t secondsSinceUpload)
{
    const QString text = common::Hex128(found.hash);
    // Only back-to-back repeats are dropped, because a rejection clears the memory. A, A, A
    // therefore records A twice.
    if (text == LastFoundText) {
        LastFoundText = QString(32, QLatin1Char('0'));
        return Recorded::Duplicate;
    }
    LastFoundText = text;
    if (text < BestOfQuantum)
        BestOfQuantum = text;
    // The table empties at 256 found hashes (that one always starts the upload that
    // ends in the sort), so slot 256 is never written here.
    if (FoundCount < 0 || FoundCount >= kSlots - 1)
        throw common::RangeError();
    const int s = FoundCount;
    FoundHashRecord& r = Table[size_t(s)];
    r.Key = found.key;
    r.Hash = found.hash;
    r.FoundAt = common::toDaySerial(m_clock.now());
    r.Reserved = {};
    SlotLevel[size_t(s)] = static_cast<uint8_t>(found.level);
    ++NewSinceUpload;
    TableSaved = false;
    if (SoundOn)
        m_tones.play(2000, 3, 75);
    ++FoundTotal;
    ++FoundCount;
    // An upload is requested at every 16th hash in the table, or once 720 seconds have passed
    // since the last upload. UploadStart then points 16 slots back: a count of 32 gives 16, and a
    // count below 16 gives 0.
    if (FoundCount % 16 != 0 && secondsSinceUpload < 720)
        return Recorded::Continue;
    UploadStart = std::max(FoundCount - 16, 0);
    return Recorded::Upload;
}

// Empty slots get all-ones hashes, the largest value. The sort moves them to the end, and an
// all-ones hash is never less than Best[128], so MergeIntoBest never takes them.
void HashStats::ResetTable()
{
    for (int s = 0; s < kSlots; ++s) {
        Table[size_t(s)].Key = {};
        Table[size_t(s)].Hash = kAllOnes;
        SlotLevel[size_t(s)] = 0;
    }
    FoundCount = 0;
}

bool HashStats::SortTableSlice()
{
    // One chain of compare-exchanges per pass (slots 0, gap, 2·gap, ...), the gap
    // shrinking by one a pass; gap 1 passes repeat until one without an exchange
    // follows another gap 1 pass. Each slice starts an unmarked pass at slot 0.
    int i = 0;
    bool marked = false;
    for (int steps = 0;;) {
        FoundHashRecord& a = Table[size_t(i)];
        FoundHashRecord& b = Table[size_t(i + m_gap)];
        if (hashLess(b.Hash, a.Hash)) {
            std::swap(a, b);
            std::swap(SlotLevel[size_t(i)], SlotLevel[size_t(i + m_gap)]);
            marked = false;
        }
        i += m_gap;
        ++steps;
        // A pass ends when the next compare would reach past slot kSlots - 1, and the gap then
        // shrinks. A gap that reaches zero is held at 1, and the pass after it serves as the check
        // pass.
        if (i + m_gap > kSlots - 1) {
            i = 0;
            if (marked)
                return true;
            if (--m_gap <= 0) {
                m_gap = 1;
                marked = true;
            }
        }
        // The budget counts compare steps, not passes. m_gap survives the return, so the next
        // slice continues at the same gap.
        if (steps > kSortStepsPerTick)
            return false;
    }
}

// Best[128] is the worst kept entry. Each table hash below it, and without a zero word, replaces
// it, and SortBest moves it into place. Best[1..128] thus stays sorted ascending across the loop.
// FoundAt records the merge time.
void HashStats::MergeIntoBest()
{
    BestChanged = false;
    const double now = common::toDaySerial(m_clock.now());
    for (int s = 0; s < kSlots; ++s) {
        const Words128& h = Table[size_t(s)].Hash;
        if (hasZeroWord(h) || !hashLess(h, Best[128].Hash))
            continue;
        Best[128].Hash = h;
        Best[128].Level = SlotLevel[size_t(s)];
        Best[128].FoundAt = now;
        SortBest();
        BestChanged = true;
    }
}

// Bubble passes run over slots 1..128 until a pass makes no exchange. Slot 0 is left out and only
// tracks Table[0], which holds the smallest hash once the table is sorted. The threshold is then
// taken from the lowest-ranked entry whose level is above 5, scanning from 128 down to 2. If none
// qualifies, the threshold ends as Best[2]'s level and false is returned.
bool HashStats::SortBest()
{
    bool exchanged = false;
    for (bool pass = true; pass;) {
        pass = false;
        for (int b = 127; b >= 1; --b) {
            if (hashLess(Best[size_t(b + 1)].Hash, Best[size_t(b)].Hash)) {
                std::swap(Best[size_t(b)], Best[size_t(b + 1)]);
                pass = exchanged = true;
            }
        }
    }
    if (exchanged) {
        for (int f : {500, 1000, 1500})
            m_tones.play(f, 5, 50);
    }
    if (hashLess(Table[0].Hash, Best[0].Hash)) {
        Best[0].Hash = Table[0].Hash;
        m_tones.play(1000, 60, 40);
        m_tones.play(1500, 10, 40);
        m_tones.play(2000, 10, 40);
    }
    m_thresholdFound = false;
    for (int b = 128; b >= 2; --b) {
        setThreshold(Best[size_t(b)].Level);
        if (Best[size_t(b)].Level > 5) {
            m_thresholdFound = true;
            break;
        }
    }
    return m_thresholdFound;
}

void HashStats::SaveTable(bool newFile)
{
    // A new file is named from the key counter at that moment and written from record 0. Later
    // saves append the whole table, kSlots records, after the earlier ones. TablesSaved counts
    // 0..254, wrapping when it reaches 255.
    if (newFile) {
        TableFileName = FoundHashTableName(m_state.keyCounter());
        TableRecordNo = 0;
    }
    const QString path = common::dataPath(kFoundHashFolder + TableFileName + QStringLiteral(".dat"));
    WriteFoundHashRecords(path, newFile, TableRecordNo, Table.data(), kSlots);
    TableRecordNo += kSlots;
    if (SoundOn)
        m_tones.play(2000, 80, 60);
    if (++TablesSaved == 255)
        TablesSaved = 0;
    TableSaved = true;
}

QByteArray HashStats::curHashBytes() const
{
    QByteArray b(kCurHashSize, '\0');
    const Words128 key = m_state.keyCounter();
    for (int w = 0; w < 4; ++w)
        put32(b, 4 * w, key[size_t(w)]);
    put32(b, 48, static_cast<uint32_t>(FoundTotal % kCountDivisor));
    put32(b, 52, static_cast<uint32_t>(FoundTotal / kCountDivisor));
    put32(b, 96, GeneratorSeconds);
    return b;
}

QByteArray HashStats::bestBytes() const
{
    QByteArray b(kBestFileSize, '\0');
    // Only slots 1..128 are saved; Best[0] is neither written here nor restored by LoadHashState.
    for (int s = 1; s <= 128; ++s)
        Best[size_t(s)].toBytes(b.data() + (s - 1) * BestEntry::kSize);
    return b;
}

QByteArray HashStats::levelCountBytes() const
{
    QByteArray b(kLevelCountSize, '\0');
    // Each level takes five words in the order Total, Min12, Hour, Day, Days, which is 20 bytes
    // per level. These are the offsets LoadHashState reads.
    for (int l = 0; l < kLevels; ++l) {
        const LevelCounter& c = LevelCounts[size_t(l)];
        const uint32_t v[5] = {c.Total, c.Min12, c.Hour, c.Day, c.Days};
        for (int k = 0; k < 5; ++k)
            put32(b, (l * 5 + k) * 4, v[k]);
    }
    return b;
}

QByteArray HashStats::blockBytes() const
{
    QByteArray b(kBlockSlots, '\0');
    for (int i = 0; i < kBlockSlots; ++i)
        b[i] = static_cast<char>(m_state.BlockDone[size_t(i)].load());
    return b;
}

QByteArray HashStats::clusterBytes() const
{
    QByteArray b(kClusterSlots * 4, '\0');
    for (int i = 0; i < kClusterSlots; ++i)
        put32(b, i * 4, m_state.ClusterBlocks[size_t(i)].load());
    return b;
}

void HashStats::SaveHashState()
{
    common::writeWholeFile(hashfiles::curHash(), curHashBytes());
    // besthashs.dat is rewritten only after MergeIntoBest or a default reset changed it. The other
    // two files are written on every save.
    if (BestChanged)
        common::writeWholeFile(hashfiles::bestHashes(), bestBytes());
    common::writeWholeFile(hashfiles::levelCounts(), levelCountBytes());
}

void HashStats::SaveBlockState()
{
    // The blocks file is written only while BlocksSaved is false, and the flag is then set.
    // Repeated saves skip the file until something clears the flag.
    if (!m_state.BlocksSaved.load()) {
        common::writeWholeFile(hashfiles::blocks(), blockBytes());
        m_state.BlocksSaved.store(true);
    }
    // The cluster map's progress goes with the blocks: without it every start would
    // show the map as it was when the file was first made.
    const QByteArray clusters = clusterBytes();
    if (clusters != m_savedClusters) {
        common::writeWholeFile(hashfiles::clusters(), clusters);
        m_savedClusters = clusters;
    }
}

QStringList HashStats::LoadHashState()
{
    QStringList notices;
    QByteArray b;
    // The key counter is zeroed first, so a missing or damaged file leaves it at zero.
    m_state.setKeyCounter({});
    if (readExact(hashfiles::curHash(), kCurHashSize, b, notices) == Read::Ok) {
        m_state.setKeyCounter({get32(b, 0), get32(b, 4), get32(b, 8), get32(b, 12)});
        FoundTotal = get32(b, 48) + uint64_t(get32(b, 52)) * kCountDivisor;
        GeneratorSeconds = get32(b, 96);
        // The table starts with every slot zero after a state file was read.
        for (auto& r : Table)
            r = FoundHashRecord{};
        SlotLevel.fill(0);
        FoundCount = 0;
    } else {
        FoundTotal = 0;
        GeneratorSeconds = 0;
        ResetTable();
    }

    bool bestOk = readExact(hashfiles::bestHashes(), kBestFileSize, b, notices) == Read::Ok;
    if (bestOk) {
        // Entries load into a copy. A level out of range partway through leaves Best untouched
        // until the defaults below replace it.
        std::array<BestEntry, kBestSlots> loaded = Best;
        for (int s = 1; s <= 128 && bestOk; ++s) {
            loaded[size_t(s)] = BestEntry::fromBytes(b.constData() + (s - 1) * BestEntry::kSize);
            bestOk = loaded[size_t(s)].Level < kLevels;
        }
        if (bestOk) {
            Best = loaded;
            BestChanged = false;
        } else {
            notices << QStringLiteral("Файл %1 повреждён (уровень вне 0..127): взяты значения по умолчанию")
                           .arg(hashfiles::bestHashes());
        }
    }
    if (!bestOk) {
        const double now = common::toDaySerial(m_clock.now());
        // The defaults are all-ones hashes, which any hash without that value beats. BestChanged
        // makes the next SaveHashState write them out.
        for (int s = 1; s <= 128; ++s)
            Best[size_t(s)] = BestEntry{kAllOnes, now, 0};
        BestChanged = true;
    }

    m_state.setCurrentHash(kAllOnes);
    // The threshold restarts at kStartThreshold regardless of the saved best list.
    // AtThresholdCount is then seeded from that level's saved Total, so countFound continues from
    // it.
    setThreshold(kStartThreshold);
    LevelCounts = {};
    if (readExact(hashfiles::levelCounts(), kLevelCountSize, b, notices) == Read::Ok) {
        for (int l = 0; l < kLevels; ++l) {
            LevelCounter& c = LevelCounts[size_t(l)];
            const int at = l * 20;
            c = {get32(b, at), get32(b, at + 4), get32(b, at + 8), get32(b, at + 12), get32(b, at + 16)};
        }
    }
    m_state.AtThresholdCount.store(LevelCounts[size_t(threshold())].Total);
    return notices;
}

QStringList HashStats::LoadBlockState()
{
    QStringList notices;
    QByteArray b;
    switch (readExact(hashfiles::blocks(), kBlockSlots, b, notices)) {
    case Read::Ok:
        for (int i = 0; i < kBlockSlots; ++i)
            m_state.BlockDone[size_t(i)].store(static_cast<uint8_t>(b[i]));
        break;
    // A missing file is zeroed and created at once. A damaged one is zeroed but left on disk until
    // a save replaces it.
    case Read::Missing:
        for (int i = 0; i <= 256; ++i)
            m_state.BlockDone[size_t(i)].store(0);
        createMissing(hashfiles::blocks(), blockBytes(), notices);
        break;
    case Read::Damaged:
        for (int i = 0; i <= 256; ++i)
            m_state.BlockDone[size_t(i)].store(0);
        break;
    }
    switch (readExact(hashfiles::clusters(), kClusterSlots * 4, b, notices)) {
    case Read::Ok:
        for (int i = 0; i < kClusterSlots; ++i)
            m_state.ClusterBlocks[size_t(i)].store(get32(b, i * 4));
        m_savedClusters = b;
        break;
    case Read::Missing:
        for (int i = 0; i <= 1024; ++i)
            m_state.ClusterBlocks[size_t(i)].store(0);
        m_savedClusters = clusterBytes();
        // If creating the file fails, the saved copy is emptied. The next SaveBlockState then sees
        // a difference and tries again.
        if (!createMissing(hashfiles::clusters(), m_savedClusters, notices))
            m_savedClusters.clear();
        break;
    case Read::Damaged:
        for (int i = 0; i <= 1024; ++i)
            m_state.ClusterBlocks[size_t(i)].store(0);
        m_savedClusters.clear();  // the next save replaces the damaged file
        break;
    }
    m_state.ClusterNo.store(0);
    return notices;
}

// Every 5th call moves Min12 into Hour, every 25th moves Hour into Day, and every 600th moves Day
// into Days. Each stage's counter advances only when the stage below it rolled.
void HashStats::RollLevelCounts()
{
    if (++m_roll[0] < 5)
        return;
    m_roll[0] = 0;
    for (auto& c : LevelCounts) {
        c.Hour += c.Min12;
        c.Min12 = 0;
    }
    if (++m_roll[1] < 5)
        return;
    m_roll[1] = 0;
    for (auto& c : LevelCounts) {
        c.Day += c.Hour;
        c.Hour = 0;
    }
    if (++m_roll[2] < 24)
        return;
    m_roll[2] = 0;
    for (auto& c : LevelCounts) {
        c.Days += c.Day;
        c.Day = 0;
    }
}

QString HashStats::subLevelLetter(int level) const
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX");
    const int d = level - threshold();
    // Letters count down from X at the threshold: with threshold 20, level 20 gives X and level 22
    // gives V. Levels below the threshold, or 24 or more above it, give an empty string.
    return d >= 0 && d < 24 ? QString(letters[23 - d]) : QString();
}

}  // namespace mining
