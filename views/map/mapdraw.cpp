// Composing tiles and drawing the overlay.
#include "views/map/mapdraw.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "views/map/tilestore.h"
#include "views/mapnodes.h"
#include "views/mercator.h"
#include "views/tiles.h"
#include "views/townlinks.h"
#include "views/towns.h"

namespace views_map {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// Builds an Arial font whose size is set in pixels through fontPixels, so the text height does not
// depend on the screen's dots per inch.
QFont arial(int pointSize, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(fontPixels(pointSize));
    f.setBold(bold);
    // Plain pixels: a label is pure white or untouched, as the label test reads it.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// Text whose top left is at `at`, as the original output places it.
void textAt(QPainter& p, QPoint at, const QString& text)
{
    // drawText takes the baseline, so the font's ascent is added to y to put the top of the text
    // at the given point.
    p.drawText(QPoint(at.x(), at.y() + p.fontMetrics().ascent()), text);
}

}  // namespace

// Converts points to pixels at 96 per inch, with halves rounded to even: 6 pt gives exactly 8 px,
// 8 pt gives 10.67 and so 11, 10 pt gives 13.33 and so 13, and 12 pt gives 16.
int fontPixels(int pointSize) { return int(views::roundEven(pointSize * 96.0 / 72.0)); }

uint8_t greyOf(uint8_t r, uint8_t g, uint8_t b)
{
    // The weights add up to 100, so the sum stays exact in integers; for example (5, 0, 0) gives
    // 150, which stands for 1.50.
    const int v = 30 * r + 59 * g + 11 * b;  // hundredths
    int q = v / 100;
    const int rest = v % 100;
    // A remainder above half rounds up, and an exact half rounds to the even neighbour: for 150, q
    // is 1 and the remainder is 50, so the odd q becomes 2; a half with an even q stays as it is.
    if (rest > 50 || (rest == 50 && (q & 1)))
        ++q;
    return uint8_t(std::min(q, 255));
}

void composeTiles(QImage& picture, const views::TileWindow& window, const TileStore& store, const ComposeOptions& o)
{
    // Black stays wherever no ready tile covers the picture.
    picture.fill(Qt::black);
    const int W = picture.width();
    const int H = picture.height();
    // step is the spacing of tiles in the picture, in pixels, and side is its rounded size; side
    // is at least 1, so even a tiny scale draws one pixel per tile.
    const double step = o.tileSize * o.scale;
    const int side = std::max(1, int(views::roundEven(step)));
    constexpr int S = views::kTilePixels;
    // Which source column or row each destination pixel of a tile reads.
    std::vector<int> from(side);
    // Sampling takes the nearest lower pixel: when side is S/2 each entry is 2i, so every second
    // source pixel is used; when side is 2S each source pixel repeats twice. The 64-bit product
    // keeps i * S from overflowing.
    for (int i = 0; i < side; ++i)
        from[i] = int(int64_t(i) * S / side);

    // Cells are counted from 1 and their position is the cell number times step, so with scale 1
    // and tiles of 384 the cell (1, 1) lands at (384, 384), not at 0.
    for (int r = 1; r <= window.rows(); ++r)
        for (int c = 1; c <= window.cols(); ++c) {
            const views::TileCell& cell = window.at(r, c);
            // Slot 0 means the cell has no tile; cells whose slot is still empty or pending are
            // left black.
            if (cell.slot == 0 || store.state(cell.slot) != TileStore::State::Ready)
                continue;
            const QImage& src = store.pixels(cell.slot);
            // Turned, the window's rows run across and its columns upwards.
            const int across = o.turned ? r : c;
            // When turned, with 5 columns the cell in column 1 goes to down 5 and the one in
            // column 5 to down 1, so the column order runs upwards, while across takes the row.
            const int down = o.turned ? window.cols() + 1 - c : r;
            const int x0 = int(views::roundEven(across * step));
            const int y0 = int(views::roundEven(down * step));
            // Cells that lie wholly outside the picture are skipped; cells that are partly visible
            // are clipped below.
            if (x0 >= W || y0 >= H || x0 + side <= 0 || y0 + side <= 0)
                continue;
            // u0..u1 and v0..v1 are the tile's own columns and rows that fall inside the picture;
            // for example x0 = -10 gives u0 = 10.
            const int u0 = std::max(0, -x0), u1 = std::min(side, W - x0);
            const int v0 = std::max(0, -y0), v1 = std::min(side, H - y0);
            const uchar* bits = src.constBits();
            const qsizetype bpl = src.bytesPerLine();
            for (int v = v0; v < v1; ++v) {
                // Each picture row is written as QRgb values, which assumes 32 bits per pixel.
                QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(y0 + v)) + x0;
                for (int u = u0; u < u1; ++u) {
                    int row, col;
                    if (o.turned) {
                        // When turned, destination column u reads source row from[u], and
                        // destination row v reads a source column counted from the right, S - 1 -
                        // from[v]; together these turn the tile a quarter.
                        row = from[u];
                        col = S - 1 - from[v];
                    } else {
                        row = from[v];
                        col = from[u];
                    }
                    // Flipping mirrors the source rows from top to bottom, and it is applied after
                    // any turn.
                    if (o.flipped)
                        row = S - 1 - row;
                    // Source rows are bytesPerLine apart, because rows may be padded; each pixel
                    // is 3 bytes, stored blue, green, red.
                    const uchar* px = bits + row * bpl + col * 3;
                    uint8_t blue = px[0], green = px[1], red = px[2];
                    if (o.grey)
                        red = green = blue = greyOf(red, green, blue);
                    // Darkening halves each channel with integer division, after any greying, so
                    // 255 becomes 127.
                    if (o.darker) {
                        red /= 2;
                        green /= 2;
                        blue /= 2;
                    }
                    // Alpha is always set to opaque.
                    out[u] = 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | blue;
                }
            }
        }
}

