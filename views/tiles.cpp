// Level table, tile names, grids and the tile window.
#include "views/tiles.h"

#include <algorithm>

#include "common/errors.h"

namespace views {
namespace {

// One row each for levels 2, 3 and 4, read by levelInfo at index level − 2; grid sizes are, for
// example, 10 × 8 on level 2.
constexpr MapLevelInfo kLevels[3] = {
    {2, 1658, 1101, 10, 8, 3840, 3072, 6912, 5376, 2.08859, "z1"},
    {3, 2931, 1816, 20, 16, 7680, 6144, 13824, 10752, 1.04465, "z2"},
    {4, 5733, 3745, 42, 36, 16128, 13824, 27648, 21504, 0.522817, "z3"},
};

// For example, 7 → "07"; numbers of three digits are left unchanged.
QString twoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

}  // namespace

const MapLevelInfo& levelInfo(int level)
{
    if (level < 2 || level > 4)
        throw common::RangeError();
    return kLevels[level - 2];
}

QString TileName(int row, int column)
{
    // TileName(3, 12) gives "r03c12".
    return QLatin1Char('r') + twoDigits(row) + QLatin1Char('c') + twoDigits(column);
}

QString tileFileLiteral(const QString& mapFolder, int level, const QString& name)
{
    // name.left(3) is the row part, so each row has its own folder, for example folder +
    // "z2\r03\r03c12.jpg" on level 3.
    return mapFolder + QLatin1String(levelInfo(level).folder) + QLatin1Char('\\') + name.left(3) + QLatin1Char('\\')
        + name + QStringLiteral(".jpg");
}

TileGrid::TileGrid(int rows, int cols) : m_rows(rows), m_cols(cols), m_cells(rows * cols) { }

const TileCell& TileGrid::at(int row, int col) const
{
    if (row < 1 || row > m_rows || col < 1 || col > m_cols)
        throw common::RangeError();
    // Cells are stored row by row: on a 10-column grid, (2, 3) is index 12.
    return m_cells[(row - 1) * m_cols + (col - 1)];
}

TileCell& TileGrid::at(int row, int col) { return const_cast<TileCell&>(std::as_const(*this).at(row, col)); }

// The grids are rebuilt from scratch, so any flags set before are lost; each cell is named by its
// own row and column.
std::array<TileGrid, 3> BuildTileNames()
{
    std::array<TileGrid, 3> grids;
    for (int i = 0; i < 3; ++i) {
        const MapLevelInfo& info = kLevels[i];
        grids[i] = TileGrid(info.gridRows, info.gridCols);
        for (int r = 1; r <= info.gridRows; ++r)
            for (int c = 1; c <= info.gridCols; ++c)
                grids[i].at(r, c).name = TileName(r, c);
    }
    return grids;
}

TileWindow::TileWindow() = default;

const TileCell& TileWindow::at(int row, int col) const
{
    if (row < 1 || row > m_rows || col < 1 || col > m_cols)
        throw common::RangeError();
    // The stride is always kTileWindowMax, so changing cols or rows does not move cells. Cells
    // beyond the current size keep their old names and slots.
    return m_cells[(row - 1) * kTileWindowMax + (col - 1)];
}

TileCell& TileWindow::at(int row, int col) { return const_cast<TileCell&>(std::as_const(*this).at(row, col)); }

void TileWindow::refresh(const TileGrid& grid, int32_t mapOffsetX, int32_t mapOffsetY, int tileSize, int cols, int rows)
{
    m_cols = std::clamp(cols, 0, kTileWindowMax);
    m_rows = std::clamp(rows, 0, kTileWindowMax);
    const int T = std::max(1, tileSize);
    // With T = 384, an offset of −1000 gives dr = 2, so window row 1 shows grid row 3. An offset
    // of +500 gives −1, so window row 1 falls outside and stays unnamed.
    const int dr = -mapOffsetY / T;  // division truncates towards zero, as the offsets' tiles are counted
    const int dc = -mapOffsetX / T;
    for (int r = 1; r <= m_rows; ++r)
        for (int c = 1; c <= m_cols; ++c) {
            const int gr = r + dr;
            const int gc = c + dc;
            TileCell& cell = at(r, c);
            const bool inside = gr >= 1 && gr <= grid.rows() && gc >= 1 && gc <= grid.cols();
            const QString name = inside ? grid.at(gr, gc).name : QString();
            // A cell that keeps its tile keeps its slot.
            if (cell.name != name) {
                cell.name = name;
                cell.slot = 0;
            }
            // The flag is copied on every refresh, and is 0 outside the grid.
            cell.flag = inside ? grid.at(gr, gc).flag : 0;
        }
}

void TileWindow::clearSlots()
{
    for (TileCell& cell : m_cells)
        cell.slot = 0;
}

void TileWindow::releaseSlot(int slot)
{
    // All kTileWindowMax² cells are scanned, including those beyond the current window size.
    for (TileCell& cell : m_cells)
        if (cell.slot == slot)
            cell.slot = 0;
}

}  // namespace views
