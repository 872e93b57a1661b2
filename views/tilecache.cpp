// Tile cache slots.
#include "views/tilecache.h"

#include "common/errors.h"
#include "views/tiles.h"

namespace views {

int TileCache::find(const QString& key) const
{
    // An empty key never matches, so nameless cells cannot hit empty slots. Index 0 of m_keys is
    // unused, and 0 means none.
    if (key.isEmpty())
        return 0;
    for (int s = 1; s <= kSlots; ++s)
        if (m_keys[s] == key)
            return s;
    return 0;
}

int TileCache::take(const QString& key)
{
    // The slot is taken without checking whether the key is already held elsewhere;
    // LoadVisibleTiles calls find first.
    const int slot = m_next;
    m_keys[slot] = key;
    m_next = slot == kSlots ? 1 : slot + 1;
    return slot;
}

const QString& TileCache::key(int slot) const
{
    if (slot < 1 || slot > kSlots)
        throw common::RangeError();
    return m_keys[slot];
}

void TileCache::clear()
{
    for (QString& k : m_keys)
        k.clear();
    m_next = 1;
}

void LoadVisibleTiles(TileWindow& window, TileCache& cache, const std::function<QString(const QString&)>& keyOf,
                      const std::function<void(int slot, const QString& name)>& load)
{
    for (int r = 1; r <= window.rows(); ++r)
        for (int c = 1; c <= window.cols(); ++c) {
            TileCell& cell = window.at(r, c);
            if (cell.name.isEmpty())
                continue;
            const QString key = keyOf(cell.name);
            if (const int found = cache.find(key)) {
                cell.slot = uint16_t(found);
                continue;
            }
            // Not in the cache: whatever slot the cell still names holds another tile now.
            const int slot = cache.take(key);
            cell.slot = uint16_t(slot);
            load(slot, cell.name);
            // The next slot to be overwritten is released from all cells. For example, after slot
            // 128 is taken, cells still naming slot 1 drop it.
            window.releaseSlot(cache.NextSlot());
        }
}

}  // namespace views
