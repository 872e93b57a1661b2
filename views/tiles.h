// The map's tile pyramid: the level table, tile names and paths, the tile grids of
// levels 2..4 and the window of tiles that covers the map picture.
#pragma once

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

namespace views {

inline constexpr int kTilePixels = 384;  // every tile file is drawn into a square of this size
inline constexpr int kTileWindowMax = 50;

struct MapLevelInfo
{
    int level;  // 2..4
    int centreX, centreY;  // LevelCentreX, LevelCentreY
    int gridCols, gridRows;
    int mapWidth, mapHeight;  // set by the level's Z button
    int cityWidth, cityHeight;  // the city's size when the names are built
    double cityMetresPerPixel;
    const char* folder;  // "z1" .. "z3"
};

// Levels 2..4; RangeError for others.
const MapLevelInfo& levelInfo(int level);

// "r" + two-digit row + "c" + two-digit column, both 1-based: r03c17.
QString TileName(int row, int column);

// The file of a tile: folder + level folder + the name's first three characters + name + ".jpg",
// e.g. "maps\worldmap\" + "z1\" + "r03\" + "r03c17.jpg". Returned as the literal joins it.
QString tileFileLiteral(const QString& mapFolder, int level, const QString& name);

struct TileCell
{
    uint16_t slot = 0;  // cache slot, 0 = none
    QString name;  // empty outside the level's grid
    uint8_t flag = 0;
};

class TileGrid
{
public:
    TileGrid() = default;
    TileGrid(int rows, int cols);
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // 1-based; RangeError outside.
    const TileCell& at(int row, int col) const;
    TileCell& at(int row, int col);

private:
    int m_rows = 0;
    int m_cols = 0;
    QVector<TileCell> m_cells;
};

// The grids of levels 2, 3 and 4 (index 0, 1, 2), every cell named.
std::array<TileGrid, 3> BuildTileNames();

class TileWindow
{
public:
    TileWindow();
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // 1-based within the window's size; RangeError outside.
    const TileCell& at(int row, int col) const;
    TileCell& at(int row, int col);

    // The cells cover the picture: cell (r, c) takes grid cell (r − mapOffsetY div T,
    // c − mapOffsetX div T) where that lies inside the grid, and is empty elsewhere.
    void refresh(const TileGrid& grid, int32_t mapOffsetX, int32_t mapOffsetY, int tileSize, int cols, int rows);
    void clearSlots();
    // Forgets the slot wherever a cell refers to it.
    void releaseSlot(int slot);

private:
    int m_rows = 0;
    int m_cols = 0;
    std::array<TileCell, kTileWindowMax * kTileWindowMax> m_cells{};
};

}  // namespace views
