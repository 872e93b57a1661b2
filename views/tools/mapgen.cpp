// Renders the map pictures of the shipped working folder: the world's tiles of levels 2..4,
// its overview and mini-map from Natural Earth's countries (TopoJSON) with the regions'
// borders at the deepest level, and the schematic city map of Yekaterinburg, all in the
// projection of the town overlay.
//
//   norvane-mapgen COUNTRIES.json REGION-BORDERS.txt TOWNS.csv SKELETON-DIR
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "common/paths.h"
#include "common/textfile.h"
#include "common/texts.h"
#include "views/mapview.h"
#include "views/mercator.h"
#include "views/tiles.h"
#include "views/towns.h"

namespace {

// The tile edge in pixels. Strips, level frames and the city's zero points are all measured in it.
constexpr int T = views::kTilePixels;

// No colour is pure white: the overlay's label test takes pure white for a label.
const QColor kOcean(36, 74, 112);
const QColor kCoast(128, 170, 204);
const QColor kBorder(226, 210, 150);
const QColor kIce(172, 182, 192);
const QColor kRegion(186, 182, 150);
// Six land colours; colourCountries stores an index into this table for each country.
const QColor kLand[] = {{96, 120, 72}, {128, 108, 70}, {84, 112, 96}, {124, 92, 82}, {104, 104, 74}, {96, 92, 120}};
constexpr int kLandColours = int(std::size(kLand));

// Ends the whole process with status 1, including when it is called from a tile-writing thread.
[[noreturn]] void fail(const QString& text)
{
    std::fprintf(stderr, "norvane-mapgen: %s\n", qPrintable(text));
    std::exit(1);
}

// A point in metres of the overlay's projection (unrounded), so that any level is a scale and a shift.
struct Metres
{
    double ex;
    double ny;
};

// Converts degrees to the overlay's metres, with x to the east and y to the north.
Metres project(double lon, double lat) { return Metres{views::eastingMetres(lon), views::northingMetres(lat)}; }

// How one picture lies over the projection: pixel = origin + metres / scale (y downwards).
struct Frame
{
    double ox, oy;  // pixel of easting 0, northing 0
    double mx, my;  // metres per pixel
    double worldWidth;  // pixels of 360 degrees
    // Pixel y grows downward while northing grows north, hence the minus. With origin (100, 200)
    // and 10 metres a pixel, (1000 E, 500 N) lands at (200, 150).
    QPointF at(const Metres& m) const { return QPointF(ox + m.ex / mx, oy - m.ny / my); }
};

Frame levelFrame(int level)
{
    const views::OverlayFrame f = views::overlayFrame(level, T, 1.0, {});
    // The origin is the overlay's centre pixel for the level, less one tile in each direction.
    // worldWidth is the equator's metres expressed in pixels at the level's easting scale.
    return Frame{double(f.cx - T), double(f.cy - T), f.mx, f.my, views::kEquatorMetres / f.mx};
}

// ---- Natural Earth countries from TopoJSON ----

struct Country
{
    QString name;
    // An arc index a ≥ 0 means arc a as stored. A negative index means arc ~a run backwards, so −3
    // is arc 2 reversed.
    std::vector<std::vector<std::vector<int>>> polygons;  // polygon → rings → arc indices
    int colour = 0;
};

struct World
{
    std::vector<std::vector<QPointF>> arcs;  // degrees
    std::vector<std::vector<Metres>> arcMetres;  // the same projected
    std::vector<int> arcUse;  // how many countries run along each arc
    std::vector<Country> countries;
};

World readWorld(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read ") + path);
    // A file that is not JSON gives an empty object, which then fails the transform check below.
    const QJsonObject topo = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject transform = topo.value(QLatin1String("transform")).toObject();
    const QJsonArray scale = transform.value(QLatin1String("scale")).toArray();
    const QJsonArray translate = transform.value(QLatin1String("translate")).toArray();
    if (scale.size() != 2 || translate.size() != 2)
        fail(QStringLiteral("no quantized TopoJSON in ") + path);
    World w;
    for (const QJsonValue& arc : topo.value(QLatin1String("arcs")).toArray()) {
        std::vector<QPointF> pts;
        double x = 0, y = 0;
        // Quantized TopoJSON stores each point as a delta from the previous one, and the running
        // sums are scaled and translated into degrees. Deltas (10, 20), (2, −1) with scale 0.01
        // and translate (−180, −90) give (−179.9, −89.8) and (−179.88, −89.81).
        for (const QJsonValue& d : arc.toArray()) {
            const QJsonArray p = d.toArray();
            x += p[0].toDouble();
            y += p[1].toDouble();
            pts.emplace_back(x * scale[0].toDouble() + translate[0].toDouble(),
                             y * scale[1].toDouble() + translate[1].toDouble());
        }
        w.arcs.push_back(std::move(pts));
    }
    w.arcUse.assign(w.arcs.size(), 0);
    // Each arc is projected once here, so ringMetres and layers reuse it for every picture.
    for (const auto& arc : w.arcs) {
        std::vector<Metres> m;
        m.reserve(arc.size());
        for (const QPointF& p : arc)
            m.push_back(project(p.x(), p.y()));
        w.arcMetres.push_back(std::move(m));
    }
    const QJsonArray geometries = topo.value(QLatin1String("objects"))
                                      .toObject()
                                      .value(QLatin1String("countries"))
                                      .toObject()
                                      .value(QLatin1String("geometries"))
                                      .toArray();
    for (const QJsonValue& gv : geometries) {
        const QJsonObject g = gv.toObject();
        Country c;
        c.name = g.value(QLatin1String("properties")).toObject().value(QLatin1String("name")).toString();
        const QString type = g.value(QLatin1String("type")).toString();
        QJsonArray polys = g.value(QLatin1String("arcs")).toArray();
        // A Polygon's rings are wrapped in a one-element array so both geometry types go through
        // the same loop. Any other type is skipped and adds no country.
        if (type == QLatin1String("Polygon"))
            polys = QJsonArray{polys};
        else if (type != QLatin1String("MultiPolygon"))
            continue;
        // Collects the arcs one country touches, decoded from ~a and deduplicated, so arcUse
        // counts countries rather than crossings. An arc a country runs along twice still adds
        // one.
        std::vector<int> used;
        for (const QJsonValue& pv : polys) {
            std::vector<std::vector<int>> rings;
            for (const QJsonValue& rv : pv.toArray()) {
                std::vector<int> ring;
                for (const QJsonValue& a : rv.toArray()) {
                    ring.push_back(a.toInt());
                    used.push_back(a.toInt() < 0 ? ~a.toInt() : a.toInt());
                }
                rings.push_back(std::move(ring));
            }
            c.polygons.push_back(std::move(rings));
        }
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (int a : used)
            if (a >= 0 && a < int(w.arcUse.size()))
                ++w.arcUse[a];
        w.countries.push_back(std::move(c));
    }
    return w;
}

// Neighbours (countries sharing an arc) get different colours; the largest first.
void colourCountries(World& w)
{
    const int n = int(w.countries.size());
    // byArc lists the countries along each arc; any two countries on one arc are neighbours.
    std::vector<std::vector<int>> byArc(w.arcs.size());
    for (int i = 0; i < n; ++i)
        for (const auto& poly : w.countries[i].polygons)
            for (const auto& ring : poly)
                for (int a : ring)
                    byArc[a < 0 ? ~a : a].push_back(i);
    std::vector<std::vector<int>> next(n);
    for (auto& users : byArc) {
        std::sort(users.begin(), users.end());
        users.erase(std::unique(users.begin(), users.end()), users.end());
        // A pair is added once for each arc it shares, so the sizes in `next` count shared arcs.
        // The order below therefore starts with the country that shares the most arcs.
        for (int a : users)
            for (int b : users)
                if (a != b)
                    next[a].push_back(b);
    }
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // stable_sort keeps countries with equal counts in file order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return next[a].size() > next[b].size(); });
    std::vector<int> colour(n, -1);
    for (int i : order) {
        bool taken[kLandColours] = {};
        for (int b : next[i])
            if (colour[b] >= 0)
                taken[colour[b]] = true;
        // Colouring starts from (i × 7) mod 6 and moves to the next colour that no coloured
        // neighbour uses. Country 4 starts at 28 mod 6 = 4 and moves on to 5, then 0, while those
        // are taken. When all six are taken, the loop comes back round to its start colour.
        int c = (i * 7) % kLandColours;  // spread the colours of countries without neighbours
        for (int k = 0; k < kLandColours && taken[c]; ++k)
            c = (c + 1) % kLandColours;
        colour[i] = c;
        w.countries[i].colour = c;
    }
}

// A ring in metres, its longitudes made continuous across ±180°. A ring that goes once
// around a pole (Antarctica) is closed along the pole's edge of the map.
std::vector<Metres> ringMetres(const World& w, const std::vector<int>& arcs)
{
    std::vector<QPointF> deg;
    std::vector<Metres> metres;
    for (int a : arcs) {
        const int i = a < 0 ? ~a : a;
        const auto& src = w.arcs[i];
        const auto& srcM = w.arcMetres[i];
        const int n = int(src.size());
        // Each arc after the first starts where the previous one ended, so its first point is
        // skipped. A reversed arc is read from its last point back to its first.
        for (int k = deg.empty() ? 0 : 1; k < n; ++k) {  // each arc starts where the last ended
            const int j = a < 0 ? n - 1 - k : k;
            deg.push_back(src[j]);
            metres.push_back(srcM[j]);
        }
    }
    const double turn = views::eastingMetres(360);
    double shift = 0;
    // Longitudes are unwrapped: a jump of more than 180° between neighbouring points is a crossing
    // of ±180°, and every later point is moved a full turn. From 179.5 to −179.8 the step is
    // −359.3, so shift becomes 1 and the point is placed a full turn further east.
    for (size_t i = 1; i < deg.size(); ++i) {
        const double d = deg[i].x() - deg[i - 1].x();
        if (d > 180)
            shift -= 1;
        else if (d < -180)
            shift += 1;
        metres[i].ex += shift * turn;
    }
    // A ring that ends with a nonzero shift went right around the world. It is closed along a line
    // near the pole on the side of its first point's latitude.
    if (!deg.empty() && shift != 0) {
        const double pole = views::northingMetres(deg.front().y() < 0 ? -89.9 : 89.9);
        metres.push_back(Metres{metres.back().ex, pole});
        metres.push_back(Metres{metres.front().ex, pole});
    }
    return metres;
}

struct Shape
{
    QPainterPath path;
    QRectF box;
    QColor colour;
};

struct Line
{
    QPolygonF points;
    QRectF box;
    // True for an arc shared by more than one country, drawn dashed as a border; false means the
    // arc is drawn as coast.
    bool border;
};

struct Layers
{
    std::vector<Shape> shapes;
    std::vector<Line> lines;
    std::vector<Line> regions;  // borders between the regions of a country (deepest level only)
    // The width of 360° in the picture, used to repeat shapes one world to the left and right.
    double worldWidth = 0;
};

// The regions' borders: a line of "lon,lat" pairs a border.
std::vector<std::vector<QPointF>> readRegionBorders(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read ") + path);
    std::vector<std::vector<QPointF>> out;
    while (!f.atEnd()) {
        // Pairs are separated by single blanks. A pair with no comma after its first character is
        // skipped, and a line left with fewer than two points is dropped.
        const QList<QByteArray> pairs = f.readLine().trimmed().split(' ');
        std::vector<QPointF> line;
        for (const QByteArray& pair : pairs) {
            const int comma = pair.indexOf(',');
            if (comma > 0)
                line.emplace_back(pair.left(comma).toDouble(), pair.mid(comma + 1).toDouble());
        }
        if (line.size() >= 2)
            out.push_back(std::move(line));
    }
    return out;
}

// Short pieces of a line, so that a strip of the picture draws only what crosses it.
void addPieces(std::vector<Line>& to, const QPolygonF& run, bool border)
{
    // Cuts the line into pieces of up to 32 points, each starting at the previous piece's last
    // point so the line stays joined. A 70-point run gives points 0–31, 31–62 and 62–69, and a run
    // of fewer than two points adds nothing.
    for (qsizetype i = 0; i + 1 < run.size(); i += 31) {
        const QPolygonF piece = run.mid(i, 32);
        to.push_back(Line{piece, piece.boundingRect(), border});
    }
}

// The countries and their outlines in a picture's pixels.
Layers layers(const World& w, const std::vector<std::vector<std::vector<std::vector<Metres>>>>& rings,
              const std::function<QPointF(const Metres&)>& at, double worldWidth)
{
    Layers L;
    L.worldWidth = worldWidth;
    for (size_t i = 0; i < w.countries.size(); ++i) {
        const Country& c = w.countries[i];
        // Antarctica, matched by name, is drawn in ice instead of its assigned land colour.
        const QColor colour = c.name == QLatin1String("Antarctica") ? kIce : kLand[c.colour];
        for (const auto& poly : rings[i]) {
            Shape s;
            // All rings of a polygon go into one path with the odd-even rule, so inner rings cut
            // holes that stay ocean.
            s.path.setFillRule(Qt::OddEvenFill);
            for (const auto& ring : poly) {
                QPolygonF p;
                p.reserve(int(ring.size()));
                for (const Metres& m : ring)
                    p << at(m);
                s.path.addPolygon(p);
                s.path.closeSubpath();
            }
            // The bounding box lets paintLayers skip shapes that lie outside the strip it is
            // painting.
            s.box = s.path.boundingRect();
            s.colour = colour;
            L.shapes.push_back(std::move(s));
        }
    }
    for (size_t a = 0; a < w.arcs.size(); ++a) {
        // Arcs that no country uses are not drawn.
        if (w.arcUse[a] == 0)
            continue;
        const auto& src = w.arcs[a];
        QPolygonF run;
        auto flush = [&] {
            // Arcs used by two or more countries become borders; the others become coast.
            addPieces(L.lines, run, w.arcUse[a] > 1);
            run.clear();
        };
        for (size_t k = 0; k < src.size(); ++k) {
            if (k > 0) {
                const QPointF& p = src[k - 1];
                const QPointF& q = src[k];
                // The cut along ±180° and Antarctica's edge are no coasts.
                const bool cut = (std::abs(p.x()) > 179.99 && std::abs(q.x()) > 179.99) || std::abs(q.x() - p.x()) > 180
                    || (p.y() < -84.9 && q.y() < -84.9);
                // A step is a cut when both ends lie on ±180°, when it jumps more than 180° of
                // longitude, or when both ends are south of −84.9°. The run so far is then
                // flushed, and a new run starts at the far point of the cut.
                if (cut) {
                    flush();
                    run << at(w.arcMetres[a][k]);
                    continue;
                }
            }
            run << at(w.arcMetres[a][k]);
        }
        // Flushes the last run of the arc.
        flush();
    }
    return L;
}

// Paints the layers into the part of the picture that `image` holds (its top left at `origin`).
void paintLayers(const Layers& L, QImage& image, QPointF origin, double lineWidth)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), kOcean);
    const QRectF view(origin, QSizeF(image.size()));
    // Each item is drawn where it is and one world width to either side, so shapes carried past
    // ±180° by ringMetres also appear on the opposite edge.
    const double shifts[] = {0, -L.worldWidth, L.worldWidth};
    p.setPen(Qt::NoPen);
    for (const Shape& s : L.shapes)
        for (double dx : shifts) {
            // Each shape is tested by its box against the strip's view rectangle, in whole-picture
            // coordinates.
            if (!s.box.translated(dx, 0).intersects(view))
                continue;
            p.setBrush(s.colour);
            // The translation turns whole-picture coordinates into the image's own, shifted by the
            // copy's dx.
            p.setTransform(QTransform::fromTranslate(dx - origin.x(), -origin.y()));
            p.drawPath(s.path);
        }
    // Land is drawn first, then dotted region borders, then coasts and country borders on top.
    // Cosmetic pens keep their width in device pixels whatever the transform.
    QPen region(kRegion, lineWidth, Qt::DotLine);
    region.setCosmetic(true);
    p.setBrush(Qt::NoBrush);
    p.setPen(region);
    for (const Line& l : L.regions)
        for (double dx : shifts) {
            // Boxes are widened by 2 pixels, so a line lying just outside the strip still draws
            // the part of its width that falls inside.
            if (!l.box.adjusted(-2, -2, 2, 2).translated(dx, 0).intersects(view))
                continue;
            p.setTransform(QTransform::fromTranslate(dx - origin.x(), -origin.y()));
            p.drawPolyline(l.points);
        }
    QPen coast(kCoast, lineWidth);
    coast.setCosmetic(true);
    QPen border(kBorder, lineWidth, Qt::CustomDashLine);
    border.setCosmetic(true);
    border.setDashPattern({4, 3});
    p.setBrush(Qt::NoBrush);
    for (const Line& l : L.lines)
        for (double dx : shifts) {
            if (!l.box.adjusted(-2, -2, 2, 2).translated(dx, 0).intersects(view))
                continue;
            p.setPen(l.border ? border : coast);
            p.setTransform(QTransform::fromTranslate(dx - origin.x(), -origin.y()));
            p.drawPolyline(l.points);
        }
}

