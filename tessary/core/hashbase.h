// The coin generator's entry list: found hashes loaded from the table files,
// sorted by hash and listed by level.
#pragma once

#include "common/hex128.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tessary {

using common::Words128;

// One loaded entry as it moves in the sort. The time of an entry is always zero
// (it is not read) and its level follows from the hash, so neither is stored.
// `seq` is the entry's place before the sort, which makes equal hashes keep their
// order exactly as the exchange sort leaves them.
struct Entry
{
    Words128 key;
    Words128 hash;
    uint32_t seq;
};

inline constexpr int kMaxLevel = 128;
// Levels 1..127 can head a listing; 128 (an all-zero hash) only comes from unused
// table slots and is counted but never listed.
inline constexpr int kTopListedLevel = 127;
inline constexpr int kListedLevels = 12;

struct LoadProgress
{
    // A load first counts the entries of every file, then reads them.
    bool counting = false;
    QString fileName;  // the file just counted or read
    int fileNumber = 0;  // from 1
    int fileTotal = 0;
    qint64 entries = 0;
};

struct LoadResult
{
    int files = 0;
    qint64 entries = 0;
    QStringList notes;  // files read only in part, skipped or unreadable
    bool folderMissing = false;
    // Files that could not be read, or not to their end, because of an error
    // (not a regular file, not opened, a read error) and folders not listed.
    int unreadable = 0;
    bool cancelled = false;
};

// What one listing shows: for each of up to twelve levels from the highest present
// downward, the entries of that level in list order. Tab t shows level top - t.
struct Listing
{
    int top = -1;  // the highest level present (1..127); -1 when nothing is listed
    std::array<std::vector<uint32_t>, kListedLevels> rows;
    int levelOfTab(int tab) const { return top < 0 ? -1 : top - tab; }
};

class HashBase
{
public:
    // The entry list grows with what is loaded, up to this many entries (the
    // largest grid's row count); what lies beyond is reported and left out.
    static constexpr qsizetype kDefaultMaxEntries = 33'554'432;

    explicit HashBase(qsizetype maxEntries = kDefaultMaxEntries);

    using ProgressFn = std::function<void(const LoadProgress&)>;

    // Reads every table file of the folder ("newhashs" by default) but "hcount.dat"
    // and "hashs.dat": of each, the first record is skipped and the records after it
    // are taken until an empty slot (hash word W3 all ones) or the end of the file.
    // Only regular files are opened, and never so that the load could wait on one.
    // The entries are counted before they are read, so the list is allocated once
    // at its final size. Replaces what was loaded before. Never throws for bad
    // files: see notes.
    LoadResult LoadHashBase(const QString& folder, const ProgressFn& progress = {},
                            const std::atomic<bool>* cancel = nullptr);

    // Orders the entries exactly as the repeated exchange passes (from the last
    // entry down to the first, exchanging a larger entry with the smaller one
    // after it) would, in O(n log n); key, hash and level move, the source file and
    // tag stay with their place. Returns the number of passes the exchange sort
    // would have made, the last one without exchanges included.
    qint64 SortEntries();

    // The listing of the twelve levels from the highest present down.
    Listing ListByLevel() const;

    qsizetype entryCount() const { return static_cast<qsizetype>(m_entries.size()); }
    const Entry& entry(qsizetype i) const { return m_entries[static_cast<size_t>(i)]; }
    int levelAt(qsizetype i) const;
    qint64 levelCount(int level) const;
    bool levelPresent(int level) const { return levelCount(level) > 0; }
    // The file the entry at place i was read from (at most 64 characters).
    QString sourceFile(qsizetype i) const;
    // Bytes 40..41 of the record read into place i.
    uint16_t tag(qsizetype i) const { return m_tags[static_cast<size_t>(i)]; }
    // The key of the first record of the last file read.
    const Words128& lastStartKey() const { return m_lastStartKey; }

private:
    struct SourceRange
    {
        qsizetype first;
        QString path;
    };
    struct TableFile;

    std::vector<TableFile> countEntries(const QString& folder, const ProgressFn& progress,
                                        const std::atomic<bool>* cancel, LoadResult& result);
    void readEntries(const std::vector<TableFile>& files, const ProgressFn& progress, const std::atomic<bool>* cancel,
                     LoadResult& result);
    void countLevels();

    qsizetype m_maxEntries;
    std::vector<Entry> m_entries;
    std::vector<uint16_t> m_tags;
    std::vector<SourceRange> m_sources;
    std::array<qint64, kMaxLevel + 1> m_levelCounts{};
    Words128 m_lastStartKey{};
};

// The sort's bubble-pass count from a sorted list whose `seq` fields still hold the
// places before the sort: an entry moves towards the end by at most one place per
// pass, smaller ones pass it all at once, so the passes are the longest such move
// plus the final pass without exchanges.
qint64 bubblePassCount(const std::vector<Entry>& sorted);

}  // namespace tessary
