// The slots of the tile cache: which tile each of the 128 slots holds, and the
// round-robin counter of the slot to fill next. The pixels live with the drawing code.
#pragma once

#include <QString>
#include <array>
#include <functional>

namespace views {

class TileWindow;

class TileCache
{
public:
    static constexpr int kSlots = 128;

    // The first slot holding the key, 0 when none does.
    int find(const QString& key) const;
    // Gives slot NextSlot to the key and advances NextSlot (after 128 comes 1).
    int take(const QString& key);
    int NextSlot() const { return m_next; }
    // 1..128; empty when the slot holds nothing.
    const QString& key(int slot) const;
    void clear();

private:
    std::array<QString, kSlots + 1> m_keys;
    int m_next = 1;
};

// Gives every named cell of the window its slot: the slot that already holds its tile,
// or else slot NextSlot, which `load(slot, cell name)` then fills.
// After each new slot the cells that refer to the new NextSlot lose it, since that
// slot is overwritten next. `keyOf(cell name)` tells tiles of different levels and maps apart.
void LoadVisibleTiles(TileWindow& window, TileCache& cache, const std::function<QString(const QString&)>& keyOf,
                      const std::function<void(int slot, const QString& name)>& load);

}  // namespace views
