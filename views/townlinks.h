// Lines between two towns of the gazetteer, kept in "townsxy.bin" as 200 records of 12 bytes.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace views {

inline const QString kTownLinksFile = QStringLiteral("townsxy.bin");

struct TownLink
{
    static constexpr int kSize = 12;
    int32_t TownA = 0;  // index into WorldTowns; 0 = unused slot
    int32_t TownB = 0;
    uint8_t Flag = 0;
};

class TownLinks
{
public:
    static constexpr int kSlots = 200;
    static constexpr int kFileSize = kSlots * TownLink::kSize;

    // Slot 1..200; RangeError outside.
    const TownLink& link(int slot) const;
    void setLink(int slot, const TownLink& link);
    uint16_t TownLinkCount() const { return m_count; }

    // "saveris": the 200 slots, 2400 bytes. Raises common::Error when the file cannot be written.
    void SaveTownLinks(const QString& path = kTownLinksFile) const;
    // "loadris": raises common::Error for a missing, unreadable or wrongly sized file and
    // then keeps the slots as they were.
    void LoadTownLinks(const QString& path = kTownLinksFile);
    // "<": the last link counted goes; with no link counted nothing changes.
    void RemoveLastTownLink();

    QByteArray toBytes() const;
    void fromBytes(const QByteArray& bytes);

private:
    std::array<TownLink, kSlots + 1> m_links{};
    uint16_t m_count = 1;
};

}  // namespace views