// ---- writing ----

std::atomic<int> g_written{0};

// Encodes into memory, so bytes can be reused for several tiles before any file is written. An
// encoder failure ends the program.
QByteArray jpeg(const QImage& image, int quality = 88)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(quality);
    if (!writer.write(image))
        fail(QStringLiteral("JPEG: ") + writer.errorString());
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write never leaves a half-written picture.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        fail(QStringLiteral("cannot write ") + path);
    // The counter is atomic because the tile threads call this function concurrently.
    ++g_written;
}

// Compares only the RGB bits of each pixel and reads rows as 32-bit values, which matches the
// Format_RGB32 images passed here.
bool uniform(const QImage& img, QRgb colour)
{
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) != (colour & 0xFFFFFF))
                return false;
    }
    return true;
}

// Renders a level strip by strip (one row of tiles at a time, rows shared out between
// threads) and writes its tiles; tiles of plain sea share one encoding.
void writeLevelTiles(const QString& folder, int level, const std::function<void(QImage&, QPointF)>& paint, QRgb plain)
{
    // Tiles go to the level folder, then to a folder named by the first three characters of the
    // tile name, for example r03/r03c17.jpg.
    const views::MapLevelInfo& info = views::levelInfo(level);
    const QString levelDir = folder + QLatin1Char('/') + QLatin1String(info.folder);
    // A tile that is entirely the plain colour is written with these bytes instead of being
    // encoded again.
    QImage sea(T, T, QImage::Format_RGB32);
    sea.fill(plain);
    const QByteArray seaBytes = jpeg(sea);
    // All row folders are created before any thread starts, so the threads only write files.
    for (int r = 1; r <= info.gridRows; ++r)
        QDir().mkpath(levelDir + QLatin1Char('/') + views::TileName(r, 1).left(3));
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    // One task per tile row paints a strip gridCols tiles wide, whose top lies at (r − 1) × T in
    // the level's picture, then cuts it into tiles. `paint` and `seaBytes` are captured by
    // reference, which stays valid because waitForDone returns only after every task has ended.
    for (int r = 1; r <= info.gridRows; ++r)
        pool.start([=, &paint, &seaBytes] {
            QImage strip(info.gridCols * T, T, QImage::Format_RGB32);
            paint(strip, QPointF(0, (r - 1) * T));
            for (int c = 1; c <= info.gridCols; ++c) {
                const QImage tile = strip.copy((c - 1) * T, 0, T, T);
                const QString name = views::TileName(r, c);
                writeFile(levelDir + QLatin1Char('/') + name.left(3) + QLatin1Char('/') + name + QStringLiteral(".jpg"),
                          uniform(tile, plain) ? seaBytes : jpeg(tile));
            }
        });
    pool.waitForDone();
}

