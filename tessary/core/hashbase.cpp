// Loading, levelling, sorting and listing the coin generator's entries.
#include "tessary/core/hashbase.h"

#include "common/texts.h"
#include "mining/foundhash.h"
#include "mining/hashlevel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace tessary {
namespace {

constexpr int kRecord = mining::FoundHashRecord::kSize;

bool isSkippedName(const QString& name)
{
    // The names are compared as the file system of the terminal did: without case.
    return name.compare(QLatin1String("hcount.dat"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("hashs.dat"), Qt::CaseInsensitive) == 0;
}

}  // namespace

HashBase::HashBase(qsizetype maxEntries) : m_maxEntries(maxEntries) { }

void HashBase::loadFiles(const QFileInfoList& files, const ProgressFn& progress, const std::atomic<bool>* cancel,
                         LoadResult& result)
{
    bool limitReached = false;
    int number = 0;
    for (const QFileInfo& fi : files) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        ++number;
        const QString path = fi.filePath();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.notes << QStringLiteral("Файл %1 не открыт: %2").arg(path, file.errorString());
            continue;
        }
        const qint64 size = file.size();
        if (size == 0)
            result.notes << QStringLiteral("Файл %1 пуст").arg(path);
        else if (size < kRecord)
            result.notes << QStringLiteral("Файл %1 короче одной записи (%2 байт), не прочитан").arg(path).arg(size);
        else if (size % kRecord != 0)
            result.notes << QStringLiteral(
                                "Файл %1: %2 байт, не кратно %3; неполная последняя запись (%4 байт) пропущена")
                                .arg(path)
                                .arg(size)
                                .arg(kRecord)
                                .arg(size % kRecord);

        mining::FoundHashReader reader(file);
        mining::FoundHashRecord record;
        if (reader.next(record))
            m_lastStartKey = record.Key;
        const qsizetype firstEntry = entryCount();
        m_sources.push_back({firstEntry, common::bounded(path, 64)});
        while (reader.next(record)) {
            if (record.Hash[3] == 0xFFFFFFFFu)
                break;  // an empty slot ends the table
            if (entryCount() >= m_maxEntries) {
                limitReached = true;
                break;
            }
            m_entries.push_back({record.Key, record.Hash, 0});
            m_tags.push_back(record.tag());
        }
        if (reader.failed())
            result.notes << QStringLiteral("Ошибка чтения файла %1: %2").arg(path, reader.errorString());
        if (entryCount() == firstEntry)
            m_sources.pop_back();
        ++result.files;
        if (progress)
            progress({fi.fileName(), number, static_cast<int>(files.size()), entryCount()});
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

    const QDir dir(folder);
    if (!dir.exists()) {
        result.folderMissing = true;
        result.notes << QStringLiteral("Папка %1 не найдена").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    QFileInfoList files;
    for (const QFileInfo& fi :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase))
        if (!isSkippedName(fi.fileName()))
            files << fi;

    // Room for every record but the first of each file, so the list never has to be
    // copied to grow; trimmed afterwards if the files ended early.
    qint64 upper = 0;
    for (const QFileInfo& fi : files)
        upper += std::max<qint64>(fi.size() / kRecord - 1, 0);
    upper = std::min<qint64>(upper, m_maxEntries);
    try {
        m_entries.reserve(static_cast<size_t>(upper));
        m_tags.reserve(static_cast<size_t>(upper));
    } catch (const std::bad_alloc&) {
        // Then the list grows as it is read, for as far as memory goes.
    }

    try {
        loadFiles(files, progress, cancel, result);
    } catch (const std::bad_alloc&) {
        const size_t whole = std::min(m_entries.size(), m_tags.size());
        m_entries.resize(whole);
        m_tags.resize(whole);
        result.notes
            << QStringLiteral("Недостаточно памяти: загружено записей %1, остальные пропущены").arg(entryCount());
    }

    if (m_entries.capacity() > m_entries.size() + m_entries.size() / 4 + 1024) {
        try {
            m_entries.shrink_to_fit();
            m_tags.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            // Keeping the spare room is harmless.
        }
    }
    countLevels();
    if (m_levelCounts[kMaxLevel] > 0)
        result.notes << QStringLiteral("Записей с нулевым хешем (пустые ячейки таблиц): %1; в списки не выводятся")
                            .arg(m_levelCounts[kMaxLevel]);
    result.entries = entryCount();
    return result;
}

void HashBase::countLevels()
{
    m_levelCounts.fill(0);
    for (const Entry& e : m_entries)
        ++m_levelCounts[static_cast<size_t>(mining::LeadingZeroBits(e.hash))];
}

int HashBase::levelAt(qsizetype i) const { return mining::LeadingZeroBits(m_entries[static_cast<size_t>(i)].hash); }

qint64 HashBase::levelCount(int level) const
{
    return level >= 0 && level <= kMaxLevel ? m_levelCounts[static_cast<size_t>(level)] : 0;
}

QString HashBase::sourceFile(qsizetype i) const
{
    auto it = std::upper_bound(m_sources.begin(), m_sources.end(), i,
                               [](qsizetype v, const SourceRange& r) { return v < r.first; });
    return it == m_sources.begin() ? QString() : std::prev(it)->path;
}

qint64 bubblePassCount(const std::vector<Entry>& sorted)
{
    qint64 longestMove = 0;
    for (size_t q = 0; q < sorted.size(); ++q)
        longestMove = std::max<qint64>(longestMove, qint64(q) - qint64(sorted[q].seq));
    return longestMove + 1;
}

qint64 HashBase::SortEntries()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].seq = static_cast<uint32_t>(i);
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        const uint64_t ah = uint64_t(a.hash[3]) << 32 | a.hash[2], bh = uint64_t(b.hash[3]) << 32 | b.hash[2];
        if (ah != bh)
            return ah < bh;
        const uint64_t al = uint64_t(a.hash[1]) << 32 | a.hash[0], bl = uint64_t(b.hash[1]) << 32 | b.hash[0];
        if (al != bl)
            return al < bl;
        return a.seq < b.seq;
    });
    return bubblePassCount(m_entries);
}

Listing HashBase::ListByLevel() const
{
    Listing listing;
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
        const int tab = listing.top - mining::LeadingZeroBits(m_entries[i].hash);
        if (tab >= 0 && tab < kListedLevels)
            listing.rows[static_cast<size_t>(tab)].push_back(static_cast<uint32_t>(i));
    }
    return listing;
}

}  // namespace tessary