bool LabelFits(const QImage& picture, int x, int y, int n)
{
    // When the label's right end would pass 65535, no pixels are tested and the label counts as
    // fitting.
    if (int64_t(x) + 8 * int64_t(n) > 65535)
        return true;
    // The box is 8 pixels per character plus one, clipped to the picture; for x = 100 and n = 5 it
    // checks columns 100..140 and rows y..y+8.
    const int x1 = std::min<int64_t>(picture.width() - 1, int64_t(x) + 8 * n);
    const int y1 = std::min(picture.height() - 1, y + 8);
    // Rows and columns above or to the left of the picture are skipped by starting from 0.
    for (int row = std::max(0, y); row <= y1; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
        for (int col = std::max(0, x); col <= x1; ++col)
            if (line[col] == kWhite)
                return false;
    }
    return true;
}

OverlayResult drawTowns(QImage& picture, const views::WorldTowns& towns, const views::TownLinks& links,
                        const OverlayInput& in)
{
    OverlayResult res;
    // Entry k holds town k. Entries stay null points until they are placed, and entry 0 is never
    // filled.
    res.positions.assign(views::kTownCount + 1, QPoint());
    const views::OverlayFrame frame = views::overlayFrame(in.level, in.tileSize, in.overlayScale, in.panel);
    // At level 1 both offsets are taken as zero, for the placement and also for the visible-box
    // test further down.
    const int32_t mox = frame.level == 1 ? 0 : in.mapOffsetX;
    const int32_t moy = frame.level == 1 ? 0 : in.mapOffsetY;
    const views::OverlayPlacement place =
        views::overlayPlacement(frame, in.tileSize, in.overlayScale, mox, moy, in.turned);

    QPainter p(&picture);
    // The graticule draws a grey line every g degrees, each with a silver label; when turned,
    // longitudes become horizontal lines and latitudes vertical ones.
    if (in.degrees) {
        p.setPen(QColor(128, 128, 128));
        QFont courier(QStringLiteral("Courier New"));
        courier.setPixelSize(fontPixels(10));
        p.setFont(courier);
        const int g = frame.graticule;
        const QColor silver(192, 192, 192);
        for (int lon = -180; lon <= 180; lon += g) {
            const QPoint at = views::overlayPoint(place, double(lon), 0.0);
            const QString text = QString::number(lon) + QChar(0x00B0);
            // The pen is set back to grey on each pass, because the previous label switched it to
            // silver.
            p.setPen(QColor(128, 128, 128));
            if (in.turned) {
                p.drawLine(0, at.y(), picture.width(), at.y());
                p.setPen(silver);
                // 8 - picturePos.x() is the point 8 pixels right of the visible part's left edge,
                // in picture coordinates, so the label stays in view however the picture is
                // scrolled.
                textAt(p, QPoint(8 - in.picturePos.x(), at.y()), text);
            } else {
                p.drawLine(at.x(), 0, at.x(), picture.height());
                p.setPen(silver);
                // The labels of vertical lines are kept 40 pixels above the bottom of the panel in
                // the same way.
                textAt(p, QPoint(at.x(), in.panel.height() - in.picturePos.y() - 40), text);
            }
        }
        for (int lat = -90; lat <= 90; lat += g) {
            const QPoint at = views::overlayPoint(place, 0.0, double(lat));
            const QString text = QString::number(lat) + QChar(0x00B0);
            p.setPen(QColor(128, 128, 128));
            if (in.turned) {
                p.drawLine(at.x(), 0, at.x(), picture.height());
                p.setPen(silver);
                textAt(p, QPoint(at.x(), in.panel.height() - in.picturePos.y() - 40), text);
            } else {
                p.drawLine(0, at.y(), picture.width(), at.y());
                p.setPen(silver);
                textAt(p, QPoint(8 - in.picturePos.x(), at.y()), text);
            }
        }
    }

    // Positions are computed for every town, whether it is drawn or not, so that links and the
    // mark can use them.
    for (int k = 1; k <= views::kTownCount; ++k) {
        const views::TownRecord& t = towns.towns()[k];
        const QPoint at = views::overlayPoint(place, t.Longitude, t.Latitude);
        res.positions[k] = at;
        // If more than one town had that name, the position of the last one is kept.
        if (t.Name == views::kEkaterinburg) {
            res.ekbFound = true;
            res.ekb = at;
        }
    }

    p.setPen(QPen(QColor(255, 255, 0), 2));
    for (int s = 1; s <= views::TownLinks::kSlots; ++s) {
        const views::TownLink& l = links.link(s);
        // Links from a file may name any number: only towns of the list are joined.
        if (l.TownA < 1 || l.TownB < 1 || l.TownA > views::kTownCount || l.TownB > views::kTownCount)
            continue;
        const QPoint a = res.positions[l.TownA];
        const QPoint b = res.positions[l.TownB];
        // A null position is (0, 0), so a link to a town placed exactly at that point is skipped
        // as well.
        if (a.isNull() || b.isNull())
            continue;
        p.drawLine(a, b);
    }

    const int T = in.tileSize;
    // The visible box in picture coordinates starts one tile in, minus the offset's remainder. C++
    // % keeps the sign, so mox = -1000 with T = 384 gives a remainder of -232 and minX = 616.
    const int minX = T - (mox % T);
    const int maxX = minX + in.box.width();
    const int minY = T - (moy % T);
    const int maxY = minY + in.box.height();
    // The fourth bound passed to populationClass is frame.t3 only for the chat's picture (target
    // 2).
    const int64_t top = in.target == 2 ? frame.t3 : 1000000;
    // fonts is indexed by class; entry 0 is never used, because class 0 is skipped.
    const QFont fonts[4] = {QFont(), arial(6), arial(8), arial(12)};
    const QFont ekbFont = arial(16, true);
    const QColor black(0, 0, 0), white(255, 255, 255), silver(192, 192, 192), green(0, 255, 0);
    for (int k = 1; k <= views::kTownCount; ++k) {
        const views::TownRecord& t = towns.towns()[k];
        const int cls = views::populationClass(t.Population, frame.t1, frame.t2, top);
        if (cls == 0)
            continue;
        const int x = res.positions[k].x();
        const int y = res.positions[k].y();
        // Except at level 1, towns outside the visible box get neither a marker nor a label; the
        // bounds themselves count as outside.
        if (frame.level != 1 && !(minX < x && x < maxX && minY < y && y < maxY))
            continue;
        // The circle's bounding box is twice the radius, so a class 2 town gets an 8 x 8 box at (x
        // - 4, y - 4).
        const int radius = cls == 3 ? 5 : cls == 2 ? 4 : 3;
        p.setPen(QPen(black, 1));
        p.setBrush(silver);
        p.drawEllipse(QRect(x - radius, y - radius, 2 * radius, 2 * radius));
        // drawn counts markers, including those whose label is then refused.
        ++res.drawn;
        const int n = int(t.Name.size());
        if (cls == 3) {
            // A label is dropped when its box already holds pure white, which is part of an
            // earlier label, so towns earlier in the list take precedence.
            if (!LabelFits(picture, x + 5, y - 4, n))
                continue;
            const bool ekb = t.Name == views::kEkaterinburg;
            p.setFont(ekb ? ekbFont : fonts[3]);
            // The class 3 name is drawn in black one pixel left and one pixel right of its final
            // place, then in white between them, which gives it a dark edge; Yekaterinburg is
            // drawn in bold 16 pt and green instead.
            p.setPen(black);
            textAt(p, QPoint(x + 5, y - 5), t.Name);
            textAt(p, QPoint(x + 3, y - 5), t.Name);
            p.setPen(ekb ? green : white);
            textAt(p, QPoint(x + 4, y - 5), t.Name);
        } else if (cls == 2) {
            if (!LabelFits(picture, x + 4, y - 3, n))
                continue;
            p.setFont(fonts[2]);
            p.setPen(white);
            textAt(p, QPoint(x + 4, y - 3), t.Name);
        } else {
            if (!LabelFits(picture, x + 3, y - 2, n))
                continue;
            p.setFont(fonts[1]);
            p.setPen(white);
            textAt(p, QPoint(x + 2, y - 2), t.Name);
        }
        ++res.labelled;
    }
    // The painter is ended before drawTownMark opens its own on the same image, because Qt lets
    // only one painter work on a device at a time.
    p.end();
    if (in.markedTown >= 1 && in.markedTown <= views::kTownCount) {
        // markedAt stays null when markedTown is 0 or out of range.
        res.markedAt = res.positions[in.markedTown];
        drawTownMark(picture, res.markedAt);
    }
    return res;
}