// Arial, sized in pixels rather than points.
QFont labelFont(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void caption(QPainter& p, const QRect& box, const QString& text, int pixels)
{
    p.save();
    p.setFont(labelFont(pixels, true));
    // The dark panel is the wrapped text's bounding box widened by 8 and 6 pixels. Panel and text
    // are both moved by (8, 6) inside `box`.
    const QRect r = p.fontMetrics().boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, text).adjusted(-8, -6, 8, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 24, 28, 200));
    p.drawRect(r.translated(8, 6));
    p.setPen(QColor(236, 236, 220));
    p.drawText(box.translated(8, 6), Qt::AlignLeft | Qt::TextWordWrap, text);
    p.restore();
}

// ---- the world ----

void writeWorld(const World& world, const std::vector<std::vector<QPointF>>& regionBorders, const QString& out)
{
    // Every ring is unwrapped and projected once, then reused for all three levels and both small
    // pictures.
    std::vector<std::vector<std::vector<std::vector<Metres>>>> rings;
    for (const Country& c : world.countries) {
        std::vector<std::vector<std::vector<Metres>>> polys;
        for (const auto& poly : c.polygons) {
            std::vector<std::vector<Metres>> rs;
            for (const auto& ring : poly)
                rs.push_back(ringMetres(world, ring));
            polys.push_back(std::move(rs));
        }
        rings.push_back(std::move(polys));
    }
    const QString folder = out + QStringLiteral("/maps/worldmap");
    QDir().mkpath(folder);
    for (int level = 2; level <= 4; ++level) {
        const Frame f = levelFrame(level);
        // Each level's layers are rebuilt in that level's pixels.
        Layers L = layers(
            world, rings, [&](const Metres& m) { return f.at(m); }, f.worldWidth);
        // Region borders are added at level 4 only.
        if (level == 4)
            for (const auto& border : regionBorders) {
                QPolygonF run;
                for (const QPointF& d : border)
                    run << f.at(project(d.x(), d.y()));
                addPieces(L.regions, run, false);
            }
        // The ocean colour is the plain colour, so all-sea tiles share one encoding.
        writeLevelTiles(
            folder, level, [&](QImage& img, QPointF o) { paintLayers(L, img, o, 1.0); }, kOcean.rgb());
    }
    // The overview: the whole width, ±74.5° of latitude as the overlay draws level 1.
    {
        const QSize size(2048, 1280);
        // The origin is the picture's centre. 360° of easting fills the width, so mx is
        // kEquatorMetres / 2048, and the meridian's metres are spread over 1.6 heights.
        const Frame f{size.width() / 2.0, size.height() / 2.0, views::kEquatorMetres / size.width(),
                      views::kMeridianMetres / (1.6 * size.height()), double(size.width())};
        const Layers L = layers(
            world, rings, [&](const Metres& m) { return f.at(m); }, f.worldWidth);
        QImage img(size, QImage::Format_RGB32);
        paintLayers(L, img, {}, 0.8);
        writeFile(folder + QStringLiteral("/world_small.jpg"), jpeg(img));
    }
    // The mini-map: level 2's grid, drawn twice as large as it is shown.
    {
        const QSize size(800, 600);
        const Frame l2 = levelFrame(2);
        // Level 2's pixels are scaled by 800 / 3840 and 600 / 3072, so a 3840 × 3072 grid maps
        // onto 800 × 600. worldWidth is scaled the same way, so the copies one world to either
        // side line up.
        const double sx = size.width() / 3840.0, sy = size.height() / 3072.0;
        const Layers L = layers(
            world, rings,
            [&](const Metres& m) {
                QPointF p = l2.at(m);
                return QPointF(p.x() * sx, p.y() * sy);
            },
            l2.worldWidth * sx);
        QImage img(size, QImage::Format_RGB32);
        paintLayers(L, img, {}, 0.8);
        writeFile(folder + QStringLiteral("/miniworld.jpg"), jpeg(img));
    }
}

