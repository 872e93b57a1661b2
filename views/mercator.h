// The ellipsoidal Mercator projection of the town overlay and the scale of each drawing level.
#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>

namespace views {

// WGS 84.
namespace wgs84 {
inline constexpr double a = 6378137.0;
inline constexpr double b = 6356752.3142;
double eccentricity();
}  // namespace wgs84

inline constexpr double kEquatorMetres = 40075016.6855;
inline constexpr double kMeridianMetres = 39940652.7419;

// Rounding as everywhere in this system: to the nearest integer, halves to even.
int64_t roundEven(double v);

// Easting and northing in metres, rounded: Ex = a·λ, Ny = a·ln(tan(π/4 + φ/2))·((1 − e·sin φ)/(1 + e·sin φ))^(e/2).
// Latitudes are held just inside ±90° so that the poles stay finite.
int64_t easting(double longitudeDeg);
int64_t northing(double latitudeDeg);
// The same unrounded, for drawing the map pictures.
double eastingMetres(double longitudeDeg);
double northingMetres(double latitudeDeg);

// The overlay's frame at one drawing level: centre, metres per pixel, population
// thresholds and graticule step.
struct OverlayFrame
{
    int level = 2;
    int64_t cx = 0, cy = 0;
    double mx = 1, my = 1;
    int64_t t1 = 0, t2 = 0, t3 = 0;
    int graticule = 5;
};

// Level 1 takes the map panel's size; levels 2..4 the tile size T and the overlay scale m.
// Levels above 4 draw as level 4.
OverlayFrame overlayFrame(int level, int tileSize, double overlayScale, QSize panel);

// Screen position of a point in the overlay's picture, given the map offsets.
struct OverlayPlacement
{
    OverlayFrame frame;
    int64_t sx = 0, sy = 0;  // the offsets snapped to whole tiles
    bool turned = false;  // "Поворот": the axes turn
};
OverlayPlacement overlayPlacement(const OverlayFrame& frame, int tileSize, double overlayScale, int32_t mapOffsetX,
                                  int32_t mapOffsetY, bool turned);
QPoint overlayPoint(const OverlayPlacement& p, double longitudeDeg, double latitudeDeg);
// The same from easting and northing already computed.
QPoint overlayPoint(const OverlayPlacement& p, int64_t ex, int64_t ny);

// Position of a point on the map of a level, in map pixels from the top left of the level's
// tile grid (offsets 0, scale 1, tile size 384): the coordinates the map pictures are drawn in.
struct MapPixel
{
    double x = 0, y = 0;
};
MapPixel mapPixel(int level, double longitudeDeg, double latitudeDeg);
// The same on the level-1 overview, as fractions of the picture's width and height.
MapPixel overviewFraction(double longitudeDeg, double latitudeDeg);

}  // namespace views
