// Drawing the map picture: tiles composed on raw scan lines, the town overlay with its
// label test, the graticule, the scale bar, city nodes and the mini-map.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <vector>

namespace views {
class MapNodes;
class TileWindow;
class TownLinks;
class WorldTowns;
}  // namespace views

namespace views_map {

class TileStore;

struct ComposeOptions
{
    int tileSize = 384;  // 768 with "x2"
    double scale = 1.0;  // ComposeScale
    bool turned = false;  // "Поворот"
    bool flipped = false;  // "Переворот"
    bool grey = false;  // "Ч/Б"
    bool darker = false;  // "Темнее"
};

// round(0.3 r + 0.59 g + 0.11 b), halves to even.
uint8_t greyOf(uint8_t r, uint8_t g, uint8_t b);

// Clears the picture (Format_RGB32) to black and draws every window cell whose slot is
// ready at (round(c · scale · T), round(r · scale · T)), cells counted from 1.
void composeTiles(QImage& picture, const views::TileWindow& window, const TileStore& store,
                  const ComposeOptions& options);

// No pixel of columns x .. x + 8n, rows y .. y + 8 is pure white (an earlier label).
bool LabelFits(const QImage& picture, int x, int y, int n);

struct OverlayInput
{
    int level = 2;  // the drawing level 1..4
    int tileSize = 384;
    double overlayScale = 1.0;
    QSize panel;  // the map panel
    QSize box;  // the scroll box's visible part
    QPoint picturePos;  // the picture's Left and Top in the box
    int32_t mapOffsetX = 0;
    int32_t mapOffsetY = 0;
    bool turned = false;
    bool degrees = false;  // "Градусы": the graticule
    int target = 1;  // 1 the F3 picture, 2 the chat's
    int markedTown = 0;  // the town finder's town (1..8450), 0 none
};

struct OverlayResult
{
    std::vector<QPoint> positions;  // 1..8450; index 0 unused
    bool ekbFound = false;
    QPoint ekb;  // Yekaterinburg's position, for the status field "x / y"
    int drawn = 0;  // markers drawn
    int labelled = 0;  // labels drawn
    QPoint markedAt;  // where the marked town's ring was drawn; null when none
};

// DrawTowns: the graticule, the town links, then every town's marker and label, and last
// the ring of the town finder's town over them.
OverlayResult drawTowns(QImage& picture, const views::WorldTowns& towns, const views::TownLinks& links,
                        const OverlayInput& in);

// The bar "1 000 м" at the bottom left of the visible part; nothing at level 1.
void drawScaleBar(QImage& picture, int level, double metresPerPixel, QPoint picturePos, QSize box);

// The nodes 1 .. MapNodeCount − 1 of the city map.
void drawCityNodes(QImage& picture, const views::MapNodes& nodes, int level, int32_t mapOffsetX, int32_t mapOffsetY,
                   double metresPerPixel);
// The round marker of a node (and of "Поставить метку").
void drawNodeMarker(QImage& picture, QPoint at);
// The town finder's mark: a red ring with a cross, centred on the town.
void drawTownMark(QImage& picture, QPoint at);
inline constexpr int kTownMarkRadius = 11;
inline constexpr QRgb kTownMarkColour = 0xFFFF2020;
// A circle drawn point by point with the midpoint method.
void midpointCircle(QImage& picture, QPoint centre, int radius, QRgb colour);

// The mini-map: the picture stretched over 400 x 300, the view frame over it.
QImage drawMiniMap(const QImage& source, const QRect& frame, const QColor& pen);

// Fonts as the original sizes mean them on a 96-dpi screen.
int fontPixels(int pointSize);

}  // namespace views_map
