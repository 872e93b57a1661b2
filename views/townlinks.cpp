// Town links and their file.
#include "views/townlinks.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include "common/errors.h"
#include "common/paths.h"

namespace views {

// m_links has kSlots + 1 elements, so the valid slots 1..200 index it directly and element 0 is
// never reached through link or setLink.
const TownLink& TownLinks::link(int slot) const
{
    if (slot < 1 || slot > kSlots)
        throw common::RangeError();
    return m_links[slot];
}

void TownLinks::setLink(int slot, const TownLink& link)
{
    if (slot < 1 || slot > kSlots)
        throw common::RangeError();
    m_links[slot] = link;
}

// Each slot takes 12 bytes. TownA is at offset 0 and TownB at offset 4, both little-endian, Flag
// is at offset 8, and bytes 9..11 stay zero. Slot s starts at (s-1)*12, so slot 200 starts at byte
// 2388.
QByteArray TownLinks::toBytes() const
{
    QByteArray out(kFileSize, '\0');
    char* p = out.data();
    for (int s = 1; s <= kSlots; ++s, p += TownLink::kSize) {
        qToLittleEndian<int32_t>(m_links[s].TownA, p);
        qToLittleEndian<int32_t>(m_links[s].TownB, p + 4);
        p[8] = char(m_links[s].Flag);
    }
    return out;
}

void TownLinks::fromBytes(const QByteArray& bytes)
{
    // The size is checked before any slot is written, so an array of the wrong size leaves every
    // slot unchanged. Bytes 9..11 of each record are not read.
    if (bytes.size() != kFileSize)
        throw common::RangeError();
    const char* p = bytes.constData();
    for (int s = 1; s <= kSlots; ++s, p += TownLink::kSize)
        m_links[s] = TownLink{qFromLittleEndian<int32_t>(p), qFromLittleEndian<int32_t>(p + 4), uint8_t(p[8])};
}

void TownLinks::SaveTownLinks(const QString& path) const
{
    // QSaveFile replaces the target file only on commit, so a failed write leaves the previous
    // file in place.
    QSaveFile f(common::dataPath(path));
    const QByteArray bytes = toBytes();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw common::Error(QStringLiteral("Ошибка записи файла %1: %2").arg(path, f.errorString()));
}

void TownLinks::LoadTownLinks(const QString& path)
{
    QFile f(common::dataPath(path));
    if (!f.open(QIODevice::ReadOnly))
        throw common::Error(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString()));
    // Asking for one byte more than expected catches a longer file. A file of 2401 bytes or more
    // reads as 2401 and is rejected, just like a short one.
    const QByteArray bytes = f.read(kFileSize + 1);
    if (bytes.size() != kFileSize)
        throw common::Error(QStringLiteral("Файл %1: %2 байт вместо %3").arg(path).arg(bytes.size()).arg(kFileSize));
    fromBytes(bytes);
}

void TownLinks::RemoveLastTownLink()
{
    // The count never drops below 1. The slot at the new count is reset to an empty link, with
    // both towns set to 0.
    if (m_count <= 1)
        return;
    --m_count;
    m_links[m_count] = TownLink{};
}

}  // namespace views
