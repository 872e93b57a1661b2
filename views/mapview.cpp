// The map's view state and its arithmetic.
#include "views/mapview.h"

#include <algorithm>

#include "views/mercator.h"

namespace views {

MapView::MapView() : grids(views::BuildTileNames()) { }

void MapView::setupViewport(QSize screen)
{
    // TileSize doubles when doubled is set, and the window and picture sizes depend on it.
    TileSize = doubled ? 2 * kTilePixels : kTilePixels;
    // The window holds three tiles more than fit on the screen, clamped to 1..kTileWindowMax; a
    // 1920-pixel width with 384-pixel tiles gives 5 + 3 = 8.
    const int across = std::clamp(screen.width() / TileSize + 3, 1, kTileWindowMax);
    const int down = std::clamp(screen.height() / TileSize + 3, 1, kTileWindowMax);
    // When turned, the window's columns lie along the screen's height.
    WindowCols = turned ? down : across;
    WindowRows = turned ? across : down;
}

QSize MapView::pictureSize() const
{
    // The picture keeps the screen's shape; turned, the window's columns run down it.
    return turned ? QSize(WindowRows * TileSize, WindowCols * TileSize)
                  : QSize(WindowCols * TileSize, WindowRows * TileSize);
}

void MapView::BuildTileNames()
{
    grids = views::BuildTileNames();
    // The world map's size is set first; a city map then takes its level's size and metres per
    // pixel.
    MapWidth = 9216;
    MapHeight = 7680;
    if (MapKind == kCityMap) {
        const MapLevelInfo& info = levelInfo(std::clamp<int>(MapLevel, 2, 4));
        MapWidth = info.cityWidth;
        MapHeight = info.cityHeight;
        MetresPerPixel = info.cityMetresPerPixel;
    }
}

const TileGrid& MapView::currentGrid() const { return grids[std::clamp<int>(MapLevel, 2, 4) - 2]; }

void MapView::chooseLevel(int kind, int level, QSize panel)
{
    // kind 0 keeps the current kind and folder.
    if (kind != 0) {
        MapKind = uint8_t(kind);
        MapFolder = kind == kCityMap ? kCityMapFolder : kWorldMapFolder;
    }
    MapLevel = uint8_t(std::clamp(level, 2, 4));
    // The slots are cleared before the rebuild, so no tile of the old level stays assigned.
    window.clearSlots();
    BuildTileNames();
    const MapLevelInfo& info = levelInfo(MapLevel);
    // The centres are pixels of 384-pixel tiles; "x2" draws them twice as large.
    LevelCentreX = info.centreX * TileSize / kTilePixels;
    LevelCentreY = info.centreY * TileSize / kTilePixels;
    GridCols = info.gridCols;
    GridRows = info.gridRows;
    // hw and hh are half the grid's size in pixels, counting one spare tile on each side; 10
    // columns of 384 give 2304.
    const int32_t hw = int32_t(unsigned(TileSize * (GridCols + 2)) / 2u);
    const int32_t hh = int32_t(unsigned(TileSize * (GridRows + 2)) / 2u);
    // The x formula subtracts the second term and the y formula adds it.
    MapOffsetX = (panel.width() + 2 * TileSize) / 2 - hw - (hw - LevelCentreX);
    // Worked out, the y offset reduces to (panel height + 2T)/2 - centreY, while the x offset is
    // (panel width + 2T)/2 - 2hw + centreX.
    MapOffsetY = (panel.height() + 2 * TileSize) / 2 - hh + (hh - LevelCentreY);
}

void MapView::applyLevelSizes(QSize panel)
{
    const MapLevelInfo& info = levelInfo(std::clamp<int>(MapLevel, 2, 4));
    // This takes mapWidth and mapHeight, not the city sizes that BuildTileNames sets, and then
    // resizes the view marker.
    MapWidth = info.mapWidth;
    MapHeight = info.mapHeight;
    updateViewMarker(panel);
}

// The map's size in the pixels of the picture ("x2" doubles them).
static double shownWidth(const MapView& v) { return std::max(1.0, double(v.MapWidth) * v.TileSize / kTilePixels); }
// Both sizes are at least 1, which keeps the divisions that use them finite.
static double shownHeight(const MapView& v) { return std::max(1.0, double(v.MapHeight) * v.TileSize / kTilePixels); }

void MapView::updateViewMarker(QSize panel)
{
    // The marker covers the panel's share of the shown map, scaled to the mini-map: a 1000-pixel
    // panel over a 9216-pixel map on a 400-pixel-wide mini-map gives 43.
    ViewMarkerW = int(roundEven(panel.width() / shownWidth(*this) * kMiniMapSize.width()));
    ViewMarkerH = int(roundEven(panel.height() / shownHeight(*this) * kMiniMapSize.height()));
}

void MapView::RefreshTileWindow()
{
    window.refresh(currentGrid(), MapOffsetX, MapOffsetY, TileSize, WindowCols, WindowRows);
}

QString MapView::tileFile(const QString& name) const
{
    return tileFileLiteral(MapFolder, std::clamp<int>(MapLevel, 2, 4), name);
}

QPoint MapView::alignedPicturePos() const
{
    const int64_t r = std::max<int64_t>(1, roundEven(TileSize * OverlayScale));
    // C++ % keeps the sign, so the result lies between -2r and 0; with r = 384 and an offset of
    // 1000, x is 232 - 384 = -152.
    const int64_t x = roundEven(MapOffsetX * OverlayScale) % r - r;
    const int64_t y = roundEven(MapOffsetY * OverlayScale) % r - r;
    return QPoint(int(x), int(y));
}

QRect MapView::miniMapFrame() const
{
    // The offset is negative when the map is scrolled towards its right, so the frame's corner is
    // the negated offset scaled to the mini-map.
    const int x0 = -int(roundEven(MapOffsetX / shownWidth(*this) * kMiniMapSize.width()));
    const int y0 = -int(roundEven(MapOffsetY / shownHeight(*this) * kMiniMapSize.height()));
    return QRect(x0, y0, ViewMarkerW, ViewMarkerH);
}

void MapView::miniMapClick(QPoint at)
{
    // The world's frame centres on the click; the city's frame takes its whole size off it.
    const int dx = MapKind == kCityMap ? ViewMarkerW : ViewMarkerW / 2;
    const int dy = MapKind == kCityMap ? ViewMarkerH : ViewMarkerH / 2;
    // This inverts miniMapFrame: the offset is chosen so that the frame's corner lands at the
    // click minus (dx, dy).
    MapOffsetX = -int32_t(roundEven(double(at.x() - dx) / kMiniMapSize.width() * shownWidth(*this)));
    MapOffsetY = -int32_t(roundEven(double(at.y() - dy) / kMiniMapSize.height() * shownHeight(*this)));
}

QPointF MapView::boxPoint(double longitudeDeg, double latitudeDeg) const
{
    // Map pixels are those of 384-pixel tiles; "x2" draws them twice as large.
    const MapPixel at = mapPixel(std::clamp<int>(MapLevel, 2, 4), longitudeDeg, latitudeDeg);
    const double k = double(TileSize) / kTilePixels;
    // A point's position in the box is scale × (offset + map pixel × k), where k is 2 under "x2".
    return QPointF(OverlayScale * (MapOffsetX + at.x * k), OverlayScale * (MapOffsetY + at.y * k));
}

void MapView::centreOn(double longitudeDeg, double latitudeDeg, QSize box)
{
    const MapPixel at = mapPixel(std::clamp<int>(MapLevel, 2, 4), longitudeDeg, latitudeDeg);
    const double k = double(TileSize) / kTilePixels;
    // This solves that formula for the offset that puts the point at the box's centre; box.width()
    // / 2 is an integer division.
    MapOffsetX = int32_t(roundEven(box.width() / 2 / OverlayScale - at.x * k));
    MapOffsetY = int32_t(roundEven(box.height() / 2 / OverlayScale - at.y * k));
}

void MapView::wheelNotch(int direction, QPoint pointer)
{
    const double before = ComposeScale > 0 ? ComposeScale : 1.0;
    double m = ComposeScale * (direction > 0 ? 1.1 : 0.9);
    // Past 5, the scale restarts at 1 and WheelStep rises, up to 5; below 0.1, it stays at 0.1 on
    // step 1 and otherwise restarts at 1 one step lower.
    if (m > 5) {
        m = 1.0;
        WheelStep = std::min(5, WheelStep + 1);
    } else if (m < 0.1) {
        if (WheelStep == 1) {
            m = 0.1;
        } else {
            m = 1.0;
            --WheelStep;
        }
    }
    if (m <= 0)
        m = 0.1;
    ComposeScale = m;
    // A map point lies at scale × (offset + its map pixel) in the box: keep the one under the pointer.
    MapOffsetX += int32_t(roundEven(pointer.x() / m - pointer.x() / before));
    MapOffsetY += int32_t(roundEven(pointer.y() / m - pointer.y() / before));
}

// OverlayScale follows ComposeScale only through this call, limited to 0.125..16.
void MapView::applyComposeScale() { OverlayScale = std::clamp(ComposeScale, 0.125, 16.0); }

// A scale of 1.1 shows as "110%".
QString MapView::scaleText() const { return QString::number(roundEven(ComposeScale * 100)) + QLatin1Char('%'); }

QString MapView::wheelFactorText() const
{
    // The shown value starts at 100% and doubles with each step above 1, so step 3 shows "400%".
    return QString::number((1 << (std::clamp(WheelStep, 1, 5) - 1)) * 100) + QLatin1Char('%');
}

}  // namespace views