void drawTownMark(QImage& picture, QPoint at)
{
    QPainter p(&picture);
    const int r = kTownMarkRadius;
    p.setBrush(Qt::NoBrush);
    // A dark edge first, so that the ring shows on light land and on the red of borders.
    p.setPen(QPen(QColor(0, 0, 0), 5));
    p.drawEllipse(at, r, r);
    // The 3-pixel coloured ring over the 5-pixel dark one leaves a pixel of black on each side.
    p.setPen(QPen(QColor::fromRgb(kTownMarkColour), 3));
    p.drawEllipse(at, r, r);
    p.setPen(QPen(QColor::fromRgb(kTownMarkColour), 2));
    // Four ticks cross the ring, each running from 6 pixels outside it to 4 pixels inside; with r
    // = 11 the left tick runs from x - 17 to x - 7.
    p.drawLine(at + QPoint(-r - 6, 0), at + QPoint(-r + 4, 0));
    p.drawLine(at + QPoint(r - 4, 0), at + QPoint(r + 6, 0));
    p.drawLine(at + QPoint(0, -r - 6), at + QPoint(0, -r + 4));
    p.drawLine(at + QPoint(0, r - 4), at + QPoint(0, r + 6));
}

void drawScaleBar(QImage& picture, int level, double metresPerPixel, QPoint picturePos, QSize box)
{
    // Nothing is drawn at level 1 or when the scale is not positive, which also keeps the division
    // below valid.
    if (level < 2 || metresPerPixel <= 0)
        return;
    // Level 2 uses 100 metres, level 3 uses 200 and any higher level 400; at level 3 with 2 metres
    // per pixel the bar is 100 pixels long.
    const int metres = level == 2 ? 100 : level == 3 ? 200 : 400;
    const int length = int(views::roundEven(metres / metresPerPixel));
    // The bar is placed relative to the visible part: 16 pixels in from its left, 28 pixels up
    // from its bottom, and 6 pixels high.
    const int x = -picturePos.x() + 16;
    const int y = -picturePos.y() + box.height() - 28;
    QPainter p(&picture);
    p.setPen(QPen(QColor(0, 0, 0), 1));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(x, y, length, 6);
    p.setFont(arial(8));
    p.setPen(QColor(230, 230, 230));
    // The text sits above the bar by the font's pixel height plus 4.
    textAt(p, QPoint(x, y - fontPixels(8) - 4), QStringLiteral("1 000 м"));
}

