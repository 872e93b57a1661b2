// Loading, levelling, sorting and listing the coin generator's entries.
#include "tessary/core/hashbase.h"

#include "common/texts.h"
#include "mining/foundhash.h"
#include "mining/hashlevel.h"
#include "tessary/core/tablefolder.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstring>

namespace tessary {
namespace {

// sizeNote measures file sizes in whole records of this size.
constexpr int kRecord = mining::FoundHashRecord::kSize;
// Counting reads a table of 257 slots at a time: of the terminal's files, which
// hold table after table, it reads little more than the first table.
constexpr int kTableSlots = 257;
// The reading pass pulls up to this many records per chunk; readEntries reads fewer from files
// with fewer counted entries.
constexpr qint64 kReadChunkRecords = 4096;

bool isSkippedName(const QString& name)
{
    // The names are compared as the file system of the terminal did: without case.
    return name.compare(QLatin1String("hcount.dat"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("hashs.dat"), Qt::CaseInsensitive) == 0;
}

// An empty table slot: hash word W3 (bytes 28..31) all ones.
bool isEmptySlot(const char* record)
{
    static constexpr char kOnes[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
    // The slot is tested on the raw bytes, so the counting pass never decodes the records it skips
    // over.
    return std::memcmp(record + 16 + 12, kOnes, 4) == 0;
}

// A null flag means the load cannot be cancelled.
bool isCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Returns an empty string when the size is a whole number of records. Otherwise it returns a note
// only; the file is still read. For example, 3 * kRecord + 5 bytes gives the note about 5 trailing
// bytes.
QString sizeNote(const QString& path, qint64 size)
{
    if (size == 0)
        return QStringLiteral("Файл %1 пуст").arg(path);
    if (size < kRecord)
        return QStringLiteral("Файл %1 короче одной записи (%2 байт), не прочитан").arg(path).arg(size);
    if (size % kRecord != 0)
        return QStringLiteral("Файл %1: %2 байт, не кратно %3; неполная последняя запись (%4 байт) пропущена")
            .arg(path)
            .arg(size)
            .arg(kRecord)
            .arg(size % kRecord);
    return {};
}

}  // namespace

// A file that opened as a regular file, and what counting found in it.
struct HashBase::TableFile
{
    QByteArray nativePath;
    QString name;
    QString path;
    bool hasStart = false;  // it holds at least one record
    Words128 startKey{};
    qint64 entries = 0;
    bool readFailed = false;
};

HashBase::HashBase(qsizetype maxEntries) : m_maxEntries(maxEntries) { }

std::vector<HashBase::TableFile> HashBase::countEntries(const QString& folder, const ProgressFn& progress,
                                                        const std::atomic<bool>* cancel, LoadResult& result)
{
    std::vector<TableFile> tables;
    const FolderContents contents = listFolder(folder);
    // A missing folder ends the load with no tables. LoadHashBase still clears the old list and
    // reports folderMissing, which runReport turns into exit code 1.
    if (contents.missing) {
        result.folderMissing = true;
        result.notes << QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(folder));
        return tables;
    }
    // Any other listing error counts as unreadable, but the files listed before the error are
    // still counted and read.
    if (!contents.error.isEmpty()) {
        ++result.unreadable;
        result.notes
            << QStringLiteral("Ошибка чтения папки %1: %2").arg(QDir::toNativeSeparators(folder), contents.error);
    }
    // These point into contents.files, which lives until this function returns, so the loop can
    // use them directly.
    std::vector<const FolderFile*> candidates;
    for (const FolderFile& f : contents.files)
        if (f.kind != FolderFile::Kind::Directory && !isSkippedName(f.name))
            candidates.push_back(&f);

    for (size_t k = 0; k < candidates.size(); ++k) {
        if (isCancelled(cancel)) {
            result.cancelled = true;
            break;
        }
        const FolderFile& f = *candidates[k];
        if (!f.nameIsUtf8)
            result.notes
                << QStringLiteral("Имя файла %1 не в кодировке UTF-8 (байты вне её показаны как \\xHH)").arg(f.path);
        if (f.kind == FolderFile::Kind::Other) {
            ++result.unreadable;
            result.notes << QStringLiteral("Файл %1 пропущен: %2").arg(f.path, f.detail);
            continue;
        }
        QFile file;
        QString error;
        // A file whose type stat could not find is not opened. openRegularFile checks the type
        // again on the opened handle, in case the file was replaced after listing.
        if (f.kind == FolderFile::Kind::Unknown || !openRegularFile(f.nativePath, file, error)) {
            ++result.unreadable;
            result.notes << QStringLiteral("Файл %1 не открыт: %2").arg(f.path, error.isEmpty() ? f.detail : error);
            continue;
        }
        if (const QString note = sizeNote(f.path, file.size()); !note.isEmpty())
            result.notes << note;

        TableFile t{f.nativePath, f.name, f.path};
        mining::FoundHashReader reader(file, kTableSlots);
        // The first record only supplies the start key and is never counted among the entries.
        if (const char* first = reader.nextRaw()) {
            t.hasStart = true;
            t.startKey = mining::FoundHashRecord::fromBytes(first).Key;
        }
        // Counting stops at the first empty slot, so records after it, including later tables in
        // the same file, are neither counted nor read.
        while (const char* raw = reader.nextRaw()) {
            if (isEmptySlot(raw))
                break;
            ++t.entries;
        }
        // The entries counted before the failure are kept. readFailed stops readEntries from
        // reporting the same file a second time.
        if (reader.failed()) {
            t.readFailed = true;
            ++result.unreadable;
            result.notes << QStringLiteral("Ошибка чтения файла %1: %2").arg(f.path, reader.errorString());
        }
        tables.push_back(std::move(t));
        // During counting the progress reports files only, so its entry count stays 0.
        if (progress)
            progress({true, f.name, int(k + 1), int(candidates.size()), 0});
    }
    return tables;
}

void HashBase::readEntries(const std::vector<TableFile>& tables, const ProgressFn& progress,
                           const std::atomic<bool>* cancel, LoadResult& result)
{
    bool limitReached = false;
    for (size_t k = 0; k < tables.size(); ++k) {
        if (isCancelled(cancel)) {
            result.cancelled = true;
            break;
        }
        const TableFile& t = tables[k];
        // Every file with a first record overwrites the key, even a file with no entries, so the
        // key from the last such file in name order remains.
        if (t.hasStart)
            m_lastStartKey = t.startKey;
        // A file with no counted entries is not reopened, but it still counts toward result.files.
        if (t.entries > 0) {
            QFile file;
            QString error;
            if (!openRegularFile(t.nativePath, file, error)) {
                ++result.unreadable;
                result.notes << QStringLiteral("Файл %1 не открыт: %2").arg(t.path, error);
                continue;
            }
            const qsizetype firstEntry = entryCount();
            // The range is recorded before reading starts and removed again if the file adds
            // nothing. This keeps the ranges' first indices strictly increasing, as the binary
            // search in sourceFile needs.
            m_sources.push_back({firstEntry, common::bounded(t.path, 64)});
            // No more than were counted: the list was allocated for exactly these.
            mining::FoundHashReader reader(file, std::min(kReadChunkRecords, t.entries + 1));
            mining::FoundHashRecord record;
            reader.nextRaw();  // the first record is not listed
            for (qint64 n = 0; n < t.entries && reader.next(record); ++n) {
                // A file that changed since it was counted may now hold an empty slot earlier;
                // reading stops there.
                if (record.Hash[3] == 0xFFFFFFFFu)
                    break;  // the file changed since it was counted
                if (entryCount() >= m_maxEntries) {
                    limitReached = true;
                    break;
                }
                // seq is set only by SortEntries; 0 here is a placeholder.
                m_entries.push_back({record.Key, record.Hash, 0});
                m_tags.push_back(record.tag());
            }
            if (reader.failed() && !t.readFailed) {
                ++result.unreadable;
                result.notes << QStringLiteral("Ошибка чтения файла %1: %2").arg(t.path, reader.errorString());
            }
            if (entryCount() == firstEntry)
                m_sources.pop_back();
        }
        // Files that failed to open were skipped by continue above, so they are not counted here.
        ++result.files;
        if (progress)
            progress({false, t.name, int(k + 1), int(tables.size()), entryCount()});
        // The limit stops the whole load only after this file's progress has been reported.
        if (limitReached) {
            result.notes
                << QStringLiteral("Достигнут предел в %1 записей: остальные записи не загружены").arg(m_maxEntries);
            break;
        }
    }
}

LoadResult HashBase::LoadHashBase(const QString& folder, const ProgressFn& progress, const std::atomic<bool>* cancel)
{
    LoadResult result;
    // Free the previous list before the new one grows: only one is ever held.
    std::vector<Entry>().swap(m_entries);
    std::vector<uint16_t>().swap(m_tags);
    m_sources.clear();
    m_levelCounts.fill(0);

    const std::vector<TableFile> tables = countEntries(folder, progress, cancel, result);
    qint64 total = 0;
    for (const TableFile& t : tables)
        total += t.entries;
    // The reservation never exceeds the limit; for example, 40M counted entries reserve
    // 33,554,432.
    total = std::min<qint64>(total, m_maxEntries);
    // A load cancelled during counting reads nothing, so it ends with an empty list and zero level
    // counts.
    if (!result.cancelled) {
        try {
            // A failed reservation is not an error.
            m_entries.reserve(static_cast<size_t>(total));
            m_tags.reserve(static_cast<size_t>(total));
        } catch (const std::bad_alloc&) {
            // Then the list grows as it is read, for as far as memory goes.
        }
        try {
            readEntries(tables, progress, cancel, result);
        } catch (const std::bad_alloc&) {
            // Running out of memory between the two push_backs can leave m_entries one element
            // longer than m_tags. Trimming both to the shorter length keeps entries and tags in
            // step.
            const size_t whole = std::min(m_entries.size(), m_tags.size());
            m_entries.resize(whole);
            m_tags.resize(whole);
            result.notes
                << QStringLiteral("Недостаточно памяти: загружено записей %1, остальные пропущены").arg(entryCount());
        }
    }

    countLevels();
    // Level 128 means an all-zero hash, which comes from unused table slots. It is counted but
    // never listed.
    if (m_levelCounts[kMaxLevel] > 0)
        result.notes << QStringLiteral("Записей с нулевым хешем (пустые ячейки таблиц): %1; в списки не выводятся")
                            .arg(m_levelCounts[kMaxLevel]);
    result.entries = entryCount();
    return result;
}

void HashBase::countLevels()
{
    // LeadingZeroBits yields 0..128, which matches the 129 slots of the array.
    m_levelCounts.fill(0);
    for (const Entry& e : m_entries)
        ++m_levelCounts[static_cast<size_t>(mining::LeadingZeroBits(e.hash))];
}

// The level is recomputed from the hash each time rather than stored.
int HashBase::levelAt(qsizetype i) const { return mining::LeadingZeroBits(m_entries[static_cast<size_t>(i)].hash); }

qint64 HashBase::levelCount(int level) const
{
    // Levels outside 0..128 report zero entries instead of indexing out of range.
    return level >= 0 && level <= kMaxLevel ? m_levelCounts[static_cast<size_t>(level)] : 0;
}

QString HashBase::sourceFile(qsizetype i) const
{
    // upper_bound finds the first range starting after i; the range before it holds i. With ranges
    // starting at 0 and 500, i = 499 lands on the first file. The lookup goes by place, so after a
    // sort it names the file read into that place, not the entry's own file.
    auto it = std::upper_bound(m_sources.begin(), m_sources.end(), i,
                               [](qsizetype v, const SourceRange& r) { return v < r.first; });
    return it == m_sources.begin() ? QString() : std::prev(it)->path;
}

qint64 bubblePassCount(const std::vector<Entry>& sorted)
{
    qint64 longestMove = 0;
    // q - seq is how far an entry moved toward the end. Hashes 5, 1, 2 (seq 0, 1, 2) sort to seq
    // 1, 2, 0; the entry with seq 0 moved 2 places, giving 3 passes. An empty list gives 1.
    for (size_t q = 0; q < sorted.size(); ++q)
        longestMove = std::max<qint64>(longestMove, qint64(q) - qint64(sorted[q].seq));
    return longestMove + 1;
}

qint64 HashBase::SortEntries()
{
    // seq is renumbered before each sort, so repeated calls measure moves from the current order.
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].seq = static_cast<uint32_t>(i);
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        // The hash is compared as one 128-bit number with W3 as the most significant word.
        const uint64_t ah = uint64_t(a.hash[3]) << 32 | a.hash[2], bh = uint64_t(b.hash[3]) << 32 | b.hash[2];
        if (ah != bh)
            return ah < bh;
        const uint64_t al = uint64_t(a.hash[1]) << 32 | a.hash[0], bl = uint64_t(b.hash[1]) << 32 | b.hash[0];
        if (al != bl)
            return al < bl;
        // Breaking ties by the previous place makes std::sort, which is not stable, leave equal
        // hashes in their old order, as exchange passes would.
        return a.seq < b.seq;
    });
    return bubblePassCount(m_entries);
}

Listing HashBase::ListByLevel() const
{
    Listing listing;
    // The search starts at 127 and stops at 1, so levels 128 and 0 never head a listing.
    for (int level = kTopListedLevel; level >= 1; --level)
        if (levelPresent(level)) {
            listing.top = level;
            break;
        }
    if (listing.top < 0)
        return listing;
    for (int tab = 0; tab < kListedLevels; ++tab)
        listing.rows[static_cast<size_t>(tab)].reserve(static_cast<size_t>(levelCount(listing.top - tab)));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // With top = 40, level 40 goes to tab 0 and level 29 to tab 11. Level 128 and levels below
        // 29 fall outside 0..11 and are not listed.
        const int tab = listing.top - mining::LeadingZeroBits(m_entries[i].hash);
        if (tab >= 0 && tab < kListedLevels)
            listing.rows[static_cast<size_t>(tab)].push_back(static_cast<uint32_t>(i));
    }
    return listing;
}

}  // namespace tessary