// ---- the city: a metric grid from the zero point, no streets ----

struct Place
{
    QString name;
    double east;  // metres from the zero point
    double south;
    uint32_t population;
};

// Light, so that the city nodes' black names read on it.
const QColor kCityGround(232, 228, 214);
const QColor kCityMinor(216, 210, 194);
const QColor kCityMajor(168, 160, 140);
const QColor kCityAxis(196, 84, 56);
const QColor kCityRing(190, 150, 90);
const QColor kCityText(72, 70, 62);

// zeroLat and zeroLon return the zero point: the coordinates of the town named kEkaterinburg, or
// the fixed values when no town matches.
std::vector<Place> cityPlaces(const QString& townsPath, double& zeroLat, double& zeroLon)
{
    views::WorldTowns towns;
    towns.LoadTowns(townsPath);
    zeroLat = 56.8519;
    zeroLon = 60.6122;
    for (int k = 1; k <= views::kTownCount; ++k)
        if (towns.town(k).Name == views::kEkaterinburg) {
            zeroLat = towns.town(k).Latitude;
            zeroLon = towns.town(k).Longitude;
            break;
        }
    std::vector<Place> places;
    // A flat approximation around the zero point: a degree of longitude is 111320 × cos(latitude)
    // metres and a degree of latitude is 110574 metres. At 60° latitude, a degree east is 55660 m.
    const double perLon = 111320.0 * std::cos(zeroLat * std::numbers::pi / 180);
    for (int k = 1; k <= views::kTownCount; ++k) {
        const views::TownRecord& t = towns.town(k);
        const double east = (t.Longitude - zeroLon) * perLon;
        const double south = (zeroLat - t.Latitude) * 110574.0;
        // Only named towns within 40 km of the zero point, east-west and north-south, are kept.
        if (!t.Name.isEmpty() && std::abs(east) < 40000 && std::abs(south) < 40000)
            places.push_back(Place{t.Name, east, south, t.Population});
    }
    return places;
}

