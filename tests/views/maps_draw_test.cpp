// The map's pictures: tiles decoded into the cache (missing ones blue), composing with
// its pixel options, the label test, and towns of the overlay against the built tiles.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "common/paths.h"
#include "common/texts.h"
#include "tests/support/workdir.h"
#include "views/map/mapdraw.h"
#include "views/map/tilestore.h"
#include "views/mapview.h"
#include "views/mercator.h"
#include "views/tiles.h"
#include "views/townlinks.h"
#include "views/towns.h"

namespace {

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

class TileTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    views_map::TileStore store;

    void writeTile(const QString& name, const QImage& img, const char* format = "JPG")
    {
        const QString literal = views::tileFileLiteral(views::kWorldMapFolder, 2, name);
        const QString path = common::dataPath(literal);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(img.save(path, format));
    }
};

TEST_F(TileTest, MissingTileIsBlueAndTakesItsSlot)
{
    QImage red(100, 80, QImage::Format_RGB32);
    red.fill(QColor(200, 30, 30));
    writeTile(QStringLiteral("r01c02"), red);
    wd.writeFile(QStringLiteral("maps/worldmap/z1/r01/r01c03.jpg"), "not a picture");

    views::MapView v;
    v.setupViewport({384, 1});  // a window of 4 x 3 tiles
    v.MapOffsetX = 0;
    v.MapOffsetY = 0;
    v.RefreshTileWindow();
    views::LoadVisibleTiles(
        v.window, v.cache, [&](const QString& n) { return v.tileFile(n); },
        [&](int slot, const QString& n) { store.load(slot, common::dataPath(v.tileFile(n))); });
    ASSERT_TRUE(store.waitForLoads(30000));
    const int missing = v.window.at(1, 1).slot;
    const int decoded = v.window.at(1, 2).slot;
    EXPECT_EQ(store.state(v.window.at(1, 3).slot), views_map::TileStore::State::Ready);
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(store.state(missing), views_map::TileStore::State::Ready);
    EXPECT_EQ(store.pixels(missing).size(), QSize(384, 384));
    // The decoded file is stretched into the square.
    const QImage& tile = store.pixels(decoded);
    EXPECT_EQ(tile.size(), QSize(384, 384));
    EXPECT_NEAR(qRed(tile.pixel(380, 380)), 200, 8);
    EXPECT_EQ(store.takeBroken(), QStringList{common::dataPath(v.tileFile(QStringLiteral("r01c03")))});

    QImage picture(v.pictureSize(), QImage::Format_RGB32);
    views_map::composeTiles(picture, v.window, store, {});
    // The first tile lies one tile in; the missing one and the broken one are solid blue.
    EXPECT_EQ(at(picture, 0, 0), 0x000000u);
    for (int i = 0; i < 384; i += 47) {
        EXPECT_EQ(at(picture, 384 + i, 384 + 383 - i), 0x0000FFu);
        EXPECT_EQ(at(picture, 3 * 384 + i, 384 + i), 0x0000FFu);
    }
    EXPECT_NEAR(qRed(picture.pixel(2 * 384 + 10, 384 + 10)), 200, 8);
}

TEST_F(TileTest, DarkerAfterGreyAndTheTileOptions)
{
    // A tile with one coloured top row, lossless.
    QImage src(384, 384, QImage::Format_RGB32);
    src.fill(QColor(10, 20, 30));
    for (int x = 0; x < 384; ++x)
        src.setPixel(x, 0, qRgb(200, 100, 50));
    store.put(1, src);
    views::TileWindow w;
    views::TileGrid grid(1, 1);
    grid.at(1, 1).name = QStringLiteral("r01c01");
    w.refresh(grid, 0, 0, 384, 1, 1);
    w.at(1, 1).slot = 1;
    QImage picture(2 * 384, 2 * 384, QImage::Format_RGB32);

    views_map::ComposeOptions o;
    views_map::composeTiles(picture, w, store, o);
    EXPECT_EQ(at(picture, 384 + 5, 384), 0xC86432u);

    // 0.3·200 + 0.59·100 + 0.11·50 = 124.5: to the even 124, then halved.
    EXPECT_EQ(views_map::greyOf(200, 100, 50), 124);
    EXPECT_EQ(views_map::greyOf(1, 2, 3), 2);  // 1.81
    o.grey = true;
    o.darker = true;
    views_map::composeTiles(picture, w, store, o);
    EXPECT_EQ(at(picture, 384 + 5, 384), 0x3E3E3Eu);

    o = {};
    o.flipped = true;  // mirrored top to bottom
    views_map::composeTiles(picture, w, store, o);
    EXPECT_EQ(at(picture, 384 + 5, 384 + 383), 0xC86432u);
    EXPECT_EQ(at(picture, 384 + 5, 384), 0x0A141Eu);

    o = {};
    o.turned = true;  // turned a quarter: the top row becomes the left column
    views_map::composeTiles(picture, w, store, o);
    EXPECT_EQ(at(picture, 384, 384 + 5), 0xC86432u);

    o = {};
    o.tileSize = 768;  // "x2": the tile drawn twice as large, two tiles in
    views_map::composeTiles(picture, w, store, o);
    EXPECT_EQ(at(picture, 767, 767), 0x000000u);
}

class OverlayTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;
    views::WorldTowns towns;
    views::TownLinks links;

    void load(const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += common::toCp1251(l) + "\r\n";
        wd.writeFile(QStringLiteral("maps/towns.csv"), bytes);
        towns.LoadTowns();
    }
    static QString line(const QString& name, double lat, double lon, qint64 population)
    {
        return QStringLiteral("1;Russia;RU;;;x;%1;%2;%3;%4").arg(name).arg(lat).arg(lon).arg(population);
    }
};

