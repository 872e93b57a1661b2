// The map's view state: kind, level, tile size, offsets, the tile grids, window and
// cache slots, and the arithmetic of choosing a level, the mini-map and the wheel.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

#include "views/tilecache.h"
#include "views/tiles.h"

namespace views {

inline const QString kWorldMapFolder = QStringLiteral("maps\\worldmap\\");
inline const QString kCityMapFolder = QStringLiteral("maps\\townmap\\ekbcity\\");
inline const QString kMiniWorldFile = QStringLiteral("maps\\worldmap\\miniworld.jpg");
inline const QString kMiniCityFile = QStringLiteral("maps\\townmap\\ekbmap1.jpg");
inline constexpr QSize kMiniMapSize{400, 300};
inline constexpr int kMagnifierSide = 800;

enum MapKindCode : uint8_t { kWorldMap = 1, kCityMap = 2, kFrontMap = 3 };

class MapView
{
public:
    MapView();

    uint8_t MapKind = kWorldMap;
    uint8_t MapLevel = 2;
    QString MapFolder = kWorldMapFolder;
    int TileSize = kTilePixels;
    int WindowCols = 0;
    int WindowRows = 0;
    int32_t MapOffsetX = 0;
    int32_t MapOffsetY = 0;
    int32_t LevelCentreX = 0;
    int32_t LevelCentreY = 0;
    int GridCols = 10;
    int GridRows = 8;
    int32_t MapWidth = 3840;
    int32_t MapHeight = 3072;
    double MetresPerPixel = 1.04465;
    double ComposeScale = 1.0;
    double OverlayScale = 1.0;
    int ViewMarkerW = 0;
    int ViewMarkerH = 0;
    bool OverviewShown = false;

    // Picture options of the F3 tab.
    bool doubled = false;  // "x2"
    bool turned = false;  // "Поворот"
    bool flipped = false;  // "Переворот"
    bool grey = false;  // "Ч/Б"
    bool darker = false;  // "Темнее"
    bool degrees = false;  // "Градусы"
    bool wasd = false;  // "WASDQE"

    // The wheel's step counter 1..5 and the magnification of "+mag"/"-mag" (kept, not drawn).
    int WheelStep = 1;
    double Magnification = 1.0;

    std::array<TileGrid, 3> grids;
    TileWindow window;
    TileCache cache;

    // Tile size from "x2", and the window of tiles for a screen of this size.
    void setupViewport(QSize screen);
    // The picture that holds the window of tiles.
    QSize pictureSize() const;
    // Names of all levels again; the map size of a world of 9216 x 7680, or the city's
    // size and scale at the current level.
    void BuildTileNames();
    // Kind, folder and level, the names, the level's grid and centre, and the offsets
    // that put the level's centre in the middle of the panel.
    void chooseLevel(int kind, int level, QSize panel);
    // What a level's Z button sets besides: the map size and the mini-map frame.
    void applyLevelSizes(QSize panel);
    void updateViewMarker(QSize panel);
    const TileGrid& currentGrid() const;
    void RefreshTileWindow();

    // The tile's cache key and file: they name the map, the level and the tile.
    QString tileFile(const QString& name) const;

    // Where the picture lies in its scroll box so that tiles fall on the offsets:
    // ((offset · scale) mod R) − R with R the scaled tile size.
    QPoint alignedPicturePos() const;

    // The mini-map's view frame, and the offsets for a click on the mini-map.
    QRect miniMapFrame() const;
    void miniMapClick(QPoint at);

    // Where a place of the world map lies in the scroll box at the current tile level (2..4):
    // the scale times (offset + its map pixel).
    QPointF boxPoint(double longitudeDeg, double latitudeDeg) const;
    // The offsets that bring a place of the world map to the middle of a box of this size.
    void centreOn(double longitudeDeg, double latitudeDeg, QSize box);

    // One notch of the wheel (+1 away from the user, −1 towards); the offsets move so that
    // the map point under `pointer` (in the scroll box) stays in place.
    void wheelNotch(int direction, QPoint pointer);
    // OverlayScale follows ComposeScale within 0.125..16.
    void applyComposeScale();
    QString scaleText() const;  // "110%"
    QString wheelFactorText() const;  // "100%" .. "1600%"
};

}  // namespace views
