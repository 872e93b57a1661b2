// The overlay's projection.
#include "views/mercator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace views {
namespace {

// The limit is applied before the conversion to radians, so any latitude beyond ±90°, however
// large, projects as a point just inside the pole.
constexpr double kMaxLatitude = 89.999;

double radians(double deg) { return deg * std::numbers::pi / 180.0; }

}  // namespace

double northingMetres(double latitudeDeg)
{
    const double phi = radians(std::clamp(latitudeDeg, -kMaxLatitude, kMaxLatitude));
    const double e = wgs84::eccentricity();
    const double es = e * std::sin(phi);
    // The eccentricity factor multiplies the logarithm; it does not stand inside it.
    return wgs84::a * std::log(std::tan(std::numbers::pi / 4 + phi / 2)) * std::pow((1 - es) / (1 + es), e / 2);
}

double eastingMetres(double longitudeDeg) { return wgs84::a * radians(longitudeDeg); }

namespace {

int64_t clampToInt(int64_t v)
{
    return std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

}  // namespace

double wgs84::eccentricity()
{
    // The static is set on the first call only; f is the flattening and e = √(2f − f²) the first
    // eccentricity, about 0.0818 for these axes.
    static const double e = [] {
        const double f = (a - b) / a;
        return std::sqrt(2 * f - f * f);
    }();
    return e;
}

int64_t roundEven(double v)
{
    // NaN and infinities give 0; the clamp keeps the value inside int64_t (about ±9.22e18), so
    // llrint always has a representable result. Examples: 2.5 → 2, 3.5 → 4, −0.5 → 0.
    if (!std::isfinite(v))
        return 0;
    v = std::clamp(v, -9.0e18, 9.0e18);
    return std::llrint(v);  // the default rounding mode: to nearest, halves to even
}

int64_t easting(double longitudeDeg) { return roundEven(eastingMetres(longitudeDeg)); }
int64_t northing(double latitudeDeg) { return roundEven(northingMetres(latitudeDeg)); }

OverlayFrame overlayFrame(int level, int tileSize, double overlayScale, QSize panel)
{
    OverlayFrame f;
    // Levels below 1 draw as level 1; levels above 4 reach the default branch.
    f.level = std::clamp(level, 1, 4);
    const double T = tileSize;
    const double m = overlayScale;
    // The constants in pixels belong to tiles of 384; "x2" (768) draws them twice as large.
    const double px = T / 384.0;
    switch (f.level) {
    case 1:
        // Level 1 ignores tile size and scale: the equator spans the panel's width and the
        // meridian 1.6 panel heights. The max(1, …) guards keep an empty panel from dividing by
        // zero.
        f.cx = panel.width() / 2;
        f.cy = panel.height() / 2;
        f.mx = kEquatorMetres / std::max(1, panel.width());
        f.my = kMeridianMetres / std::max<int64_t>(1, roundEven(1.6 * panel.height()));
        f.t1 = 500000, f.t2 = 1000000, f.t3 = 2000000;
        f.graticule = 10;
        break;
    case 2:
        // With T = 384 and m = 1: cx = 1920 + 384 = 2304, cy = 1536 + 384 − 80 = 1840, and mx =
        // 40075016.6855 / 3840 ≈ 10436.2 metres per pixel. The added T · m is one tile, which
        // mapPixel subtracts again.
        f.cx = roundEven(10 * T * m / 2 + T * m);
        f.cy = roundEven(8 * T * m / 2 + T * m - 80 * px * m);
        f.mx = kEquatorMetres / (10 * T * m);
        f.my = kMeridianMetres / (8 * T * m + 2 * T * m);
        f.t1 = 250000, f.t2 = 500000, f.t3 = 1000000;
        f.graticule = 5;
        break;
    case 3:
        // Levels 3 and 4 take the overlay scale as level 2 does, so that towns stay on
        // the tiles when the wheel has scaled them.
        f.cx = roundEven(20 * T * m / 2 + T * m);
        f.cy = roundEven(16 * T * m / 2 + T * m - 162 * px * m);
        f.mx = kEquatorMetres / (20 * T * m);
        f.my = kMeridianMetres / ((16 * T + 2 * T + 2 * T) * m);
        f.t1 = 125000, f.t2 = 250000, f.t3 = 500000;
        f.graticule = 2;
        break;
    default:
        f.cx = roundEven(42 * T * m / 2 + T * m);
        f.cy = roundEven(36 * T * m / 2 + T * m - 340 * px * m);
        f.mx = kEquatorMetres / (42 * T * m);
        f.my = kMeridianMetres / ((36 * T + 4 * T + 1332 * px) * m);
        f.t1 = 100, f.t2 = 125000, f.t3 = 250000;
        f.graticule = 1;
        break;
    }
    return f;
}

OverlayPlacement overlayPlacement(const OverlayFrame& frame, int tileSize, double overlayScale, int32_t mapOffsetX,
                                  int32_t mapOffsetY, bool turned)
{
    OverlayPlacement p;
    p.frame = frame;
    p.turned = turned;
    if (frame.level > 1) {
        // The step is the scaled tile width, at least 1 so that % never divides by zero. Example
        // with T = 384, m = 1 and offset −1000: −1000 % 384 = −232, so sx = −768.
        const int64_t step = std::max<int64_t>(1, roundEven(tileSize * overlayScale));
        const int64_t ox = roundEven(mapOffsetX * overlayScale);
        const int64_t oy = roundEven(mapOffsetY * overlayScale);
        p.sx = ox - ox % step;  // % truncates towards zero, as the offsets' tiles are counted
        p.sy = oy - oy % step;
    }
    return p;
}

QPoint overlayPoint(const OverlayPlacement& p, int64_t ex, int64_t ny)
{
    const OverlayFrame& f = p.frame;
    const int64_t dx = roundEven(double(ex) / f.mx);
    const int64_t dy = roundEven(double(ny) / f.my);
    // When turned, the screen x comes from the northing and the screen y from the easting mirrored
    // about cx.
    if (p.turned)
        return QPoint(int(clampToInt(f.cy - dy + p.sy)), int(clampToInt(f.cx - dx + p.sx)));
    return QPoint(int(clampToInt(f.cx + dx + p.sx)), int(clampToInt(f.cy - dy + p.sy)));
}

QPoint overlayPoint(const OverlayPlacement& p, double longitudeDeg, double latitudeDeg)
{
    return overlayPoint(p, easting(longitudeDeg), northing(latitudeDeg));
}

// Scale 1 and tile 384 with an empty panel; subtracting T puts the origin at the grid's top left.
// For example, longitude 0 and latitude 0 on level 2 give (1920, 1456).
MapPixel mapPixel(int level, double longitudeDeg, double latitudeDeg)
{
    constexpr int T = 384;
    const OverlayFrame f = overlayFrame(level, T, 1.0, QSize());
    return MapPixel{double(f.cx - T) + eastingMetres(longitudeDeg) / f.mx,
                    double(f.cy - T) - northingMetres(latitudeDeg) / f.my};
}

MapPixel overviewFraction(double longitudeDeg, double latitudeDeg)
{
    // Longitude 0 gives 0.5 and longitude 180 gives 0.5 + a·π / kEquatorMetres ≈ 1.0. The factor
    // 1.6 matches level 1, where my = meridian / (1.6 · height).
    return MapPixel{0.5 + eastingMetres(longitudeDeg) / kEquatorMetres,
                    0.5 - 1.6 * northingMetres(latitudeDeg) / kMeridianMetres};
}

}  // namespace views
