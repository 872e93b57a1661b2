// Click counters of the rating grid: 5 qualities by 6 rows, never stored.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "common/dates.h"

namespace knowledge {

class RatingTable
{
public:
    static constexpr int kColumns = 5;
    static constexpr int kRows = 6;

    // Counts a selection of cell (column, row); cells outside the grid are ignored.
    void click(int column, int row)
    {
        if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
            return;
        uint16_t& c = m_counts[static_cast<size_t>(row)][static_cast<size_t>(column)];
        if (c < UINT16_MAX)
            ++c;
        m_max = std::max(m_max, c);
    }
    uint16_t count(int column, int row) const
    {
        if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
            return 0;
        return m_counts[static_cast<size_t>(row)][static_cast<size_t>(column)];
    }
    uint16_t maximum() const { return m_max; }
    // 255 for a cell never clicked, 0 for the most-clicked one.
    int greyLevel(int column, int row) const
    {
        if (m_max == 0)
            return 255;
        return 255 - static_cast<int>(common::roundHalfEvenInt(double(count(column, row)) / m_max * 255.0));
    }

private:
    std::array<std::array<uint16_t, kColumns>, kRows> m_counts{};
    uint16_t m_max = 0;
};

}  // namespace knowledge
