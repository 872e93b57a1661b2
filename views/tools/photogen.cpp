// norvane-photogen: draws the pictures of the gallery's first album ("test1.jpg" …
// "test32.jpg"): old-photo views of hills, villages, harbours and towns, each from its
// own seed, so every build makes the same files.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

#include "views/gallery.h"

namespace {

// Every picture is 480×360. ridge, ageing and the placement ranges in picture are all measured
// against these sizes.
constexpr int kWidth = 480;
constexpr int kHeight = 360;

// generateDouble is in [0, 1), so the result is in [lo, hi). For example, a draw of 0.5 with (0.4,
// 1.0) gives 0.7.
double uniform(QRandomGenerator& r, double lo, double hi) { return lo + (hi - lo) * r.generateDouble(); }

// A ridge line across the picture: a sum of a few waves.
QPainterPath ridge(QRandomGenerator& r, double base, double height, double bottom)
{
    // A broad wave of 1–2.5 cycles across the width is paired with a small wave of 3–7 cycles.
    // Every helper draws from the same generator in a fixed order, so adding or moving a draw
    // changes every later shape in that picture.
    const double a1 = uniform(r, 0.4, 1.0), f1 = uniform(r, 1.0, 2.5), p1 = uniform(r, 0, 6.3);
    const double a2 = uniform(r, 0.1, 0.5), f2 = uniform(r, 3.0, 7.0), p2 = uniform(r, 0, 6.3);
    // The path starts at the bottom-left, runs along the ridge and returns along the bottom.
    // Filling it covers everything below the line.
    QPainterPath path(QPointF(0, bottom));
    for (int x = 0; x <= kWidth; x += 4) {
        const double t = double(x) / kWidth * 6.283;
        // The sum of the sines lies in [-1.5, 1.5], and +1.2 then /2.4 maps it to [-0.125, 1.125].
        // With both sines at 0, y = base − height·0.5. At the highest peak (a1 = 1, a2 = 0.5), y =
        // base − 1.125·height.
        const double y = base - height * (a1 * std::sin(f1 * t + p1) + a2 * std::sin(f2 * t + p2) + 1.2) / 2.4;
        path.lineTo(x, y);
    }
    path.lineTo(kWidth, bottom);
    path.closeSubpath();
    return path;
}

void house(QPainter& p, QRandomGenerator& r, double x, double ground, double scale)
{
    const double w = uniform(r, 22, 40) * scale, h = uniform(r, 16, 28) * scale;
    // Shades of 150–215 keep the roof's shade−70 within 80–145, which is a valid colour.
    const int shade = int(uniform(r, 150, 215));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(shade, shade, shade));
    p.drawRect(QRectF(x, ground - h, w, h));
    // The roof overhangs the walls by 3·scale on each side.
    QPainterPath roof(QPointF(x - 3 * scale, ground - h));
    roof.lineTo(x + w / 2, ground - h - uniform(r, 10, 18) * scale);
    roof.lineTo(x + w + 3 * scale, ground - h);
    roof.closeSubpath();
    p.setBrush(QColor(shade - 70, shade - 70, shade - 70));
    p.drawPath(roof);
    p.setBrush(QColor(50, 50, 50));
    // Two dark windows sit at 20% and 60% of the wall width, 60% of the height above the ground.
    p.drawRect(QRectF(x + w * 0.2, ground - h * 0.6, w * 0.18, h * 0.25));
    p.drawRect(QRectF(x + w * 0.6, ground - h * 0.6, w * 0.18, h * 0.25));
}

// The church uses no random draws, so drawing it does not shift the generator's sequence.
void church(QPainter& p, double x, double ground, double scale)
{
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(225, 225, 225));
    p.drawRect(QRectF(x, ground - 40 * scale, 36 * scale, 40 * scale));
    p.drawRect(QRectF(x + 10 * scale, ground - 70 * scale, 16 * scale, 30 * scale));
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(QRectF(x + 8 * scale, ground - 84 * scale, 20 * scale, 20 * scale));
    p.drawLine(QPointF(x + 18 * scale, ground - 84 * scale), QPointF(x + 18 * scale, ground - 96 * scale));
    p.drawLine(QPointF(x + 13 * scale, ground - 91 * scale), QPointF(x + 23 * scale, ground - 91 * scale));
}