void midpointCircle(QImage& picture, QPoint c, int radius, QRgb colour)
{
    // Points outside the picture are dropped, so the circle may run over the edges.
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < picture.width() && y < picture.height())
            reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = colour;
    };
    // The walk starts at (radius, 0) and covers one octant; err tells whether the midpoint between
    // the next two candidates lies inside the circle. With radius 10, err starts at -9, so y steps
    // without x.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        // Each point is mirrored into all eight octants; on the diagonals and the axes some pixels
        // are written more than once.
        for (const auto& [dx, dy] : {std::pair{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}})
            plot(c.x() + dx, c.y() + dy);
        ++y;
        // A negative err keeps x; otherwise x steps inwards and err grows by 2(y - x) + 1.
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

void drawNodeMarker(QImage& picture, QPoint at)
{
    QPainter p(&picture);
    p.setPen(QColor(255, 0, 0));
    p.setBrush(QColor(0, 0, 255));
    // A 12 x 12 rectangle with a corner radius of 6 is a circle: red edge, blue fill, centred on
    // the point.
    p.drawRoundedRect(QRect(at.x() - 6, at.y() - 6, 12, 12), 6, 6);
}

void drawCityNodes(QImage& picture, const views::MapNodes& nodes, int level, int32_t mapOffsetX, int32_t mapOffsetY,
                   double metresPerPixel)
{
    // Entries run from 1 up to one less than MapNodeCount, which is the next free index.
    for (int i = 1; i < nodes.MapNodeCount(); ++i) {
        const views::MapNode& n = nodes.node(i);
        const QPoint at = views::MapNodes::nodePoint(n, level, mapOffsetX, mapOffsetY, metresPerPixel);
        drawNodeMarker(picture, at);
        // A new painter is opened for each node, after drawNodeMarker's painter has closed.
        QPainter p(&picture);
        // Node 1 also gets a red cross and red circles of radius 10, 20 and 40.
        if (i == 1) {
            p.setPen(QColor(255, 0, 0));
            p.drawLine(at + QPoint(-3, -3), at + QPoint(4, 4));
            p.drawLine(at + QPoint(4, -3), at + QPoint(-4, 4));
            // The painter is ended before the circles are written straight into scan lines, and
            // begun again for the name.
            p.end();
            for (int r : {10, 20, 40})
                midpointCircle(picture, at, r, qRgb(255, 0, 0));
            p.begin(&picture);
        }
        p.setPen(QColor(0, 0, 0));
        p.setFont(arial(8));
        // The name is placed 10 pixels right and 6 pixels up from the node's point.
        textAt(p, at + QPoint(10, -6), n.Name);
    }
}

QImage drawMiniMap(const QImage& source, const QRect& frame, const QColor& pen)
{
    QImage mini(400, 300, QImage::Format_RGB32);
    mini.fill(Qt::black);
    QPainter p(&mini);
    // A null source leaves the black background; otherwise the source is stretched over 400 x 300
    // without keeping its shape.
    if (!source.isNull())
        p.drawImage(mini.rect(), source);
    p.setBrush(Qt::NoBrush);
    // The frame in the kind's colour, its red line inside.
    p.setPen(QPen(pen, 1));
    // The outer rectangle lies one pixel outside the frame.
    p.drawRect(frame.adjusted(-1, -1, 1, 1));
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawRect(frame);
    return mini;
}

}  // namespace views_map