// The city in a picture whose pixel (zx, zy) is the zero point, `mpp` metres a pixel.
void paintCity(QImage& img, QPointF origin, double zx, double zy, double mpp, const std::vector<Place>& places,
               int labelPixels)
{
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing uses whole-picture coordinates; translating by −origin puts this image's part at its
    // top left.
    p.translate(-origin);
    const QRectF view(origin, QSizeF(img.size()));
    p.fillRect(view, kCityGround);
    auto px = [&](double metresEast) { return zx + metresEast / mpp; };
    auto py = [&](double metresSouth) { return zy + metresSouth / mpp; };
    // Minor lines fall every 100 m when a pixel covers less than 1.5 m, otherwise every 250 m.
    const double minorStep = mpp < 1.5 ? 100 : 250;
    // firstE is the grid multiple at or west of the view's left edge. With left 1000, zx 400 and 2
    // m a pixel, that edge is 1200 m east, rounded down to 1000 m at pixel 900.
    const double firstE = std::floor((view.left() - zx) * mpp / minorStep) * minorStep;
    const double firstS = std::floor((view.top() - zy) * mpp / minorStep) * minorStep;
    p.setFont(labelFont(labelPixels));
    // Two passes draw the minor lines first and the kilometre lines over them. The line through
    // the zero point (e == 0) is drawn as the thicker axis.
    for (int pass = 0; pass < 2; ++pass)
        for (double e = firstE; px(e) <= view.right() + 1; e += minorStep) {
            // A line counts as a whole kilometre when its distance is within 1 m of a multiple of
            // 1000.
            const bool km = std::fmod(std::abs(e), 1000) < 1;
            if ((pass == 1) != km)
                continue;
            p.setPen(QPen(e == 0 ? kCityAxis : km ? kCityMajor : kCityMinor, e == 0 ? 2.5 : km ? 1.4 : 0.8));
            p.drawLine(QPointF(px(e), view.top()), QPointF(px(e), view.bottom()));
        }
    for (int pass = 0; pass < 2; ++pass)
        for (double s = firstS; py(s) <= view.bottom() + 1; s += minorStep) {
            const bool km = std::fmod(std::abs(s), 1000) < 1;
            if ((pass == 1) != km)
                continue;
            p.setPen(QPen(s == 0 ? kCityAxis : km ? kCityMajor : kCityMinor, s == 0 ? 2.5 : km ? 1.4 : 0.8));
            p.drawLine(QPointF(view.left(), py(s)), QPointF(view.right(), py(s)));
        }
    // Distance rings around the zero point, every 2 km.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kCityRing, 1.2, Qt::DashLine));
    // Each ring's radius in pixels is km × 1000 / mpp.
    for (int km = 2; km <= 20; km += 2)
        p.drawEllipse(QPointF(zx, zy), km * 1000 / mpp, km * 1000 / mpp);
    // Kilometre labels at every crossing of whole kilometres.
    p.setPen(kCityText);
    const double kmFirstE = std::floor((view.left() - zx) * mpp / 1000) * 1000;
    const double kmFirstS = std::floor((view.top() - zy) * mpp / 1000) * 1000;
    // The label loops run up to 200 pixels past the right and bottom edges.
    for (double e = kmFirstE; px(e) <= view.right() + 200; e += 1000)
        for (double s = kmFirstS; py(s) <= view.bottom() + 200; s += 1000) {
            const int ke = int(std::lround(e / 1000)), ks = int(std::lround(s / 1000));
            // Each label gives east or west (В/З) and south or north (Ю/С) in whole kilometres, so
            // e −3000 with s 2000 gives "З3 Ю2".
            const QString text = (ke == 0 && ks == 0) ? QStringLiteral("0 км")
                                                      : QStringLiteral("%1%2 %3%4")
                                                            .arg(ke >= 0 ? QStringLiteral("В") : QStringLiteral("З"))
                                                            .arg(std::abs(ke))
                                                            .arg(ks >= 0 ? QStringLiteral("Ю") : QStringLiteral("С"))
                                                            .arg(std::abs(ks));
            p.drawText(QPointF(px(e) + 4, py(s) - 4), text);
        }
    // The places of the gazetteer.
    p.setFont(labelFont(labelPixels + 4, true));
    for (const Place& pl : places) {
        const QPointF at(px(pl.east), py(pl.south));
        // The margin is wider on the left, 300 pixels, because names are written to the right of
        // their dot.
        if (!view.adjusted(-300, -60, 60, 60).contains(at))
            continue;
        p.setPen(QPen(QColor(20, 20, 20), 1.5));
        p.setBrush(QColor(224, 186, 60));
        p.drawEllipse(at, 7, 7);
        p.setPen(kCityText);
        p.drawText(at + QPointF(11, -9), pl.name);
    }
    p.setPen(kCityAxis);
    p.setFont(labelFont(labelPixels + 2, true));
    p.drawText(QPointF(zx + 6, zy + labelPixels + 10), QStringLiteral("нулевой километр"));
}