void tree(QPainter& p, QRandomGenerator& r, double x, double ground, double scale)
{
    const double h = uniform(r, 26, 46) * scale;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(45, 45, 45));
    p.drawRect(QRectF(x - 2 * scale, ground - h * 0.4, 4 * scale, h * 0.4));
    const int shade = int(uniform(r, 55, 95));
    p.setBrush(QColor(shade, shade, shade));
    p.drawEllipse(QRectF(x - h * 0.3, ground - h, h * 0.6, h * 0.7));
}

void boat(QPainter& p, double x, double water, double scale)
{
    p.setPen(QPen(QColor(30, 30, 30), 1.2));
    p.setBrush(QColor(60, 60, 60));
    QPainterPath hull(QPointF(x, water - 6 * scale));
    hull.lineTo(x + 50 * scale, water - 6 * scale);
    hull.lineTo(x + 42 * scale, water + 4 * scale);
    hull.lineTo(x + 8 * scale, water + 4 * scale);
    hull.closeSubpath();
    p.drawPath(hull);
    p.drawLine(QPointF(x + 25 * scale, water - 6 * scale), QPointF(x + 25 * scale, water - 60 * scale));
    p.setBrush(QColor(230, 230, 230));
    QPainterPath sail(QPointF(x + 27 * scale, water - 58 * scale));
    sail.lineTo(x + 48 * scale, water - 12 * scale);
    sail.lineTo(x + 27 * scale, water - 12 * scale);
    sail.closeSubpath();
    p.drawPath(sail);
}

// The picture in greys, then toned, worn and framed like an old print.
void ageing(QImage& img, QRandomGenerator& r)
{
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    for (int y = 0; y < kHeight; ++y) {
        // Format_RGB32 stores each pixel as one 32-bit QRgb, so a scan line can be treated as an
        // array of them.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            double g = qGray(line[x]) / 255.0;
            const double dx = (x - cx) / cx, dy = (y - cy) / cy;
            // The vignette darkens nothing at the centre. At a corner, dx² + dy² = 2 is capped at
            // 1, so the brightness falls by 35%.
            g *= 1.0 - 0.35 * std::pow(std::min(1.0, (dx * dx + dy * dy) / 1.6), 1.5);  // vignette
            // The grain adds up to ±0.03 before clamping.
            g += (r.generateDouble() - 0.5) * 0.06;  // grain
            g = std::clamp(g, 0.0, 1.0);
            // The grey is toned warm. g = 1 gives (255, 240, 192) and g = 0 gives (12, 8, 4). Only
            // red can pass 255, so only red is capped.
            line[x] = qRgb(int(std::min(255.0, g * 255 * 1.07 + 12)), int(g * 255 * 0.94 + 8), int(g * 255 * 0.74 + 4));
        }
    }
    QPainter p(&img);
    p.setPen(QPen(QColor(245, 238, 220), 10));
    p.setBrush(Qt::NoBrush);
    // A 10 px pen centred on a rect inset by 5 covers the outer 10 pixels, giving a pale frame up
    // to the edges.
    p.drawRect(QRectF(5, 5, kWidth - 10, kHeight - 10));
}