TEST_F(OverlayTest, OverlappingLabelIsLeftOutItsMarkerIsNot)
{
    // Two large towns 0.05° apart: a few pixels at level 2.
    load({line(QStringLiteral("Первый"), 55.0, 37.0, 2000000), line(QStringLiteral("Второй"), 55.02, 37.03, 1500000),
          line(QStringLiteral("Далёкий"), 40.0, 10.0, 2000000)});
    QImage picture(4000, 3000, QImage::Format_RGB32);
    picture.fill(QColor(40, 70, 110));
    views_map::OverlayInput in;
    in.level = 2;
    in.box = QSize(3000, 2500);
    in.panel = in.box;
    const views_map::OverlayResult r = views_map::drawTowns(picture, towns, links, in);
    EXPECT_EQ(r.drawn, 3);
    EXPECT_EQ(r.labelled, 2);
    // The first label is white where its test found nothing; the second found it.
    const QPoint a = r.positions[1];
    EXPECT_FALSE(views_map::LabelFits(picture, r.positions[2].x() + 5, r.positions[2].y() - 4, 6));
    EXPECT_TRUE(views_map::LabelFits(picture, a.x() - 40, a.y() + 40, 3));
    // A label beyond 65535 always fits.
    EXPECT_TRUE(views_map::LabelFits(picture, 65530, 0, 1));
}

TEST_F(OverlayTest, LevelOneDrawsEveryTownAboveTheThresholdAndTheLinks)
{
    load({line(QStringLiteral("А"), 55.0, 37.0, 600000), line(QStringLiteral("Б"), -33.9, 151.2, 600000),
          line(QStringLiteral("В"), 10.0, 10.0, 500000), line(views::kEkaterinburg, 56.8519, 60.6122, 1349772)});
    links.setLink(1, {1, 2, 0});
    links.setLink(2, {1, 9000, 0});  // no such town: left out
    QImage picture(1000, 700, QImage::Format_RGB32);
    picture.fill(Qt::black);
    views_map::OverlayInput in;
    in.level = 1;
    in.panel = QSize(1000, 700);
    in.box = QSize(10, 10);  // the visible part does not matter at level 1
    in.mapOffsetX = 5000;
    const views_map::OverlayResult r = views_map::drawTowns(picture, towns, links, in);
    EXPECT_EQ(r.drawn, 3);  // 500000 is not above T1
    ASSERT_TRUE(r.ekbFound);
    EXPECT_EQ(r.ekb, QPoint(500 + 168, 350 - 216));  // Ex / Mx = 168.37, Ny / My = 215.55
    // The yellow link runs between the first two towns.
    const QPoint mid = (r.positions[1] + r.positions[2]) / 2;
    bool yellow = false;
    for (int dy = -2; dy <= 2; ++dy)
        yellow = yellow || at(picture, mid.x(), mid.y() + dy) == 0xFFFF00u;
    EXPECT_TRUE(yellow);
}

// Places on coasts and inland, and the tiles the build drew: each town of the overlay
// falls on land at every level.
TEST(MapPackTest, TownsOfTheOverlayLieOnLandOfTheBuiltTiles)
{
    const QString root = QDir(qEnvironmentVariable("NORVANE_BINARY_DIR")).filePath(QStringLiteral("skeleton"));
    struct Place
    {
        const char* name;
        double lat, lon;
        int radius;  // pixels to look around on a coast
    };
    const Place places[] = {
        {"Reykjavik", 64.1355, -21.8954, 2}, {"Cape Town", -33.9258, 18.4232, 2},
        {"Sydney", -33.8679, 151.2073, 2},   {"Anchorage", 61.2181, -149.9003, 2},
        {"Tiksi", 71.6872, 128.8694, 2},     {"Yekaterinburg", 56.8519, 60.6122, 0},
    };
    const QColor ocean(36, 74, 112);
    for (int level = 2; level <= 4; ++level) {
        const views::OverlayFrame f = views::overlayFrame(level, 384, 1.0, {});
        const views::OverlayPlacement p = views::overlayPlacement(f, 384, 1.0, 0, 0, false);
        for (const Place& pl : places) {
            // With zero offsets the picture's pixel (x, y) is the map's (x − T, y − T).
            const QPoint pic = views::overlayPoint(p, pl.lon, pl.lat);
            const int X = pic.x() - 384, Y = pic.y() - 384;
            const QString name = views::TileName(Y / 384 + 1, X / 384 + 1);
            const QString file =
                QDir(root).filePath(common::dataPath(views::tileFileLiteral(views::kWorldMapFolder, level, name)));
            const QImage tile(file);
            ASSERT_FALSE(tile.isNull()) << file.toStdString();
            bool land = false;
            for (int dy = -pl.radius; dy <= pl.radius && !land; ++dy)
                for (int dx = -pl.radius; dx <= pl.radius && !land; ++dx) {
                    const QColor c =
                        tile.pixelColor(std::clamp(X % 384 + dx, 0, 383), std::clamp(Y % 384 + dy, 0, 383));
                    const int d = std::abs(c.red() - ocean.red()) + std::abs(c.green() - ocean.green())
                        + std::abs(c.blue() - ocean.blue());
                    land = d > 60;
                }
            EXPECT_TRUE(land) << pl.name << " at level " << level << " tile " << name.toStdString();
        }
    }
    // No pure white anywhere in a tile of the pack (labels are told apart by it).
    const QImage sample(QDir(root).filePath(QStringLiteral("maps/worldmap/z2/r05/r05c11.jpg")));
    ASSERT_FALSE(sample.isNull());
    for (int y = 0; y < sample.height(); ++y)
        for (int x = 0; x < sample.width(); ++x)
            ASSERT_NE(sample.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