void writeCity(const QString& townsPath, const QString& out)
{
    double zeroLat = 0, zeroLon = 0;
    const std::vector<Place> places = cityPlaces(townsPath, zeroLat, zeroLon);
    const QString folder = out + QStringLiteral("/maps/townmap/ekbcity");
    QDir().mkpath(folder);
    // The zero point in each level's map pixels: where the city nodes are drawn from.
    static constexpr double zero[3][2] = {{2128 - T, 1614 - T}, {4080 - T, 2811 - T}, {7775 - T, 5243 - T}};
    for (int level = 2; level <= 4; ++level) {
        const double mpp = views::levelInfo(level).cityMetresPerPixel;
        const double zx = zero[level - 2][0], zy = zero[level - 2][1];
        // Plain colour 0 never matches the light ground, so every city tile is encoded on its own.
        writeLevelTiles(
            folder, level, [&](QImage& img, QPointF o) { paintCity(img, o, zx, zy, mpp, places, 13); }, 0);
    }
    const QString note = QStringLiteral("Екатеринбург — схема без улиц: сетка от нулевого километра, линии через 1 км");
    // The overview: level 2's grid (8 x 6.4 km), drawn at a third of its size.
    {
        QImage img(1280, 1024, QImage::Format_RGB32);
        // Shrinking the picture by k makes each pixel cover 1 / k times as many metres, so the
        // zero point is multiplied by k and mpp divided by it.
        const double k = 1280.0 / 3840;
        paintCity(img, {}, zero[0][0] * k, zero[0][1] * k, views::levelInfo(2).cityMetresPerPixel / k, places, 12);
        QPainter p(&img);
        caption(p, QRect(10, 10, 900, 80), note, 20);
        p.end();
        writeFile(folder + QStringLiteral("/ekb_small.jpg"), jpeg(img));
    }
    // The mini-map: level 2's grid, as for the world (the map stretches it over 400 x 300).
    {
        QImage img(800, 640, QImage::Format_RGB32);
        const double k = 800.0 / 3840;
        paintCity(img, {}, zero[0][0] * k, zero[0][1] * k, views::levelInfo(2).cityMetresPerPixel / k, places, 11);
        QPainter p(&img);
        caption(p, QRect(6, 6, 560, 40), QStringLiteral("Екатеринбург — схема, сетка 1 км"), 16);
        p.end();
        writeFile(out + QStringLiteral("/maps/townmap/ekbmap1.jpg"), jpeg(img));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no window is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen setting must be in place before QGuiApplication is created, because the
    // platform is chosen when it starts.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly four arguments are required: countries, region borders, towns and output folder.
    if (args.size() != 5)
        fail(QStringLiteral("usage: norvane-mapgen COUNTRIES.json REGION-BORDERS.txt TOWNS.csv SKELETON-DIR"));
    QElapsedTimer timer;
    timer.start();
    // Countries are coloured before writeWorld builds its layers, since layers reads each
    // country's colour index.
    World world = readWorld(args[1]);
    colourCountries(world);
    writeWorld(world, readRegionBorders(args[2]), args[4]);
    const qint64 worldMs = timer.elapsed();
    writeCity(args[3], args[4]);
    // g_written counts every file written, world and city together.
    std::printf("norvane-mapgen: %d pictures (world %lld ms, city %lld ms)\n", g_written.load(), worldMs,
                timer.elapsed() - worldMs);
    return 0;
}