QImage picture(int n)
{
    // The seed depends only on n, so photo n always comes out the same.
    QRandomGenerator r(0x4e525600u + uint32_t(n));
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    const double horizon = uniform(r, 0.45, 0.62) * kHeight;
    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0, QColor(120, 120, 120));
    sky.setColorAt(1, QColor(225, 225, 225));
    // The sky is drawn 2 px past the horizon so it overlaps the hills drawn over it.
    p.fillRect(QRectF(0, 0, kWidth, horizon + 2), sky);

    QRadialGradient sun(QPointF(uniform(r, 60, 420), uniform(r, 30, horizon * 0.6)), 40);
    sun.setColorAt(0, QColor(255, 255, 255, 220));
    sun.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(sun.center(), 40, 40);
    for (int i = 0; i < 5; ++i) {  // clouds
        p.setBrush(QColor(235, 235, 235, 150));
        const QPointF c(uniform(r, 0, kWidth), uniform(r, 20, horizon * 0.7));
        for (int k = 0; k < 4; ++k)
            p.drawEllipse(c + QPointF(k * 14, uniform(r, -5, 5)), uniform(r, 14, 24), uniform(r, 7, 11));
    }

    // n % 4 chooses the scene: 0 is hills (a 150 px far ridge and 14 trees), 1 is a harbour, 2 is
    // a village of 5 houses, and 3 is a town of 9 larger houses. Since numbering starts at 1,
    // test1 is a harbour.
    const int kind = n % 4;
    p.setBrush(QColor(165, 165, 165));
    p.drawPath(ridge(r, horizon, kind == 0 ? 150 : 70, kHeight));  // far hills
    if (kind == 1) {  // harbour: water, a pier and boats
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(0, horizon, kWidth, kHeight - horizon));
        p.setPen(QPen(QColor(185, 185, 185), 1));
        for (int i = 0; i < 40; ++i) {
            const double y = uniform(r, horizon + 4, kHeight);
            const double x = uniform(r, 0, kWidth);
            p.drawLine(QPointF(x, y), QPointF(x + uniform(r, 10, 40), y));
        }
        for (int i = 0; i < 3; ++i)
            boat(p, uniform(r, 20, 400), uniform(r, horizon + 30, kHeight - 30), uniform(r, 0.7, 1.3));
        // The painter must be ended before ageing opens its own painter on the same image and
        // rewrites its pixels.
        p.end();
        ageing(img, r);
        return img;
    }
    p.setBrush(QColor(115, 115, 115));
    p.drawPath(ridge(r, horizon + 40, 40, kHeight));  // near fields
    const double ground = horizon + uniform(r, 30, 50);
    // A road into the distance.
    QPainterPath road(QPointF(kWidth * 0.42, kHeight));
    road.lineTo(kWidth * 0.5, ground + 4);
    road.lineTo(kWidth * 0.53, ground + 4);
    road.lineTo(kWidth * 0.7, kHeight);
    road.closeSubpath();
    p.setBrush(QColor(190, 190, 190));
    p.drawPath(road);
    if (kind == 2 || kind == 3) {  // a village or a small town
        const int houses = kind == 3 ? 9 : 5;
        for (int i = 0; i < houses; ++i)
            house(p, r, 20 + i * (kWidth - 60) / houses + uniform(r, -8, 8), ground + uniform(r, -4, 6),
                  kind == 3 ? 1.2 : 1.0);
        church(p, uniform(r, 150, 300), ground, kind == 3 ? 1.3 : 1.0);
    }
    // Trees are drawn last, so they stand in front of the houses and the church.
    for (int i = 0; i < (kind == 0 ? 14 : 6); ++i)
        tree(p, r, uniform(r, 10, kWidth - 10), ground + uniform(r, 10, 80), uniform(r, 0.7, 1.5));
    p.end();
    ageing(img, r);
    return img;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts and painting need no display: the offscreen platform is enough.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program needs exactly one argument, the output folder. Anything else ends it with code
    // 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: norvane-photogen <histphotos folder>\n");
        return 2;
    }
    QDir dir(args[1]);
    // mkpath(".") creates the folder and any missing parents, and succeeds if the folder already
    // exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "norvane-photogen: cannot make %s\n", qPrintable(args[1]));
        return 1;
    }
    const auto albums = views::Gallery::buildAlbums();
    int n = 0;
    // The file names and count come from the gallery's album at index 1. n starts at 1, so the
    // k-th photo gets picture(k) and seed 0x4e525600 + k.
    for (const views::GalleryPhoto& photo : albums[1].photos) {
        ++n;
        // The pictures are saved as JPEG at quality 82. The first write that fails stops the run
        // with code 1.
        if (!picture(n).save(dir.filePath(photo.fileName), "JPG", 82)) {
            std::fprintf(stderr, "norvane-photogen: cannot write %s\n", qPrintable(photo.fileName));
            return 1;
        }
    }
    std::printf("norvane-photogen: %d pictures\n", n);
    return 0;
}
