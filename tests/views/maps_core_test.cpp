// Towns, the town finder, town links, the overlay's projection, tile names, the tile cache, city nodes
// and the map's view arithmetic, on small generated town files.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include "common/errors.h"
#include "common/paths.h"
#include "common/texts.h"
#include "tests/support/workdir.h"
#include "views/mapnodes.h"
#include "views/mapview.h"
#include "views/mercator.h"
#include "views/tilecache.h"
#include "views/tiles.h"
#include "views/townfinder.h"
#include "views/townlinks.h"
#include "views/towns.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QString qs(const char* s) { return QString::fromUtf8(s); }

// A town line in the shipped layout: id; country; code; country; region; ASCII name; name; lat; lon; population.
QString townLine(const QString& country, const QString& name, const QString& lat = QStringLiteral("1.5"),
                 const QString& lon = QStringLiteral("2.5"), const QString& population = QStringLiteral("100"))
{
    return QStringList{
        QStringLiteral("1"), country, QStringLiteral("XX"), QString(), QString(), QStringLiteral("x"), name, lat, lon,
        population}
        .join(QLatin1Char(';'));
}

class TownsTest : public ::testing::Test
{
protected:
    testsupport::WorkDir wd;

    void writeTowns(const QStringList& lines)
    {
        QByteArray bytes;
        for (const QString& l : lines)
            bytes += common::toCp1251(l) + "\r\n";
        wd.writeFile(QStringLiteral("maps/towns.csv"), bytes);
    }
};

TEST_F(TownsTest, ShortFileLoadsAndTheRestStaysEmpty)
{
    writeTowns({townLine(QStringLiteral("Russia"), qs("Москва"), QStringLiteral("55.75"), QStringLiteral("37.62"),
                         QStringLiteral("10381222")),
                townLine(QStringLiteral("France"), QStringLiteral("Paris"), QStringLiteral("north"),
                         QStringLiteral("2.35"), QString())});
    views::WorldTowns towns;
    towns.LoadTowns();
    EXPECT_TRUE(towns.TownsLoaded());
    EXPECT_EQ(towns.town(1).Name, qs("Москва"));
    EXPECT_DOUBLE_EQ(towns.town(1).Latitude, 55.75);
    EXPECT_DOUBLE_EQ(towns.town(1).Longitude, 37.62);
    EXPECT_EQ(towns.town(1).Population, 10381222u);
    EXPECT_EQ(towns.town(2).Latitude, 0.0);  // not a number
    EXPECT_EQ(towns.town(2).Population, 0u);
    EXPECT_TRUE(towns.town(3).Name.isEmpty());
    EXPECT_EQ(towns.town(8450).Population, 0u);
    EXPECT_THROW(towns.town(8451), common::RangeError);
    EXPECT_EQ(towns.homeTownCount(), 1);
    EXPECT_EQ(towns.chatTownRoom(1).Name, qs("Москва"));
    EXPECT_TRUE(towns.chatTownRoom(2).Name.isEmpty());
}

TEST_F(TownsTest, HomeTownsAreCountedExactlyAndRoomsStopAt700)
{
    QStringList lines;
    const QString longName = QString(33, QChar(0x0416));  // 33 times "Ж"
    lines << townLine(QStringLiteral("russia"), QStringLiteral("a"))
          << townLine(QStringLiteral("Russia "), QStringLiteral("b")) << townLine(QStringLiteral("Belarus"), longName);
    for (int i = 2; i <= 701; ++i)
        lines << townLine(i % 2 ? QStringLiteral("Ukraine") : QStringLiteral("Russia"), QStringLiteral("t%1").arg(i));
    writeTowns(lines);
    views::WorldTowns towns;
    towns.LoadTowns();

    ASSERT_EQ(towns.homeTownCount(), 701);
    // The first two lines are no home towns: the comparison is exact.
    EXPECT_EQ(towns.homeTownRows()[0].line, 3);
    EXPECT_EQ(towns.homeTownRows()[0].name, longName);  // whole in the grid
    EXPECT_EQ(towns.town(3).Name, longName.left(32));
    EXPECT_EQ(towns.chatTownRoom(1).Name, longName.left(32));
    EXPECT_EQ(towns.chatTownRoom(1).Code, 1);
    const views::HomeTownRow& last = towns.homeTownRows()[700];
    EXPECT_EQ(last.number, 701);
    EXPECT_EQ(last.name, QStringLiteral("t701"));
    EXPECT_EQ(last.population, QStringLiteral("100"));
    EXPECT_EQ(towns.chatTownRoom(700).Name, QStringLiteral("t700"));
    EXPECT_THROW(towns.chatTownRoom(701), common::RangeError);
    EXPECT_EQ(towns.homeTown(701).Name, QStringLiteral("t701"));
    EXPECT_EQ(towns.firstHomeTowns().size(), 459);
    EXPECT_EQ(towns.firstHomeTowns()[0].Name, longName.left(32));
    EXPECT_EQ(towns.firstLines().size(), 8000);
}

TEST_F(TownsTest, MalformedLineStopsTheLoadNamingItsLine)
{
    struct Case
    {
        QString bad;
        const char* reason;
    };
    const Case cases[] = {
        {townLine(QStringLiteral("Russia"), QString(250, QLatin1Char('x'))), "255"},
        {townLine(QStringLiteral("Russia"), QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("2"),
                  QStringLiteral("-1")),
         "-1"},
        {townLine(QStringLiteral("Russia"), QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("2"),
                  QStringLiteral("4294967296")),
         "4294967296"},
    };
    for (const Case& c : cases) {
        writeTowns({townLine(QStringLiteral("Russia"), QStringLiteral("a")),
                    townLine(QStringLiteral("Russia"), QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("2"),
                             QStringLiteral("4294967295")),
                    c.bad, townLine(QStringLiteral("Russia"), QStringLiteral("d"))});
        views::WorldTowns towns;
        try {
            towns.LoadTowns();
            ADD_FAILURE() << c.reason;
        } catch (const common::RangeError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("строка 3"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String(c.reason))) << e.text().toStdString();
        }
        EXPECT_FALSE(towns.TownsLoaded());
        EXPECT_EQ(towns.town(2).Population, 4294967295u);
        EXPECT_EQ(towns.homeTownCount(), 2);  // the towns before the line stay
        EXPECT_TRUE(towns.town(4).Name.isEmpty());
    }
}

TEST_F(TownsTest, MissingFileIsAnError)
{
    views::WorldTowns towns;
    EXPECT_THROW(towns.LoadTowns(), common::Error);
    EXPECT_FALSE(towns.TownsLoaded());
}

TEST_F(TownsTest, ChatRoomsOfA231PixelPanel)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << townLine(QStringLiteral("Russia"), QStringLiteral("t%1").arg(i));
    writeTowns(lines);
    views::WorldTowns towns;
    towns.LoadTowns();
    const views::ChatRoomGrid g = views::layoutChatTownRooms(towns, 231);
    EXPECT_EQ(g.rows, 10);
    EXPECT_EQ(g.columnCount, 80);
    auto cellAt = [&](int row, int col) {
        for (const auto& c : g.cells)
            if (c.row == row && c.column == col)
                return c.text;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(cellAt(1, 0), QStringLiteral("1"));
    EXPECT_EQ(cellAt(1, 1), QStringLiteral("t1"));
    EXPECT_EQ(cellAt(2, 0), QStringLiteral("<none>"));  // row 2 of the first group stays empty
    EXPECT_EQ(cellAt(3, 0), QStringLiteral("2"));
    EXPECT_EQ(cellAt(10, 0), QStringLiteral("9"));
    EXPECT_EQ(cellAt(1, 4), QStringLiteral("10"));
    EXPECT_EQ(cellAt(1, 7), QStringLiteral("0"));  // minutes
    // Headers and widths for the first 20 - 3 groups only.
    EXPECT_EQ(g.headers[16 * 4 + 1], qs("Город"));
    EXPECT_EQ(g.widths[16 * 4], 50);
    EXPECT_TRUE(g.headers[17 * 4].isEmpty());
    // Room 151 has no name: the grid is cut to 151 rows there.
    EXPECT_EQ(g.rowCount, 151);
    EXPECT_EQ(cellAt(2, 60), QStringLiteral("151"));
}

TEST(TownClassTest, PopulationBoundaries)
{
    // F3 at level 2: thresholds 250000, 500000 and the fixed 1000000 for the top class.
    EXPECT_EQ(views::populationClass(1000001, 250000, 500000, 1000000), 3);
    EXPECT_EQ(views::populationClass(1000000, 250000, 500000, 1000000), 2);
    EXPECT_EQ(views::populationClass(500001, 250000, 500000, 1000000), 2);
    EXPECT_EQ(views::populationClass(500000, 250000, 500000, 1000000), 1);
    EXPECT_EQ(views::populationClass(250001, 250000, 500000, 1000000), 1);
    EXPECT_EQ(views::populationClass(250000, 250000, 500000, 1000000), 0);
    // The chat's picture uses T3 for the top class.
    const views::OverlayFrame f = views::overlayFrame(3, 384, 1.0, {});
    EXPECT_EQ(views::populationClass(1000000, f.t1, f.t2, f.t3), 3);
    EXPECT_EQ(views::populationClass(500000, f.t1, f.t2, f.t3), 2);
}

TEST(TownLinksTest, SaverisAndLoadrisRoundTripByteForByte)
{
    testsupport::WorkDir wd;
    views::TownLinks links;
    for (int s = 1; s <= views::TownLinks::kSlots; ++s)
        links.setLink(s, {s * 7 - 300, -s, uint8_t(s)});
    links.SaveTownLinks();
    const QByteArray file = wd.readFile(QStringLiteral("townsxy.bin"));
    ASSERT_EQ(file.size(), 2400);
    EXPECT_EQ(file.mid(12, 12), QByteArray::fromHex("e2feffff feffffff 02000000").replace(' ', ""));

    views::TownLinks other;
    other.LoadTownLinks();
    EXPECT_EQ(other.toBytes(), file);
    other.SaveTownLinks();
    EXPECT_EQ(wd.readFile(QStringLiteral("townsxy.bin")), file);

    // A missing or short file is an error and the links stay.
    QFile::remove(QStringLiteral("townsxy.bin"));
    EXPECT_THROW(other.LoadTownLinks(), common::Error);
    wd.writeFile(QStringLiteral("townsxy.bin"), QByteArray(100, '\1'));
    EXPECT_THROW(other.LoadTownLinks(), common::Error);
    EXPECT_EQ(other.toBytes(), file);
}

TEST(TownLinksTest, RemovingTheLastLinkNeverTouchesSlotZero)
{
    views::TownLinks links;
    links.setLink(1, {5, 6, 1});
    links.RemoveLastTownLink();  // nothing counted yet
    EXPECT_EQ(links.TownLinkCount(), 1);
    EXPECT_EQ(links.link(1).TownA, 5);
}

// A full line of the file: Russian country and Latin name as the shipped list has them.
QString fullTownLine(const char* country, const char* latin, const char* name, const char* population)
{
    return QStringList{QStringLiteral("1"),
                       QStringLiteral("Country"),
                       QStringLiteral("XX"),
                       qs(country),
                       QString(),
                       qs(latin),
                       qs(name),
                       QStringLiteral("10"),
                       QStringLiteral("20"),
                       qs(population)}
        .join(QLatin1Char(';'));
}

TEST_F(TownsTest, TownFinderSuggestsByStartThenByPartLargerTownsFirst)
{
    writeTowns({fullTownLine("Россия", "Moscow", "Москва", "10381222"),
                fullTownLine("Россия", "Saint Petersburg", "Санкт-Петербург", "5028000"),
                fullTownLine("Россия", "Yekaterinburg", "Екатеринбург", "1349772"),
                fullTownLine("Россия", "Oryol", "Орёл", "324200"),
                fullTownLine("Россия", "Petrozavodsk", "Петрозаводск", "263540"),
                fullTownLine("Болгария", "Burgas", "Бургас", "195966"),
                fullTownLine("Украина", "Yekaterinovka", "Екатериновка", "9000"),
                fullTownLine("Россия", "Alekseyevka", "Алексеевка", ""),
                fullTownLine("Россия", "Aleksin", "Алексин", ""),
                fullTownLine("Китай", "Fengcheng", "Fengcheng", "200000"),
                fullTownLine("Китай", "Fengcheng", "Fengcheng", "100000")});
    views::WorldTowns towns;
    const views::TownFinder finder(towns);  // made before the list is read, as the tab makes it
    EXPECT_TRUE(finder.suggest(qs("Москва")).isEmpty());
    towns.LoadTowns();

    const struct
    {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"екат", {qs("Екатеринбург"), qs("Екатериновка")}},
        {"ЕКАТЕРИНБ", {qs("Екатеринбург")}},
        {"Yekat", {qs("Екатеринбург"), qs("Екатериновка")}},
        {"yEKATERINBURG", {qs("Екатеринбург")}},
        {"орел", {qs("Орёл")}},
        {"ОРЁЛ", {qs("Орёл")}},
        {"oryol", {qs("Орёл")}},
        {"  москва ", {qs("Москва")}},
        // A name that starts with the text comes before a larger one that only holds it.
        {"пет", {qs("Петрозаводск"), qs("Санкт-Петербург")}},
        {"burg", {qs("Бургас"), qs("Санкт-Петербург"), qs("Екатеринбург")}},
        // Towns without a population go by name.
        {"алекс", {qs("Алексеевка"), qs("Алексин")}},
        // Two lines that would read the same in the list show once, the larger town.
        {"feng", {qs("Fengcheng")}},
        {"", {}},
        {"   ", {}},
        {"екатеринбургх", {}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const views::TownSuggestion& s : finder.suggest(qs(c.typed)))
            names << towns.town(s.town).Name;
        EXPECT_EQ(names, c.names) << c.typed;
    }
    const QVector<views::TownSuggestion> ekb = finder.suggest(qs("екатеринбург"));
    ASSERT_EQ(ekb.size(), 1);
    EXPECT_EQ(ekb[0].town, 3);
    EXPECT_EQ(ekb[0].text, qs("Екатеринбург (Yekaterinburg), Россия"));
    EXPECT_EQ(finder.suggest(qs("feng"))[0].town, 10);
    EXPECT_EQ(finder.suggest(qs("feng"))[0].text, qs("Fengcheng, Китай"));  // the Latin name once
    EXPECT_EQ(finder.suggest(qs("а"), 2).size(), 2);
    EXPECT_EQ(finder.suggest(qs("а"), 0).size(), 0);
}

TEST(MercatorTest, EllipsoidalNorthingAndEasting)
{
    EXPECT_NEAR(views::wgs84::eccentricity(), 0.0818191908, 1e-9);
    EXPECT_EQ(views::easting(180), 20037508);
    EXPECT_EQ(views::northing(0), 0);
    // The eccentricity factor multiplies the logarithm: 60°N lies at a·ln(tan 75°)·((1−e·sin φ)/(1+e·sin φ))^(e/2),
    // so the south is drawn a little taller than the north (inside the logarithm both would be 8362698).
    EXPECT_EQ(views::northing(60), 8351100);
    EXPECT_EQ(views::northing(-60), -8448659);
    EXPECT_GT(views::northing(90), 0);  // held inside the pole, still finite
}

TEST(MercatorTest, TheLevelCentresLieOnYekaterinburg)
{
    // Choosing a level puts its centre in the middle of the panel, and the overlay puts
    // Yekaterinburg (56.8519 N, 60.6122 E) there: picture position + overlay point = panel centre.
    const QSize panel(1000, 700);
    for (int level = 2; level <= 4; ++level)
        for (bool doubled : {false, true}) {
            views::MapView v;
            v.doubled = doubled;  // "x2": tiles of 768 pixels
            v.setupViewport({1400, 900});
            v.chooseLevel(views::kWorldMap, level, panel);
            const QPoint pos = v.alignedPicturePos();
            const auto frame = views::overlayFrame(level, v.TileSize, 1.0, panel);
            const auto place = views::overlayPlacement(frame, v.TileSize, 1.0, v.MapOffsetX, v.MapOffsetY, false);
            const QPoint p = views::overlayPoint(place, 60.6122, 56.8519) + pos;
            EXPECT_NEAR(p.x(), panel.width() / 2, 3) << level << doubled;
            EXPECT_NEAR(p.y(), panel.height() / 2, 3) << level << doubled;
            // The map pixel of the pictures' generator is the same point.
            const views::MapPixel mp = views::mapPixel(level, 60.6122, 56.8519);
            const int k = doubled ? 2 : 1;
            EXPECT_NEAR(mp.x * k + v.MapOffsetX, p.x(), 2.0) << level << doubled;
            EXPECT_NEAR(mp.y * k + v.MapOffsetY, p.y(), 2.0) << level << doubled;
        }
}

TEST(MapViewTest, CentringOnAPlaceAtEachLevel)
{
    // Centred on Moscow, the view's box point and the overlay's point (the town as drawn,
    // plus the picture's place) both lie in the middle of the box.
    const QSize box(1037, 691);
    const double lon = 37.61556, lat = 55.75222;
    for (int level = 2; level <= 4; ++level)
        for (bool doubled : {false, true})
            for (double scale : {1.0, 1.1}) {
                views::MapView v;
                v.doubled = doubled;
                v.setupViewport({1400, 900});
                v.chooseLevel(views::kWorldMap, level, box);
                v.OverlayScale = scale;
                v.centreOn(lon, lat, box);
                const QPointF at = v.boxPoint(lon, lat);
                EXPECT_NEAR(at.x(), box.width() / 2, 1.0) << level << doubled << scale;
                EXPECT_NEAR(at.y(), box.height() / 2, 1.0) << level << doubled << scale;
                const auto frame = views::overlayFrame(level, v.TileSize, scale, box);
                const auto place = views::overlayPlacement(frame, v.TileSize, scale, v.MapOffsetX, v.MapOffsetY, false);
                const QPoint drawn = views::overlayPoint(place, lon, lat) + v.alignedPicturePos();
                EXPECT_NEAR(drawn.x(), box.width() / 2, 2) << level << doubled << scale;
                EXPECT_NEAR(drawn.y(), box.height() / 2, 2) << level << doubled << scale;
            }
}

TEST(TilesTest, NamesGridsAndFiles)
{
    EXPECT_EQ(views::TileName(3, 17), QStringLiteral("r03c17"));
    EXPECT_EQ(views::TileName(36, 42), QStringLiteral("r36c42"));
    const auto grids = views::BuildTileNames();
    EXPECT_EQ(grids[0].rows(), 8);
    EXPECT_EQ(grids[0].cols(), 10);
    EXPECT_EQ(grids[2].at(36, 42).name, QStringLiteral("r36c42"));
    EXPECT_THROW(grids[0].at(9, 1), common::RangeError);
    EXPECT_EQ(common::dataPath(views::tileFileLiteral(views::kWorldMapFolder, 2, QStringLiteral("r03c17"))),
              QStringLiteral("maps/worldmap/z1/r03/r03c17.jpg"));
    EXPECT_EQ(common::dataPath(views::tileFileLiteral(views::kCityMapFolder, 4, QStringLiteral("r36c01"))),
              QStringLiteral("maps/townmap/ekbcity/z3/r36/r36c01.jpg"));
}

TEST(TilesTest, WindowFollowsTheOffsets)
{
    const auto grids = views::BuildTileNames();
    views::TileWindow w;
    w.refresh(grids[0], -3 * 384 - 100, -384, 384, 6, 5);
    EXPECT_EQ(w.at(1, 1).name, QStringLiteral("r02c04"));
    EXPECT_EQ(w.at(5, 6).name, QStringLiteral("r06c09"));
    w.refresh(grids[0], 2 * 384 + 5, 0, 384, 6, 5);  // the map's left edge lies inside the picture
    EXPECT_TRUE(w.at(1, 2).name.isEmpty());
    EXPECT_EQ(w.at(1, 3).name, QStringLiteral("r01c01"));
}

TEST(TileCacheTest, SlotOneIsReusedAfter128TilesAndItsCellsReload)
{
    const auto grids = views::BuildTileNames();
    views::TileWindow w;
    views::TileCache cache;
    QStringList loaded;
    auto key = [](const QString& n) { return QStringLiteral("z3/") + n; };
    auto load = [&](int slot, const QString& name) { loaded << QStringLiteral("%1:%2").arg(slot).arg(name); };

    w.refresh(grids[2], 0, 0, 384, 8, 8);  // 64 tiles
    views::LoadVisibleTiles(w, cache, key, load);
    EXPECT_EQ(loaded.size(), 64);
    const uint16_t firstSlot = w.at(1, 1).slot;
    EXPECT_EQ(firstSlot, 1);
    views::LoadVisibleTiles(w, cache, key, load);  // warm: nothing loads again
    EXPECT_EQ(loaded.size(), 64);

    w.refresh(grids[2], -8 * 384, 0, 384, 8, 8);  // 64 more: slots 65..128, NextSlot back at 1
    views::LoadVisibleTiles(w, cache, key, load);
    EXPECT_EQ(cache.NextSlot(), 1);
    EXPECT_EQ(loaded.last(), QStringLiteral("128:r08c16"));

    w.refresh(grids[2], -16 * 384, 0, 384, 1, 1);  // the 129th tile takes slot 1
    views::LoadVisibleTiles(w, cache, key, load);
    EXPECT_EQ(loaded.last(), QStringLiteral("1:r01c17"));
    EXPECT_EQ(cache.find(key(QStringLiteral("r01c01"))), 0);

    // Back at the start: r01c01 is no longer cached and loads again into slot 2's place.
    w.refresh(grids[2], 0, 0, 384, 1, 1);
    views::LoadVisibleTiles(w, cache, key, load);
    EXPECT_EQ(loaded.last(), QStringLiteral("2:r01c01"));
}

TEST(TileCacheTest, CellsPointingAtTheNextSlotLoseIt)
{
    const auto grids = views::BuildTileNames();
    views::TileWindow w;
    views::TileCache cache;
    for (int i = 0; i < 127; ++i)
        cache.take(QStringLiteral("other%1").arg(i));
    w.refresh(grids[0], 0, 0, 384, 2, 1);
    int loads = 0;
    views::LoadVisibleTiles(
        w, cache, [](const QString& n) { return n; }, [&](int, const QString&) { ++loads; });
    // The first cell took slot 128 and the second slot 1; the first cell then pointed at
    // no slot the counter names next, so both keep theirs.
    EXPECT_EQ(w.at(1, 1).slot, 128);
    EXPECT_EQ(w.at(1, 2).slot, 1);
    cache.take(QStringLiteral("x"));  // slot 2
    for (int i = 0; i < 125; ++i)
        cache.take(QStringLiteral("y%1").arg(i));  // up to slot 127; NextSlot is 128
    w.releaseSlot(cache.NextSlot());
    EXPECT_EQ(w.at(1, 1).slot, 0);
    EXPECT_EQ(loads, 2);
}

TEST(MapNodesTest, NeverPastEntry1000)
{
    views::MapNodes nodes;
    for (int i = 0; i < 1005; ++i)
        nodes.append({i, i, 0, QStringLiteral("n")});
    EXPECT_EQ(nodes.MapNodeCount(), 1001);
    EXPECT_EQ(nodes.node(1000).X, 999);
    EXPECT_THROW(nodes.node(1001), common::RangeError);

    QRandomGenerator random(7);
    nodes.createTestNodes(random);
    EXPECT_EQ(nodes.MapNodeCount(), 501);
    for (int i = 1; i <= 500; ++i) {
        const views::MapNode& n = nodes.node(i);
        ASSERT_TRUE(n.X >= -2000 && n.X <= 1999 && n.Y >= -1250 && n.Y <= 1249);
        ASSERT_EQ(n.Name.size(), 12);
        ASSERT_TRUE(n.Name.startsWith(QStringLiteral("vp")));
    }
}

TEST(MapNodesTest, AMarkIsDrawnWhereItWasPut)
{
    for (int level = 2; level <= 4; ++level) {
        const double mpp = views::levelInfo(level).cityMetresPerPixel;
        const QPoint at(1234, 987);
        const views::MapNode n = views::MapNodes::markAt(at, level, -1500, -700, mpp);
        const QPoint back = views::MapNodes::nodePoint(n, level, -1500, -700, mpp);
        EXPECT_LE((back - at).manhattanLength(), 2) << level;
    }
    // The zero point at level 2 with zero offsets: (2128, 1614).
    EXPECT_EQ(views::MapNodes::nodePoint({}, 2, 0, 0, 2.08859), QPoint(2128, 1614));
}

TEST(MapViewTest, LevelChoiceMiniMapAndWheel)
{
    views::MapView v;
    v.setupViewport({1400, 900});
    EXPECT_EQ(v.WindowCols, 6);
    EXPECT_EQ(v.WindowRows, 5);
    const QSize panel(1000, 700);
    v.chooseLevel(views::kWorldMap, 2, panel);
    // (1000 + 768) div 2 − 2304 − (2304 − 1658) and (700 + 768) div 2 − 1101.
    EXPECT_EQ(v.MapOffsetX, 884 - 2304 - 646);
    EXPECT_EQ(v.MapOffsetY, 734 - 1101);
    EXPECT_EQ(v.MapWidth, 9216);  // the names were built; the Z button sets the level's size
    v.applyLevelSizes(panel);
    EXPECT_EQ(v.MapWidth, 3840);
    EXPECT_EQ(v.ViewMarkerW, 104);  // round(1000 / 3840 × 400)
    EXPECT_EQ(v.ViewMarkerH, 68);  // round(700 / 3072 × 300)

    v.miniMapClick({200, 150});
    EXPECT_EQ(v.MapOffsetX, -int(views::roundEven((200 - 52) / 400.0 * 3840)));
    EXPECT_EQ(v.miniMapFrame().topLeft(), QPoint(148, 116));

    v.chooseLevel(views::kCityMap, 3, panel);
    EXPECT_EQ(v.MapFolder, views::kCityMapFolder);
    EXPECT_EQ(v.MapWidth, 13824);
    EXPECT_DOUBLE_EQ(v.MetresPerPixel, 1.04465);

    // The wheel: each notch away multiplies by 1.1; above 5 the scale starts again at 1
    // and the step counter rises.
    views::MapView w;
    for (int i = 0; i < 16; ++i)
        w.wheelNotch(+1, {0, 0});
    EXPECT_NEAR(w.ComposeScale, 4.594973, 1e-5);
    EXPECT_EQ(w.scaleText(), QStringLiteral("459%"));
    EXPECT_EQ(w.WheelStep, 1);
    w.wheelNotch(+1, {0, 0});
    EXPECT_EQ(w.ComposeScale, 1.0);
    EXPECT_EQ(w.WheelStep, 2);
    EXPECT_EQ(w.wheelFactorText(), QStringLiteral("200%"));
    for (int i = 0; i < 60; ++i)
        w.wheelNotch(-1, {0, 0});
    EXPECT_EQ(w.WheelStep, 1);
    EXPECT_DOUBLE_EQ(w.ComposeScale, 0.1);  // at step 1 the scale stops at 0.1
    EXPECT_EQ(w.scaleText(), QStringLiteral("10%"));
    w.applyComposeScale();
    EXPECT_DOUBLE_EQ(w.OverlayScale, 0.125);

    // The point under the pointer stays: offset + pointer / scale is kept.
    views::MapView z;
    z.MapOffsetX = -1000;
    z.wheelNotch(+1, {550, 0});
    EXPECT_NEAR(550 / 1.1 - z.MapOffsetX, 550 + 1000, 1.0);
}

TEST(TownsFileTest, ShippedListHas8450HomeTownsFirst)
{
    QFile f(testsupport::sourcePath(QStringLiteral("skeleton/maps/towns.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 8451);  // the last line end makes an empty piece
    EXPECT_TRUE(lines.last().isEmpty());
    int homeRun = 0;
    bool homeEnded = false;
    for (int i = 0; i < 8450; ++i) {
        const QByteArray& l = lines[i];
        ASSERT_TRUE(l.endsWith('\r')) << i;
        ASSERT_LE(l.size() - 1, 255) << i;
        const QString text = common::fromCp1251(l.chopped(1));
        ASSERT_EQ(common::toCp1251(text), l.chopped(1)) << i;  // nothing outside Windows-1251
        const bool home = views::WorldTowns::isHomeCountry(common::GetField(text, QLatin1Char(';'), 2));
        if (home) {
            ASSERT_FALSE(homeEnded) << "home town after the others at line " << i + 1;
            ++homeRun;
        } else {
            homeEnded = true;
        }
    }
    EXPECT_EQ(homeRun, 999);

    testsupport::WorkDir wd;
    wd.writeFile(QStringLiteral("maps/towns.csv"), bytes);
    views::WorldTowns towns;
    towns.LoadTowns();
    EXPECT_TRUE(towns.TownsLoaded());
    int ekb = 0;
    for (int k = 1; k <= views::kTownCount; ++k)
        if (towns.town(k).Name == views::kEkaterinburg)
            ekb = k;
    ASSERT_GT(ekb, 0);
    EXPECT_NEAR(towns.town(ekb).Latitude, 56.85, 0.01);
    EXPECT_NEAR(towns.town(ekb).Longitude, 60.61, 0.01);
    EXPECT_EQ(towns.town(1).Name, qs("Москва"));
    // Home numbers are line numbers, and the chat rooms are the 700 largest home towns.
    EXPECT_EQ(towns.homeTownRows()[ekb - 1].line, ekb);
    EXPECT_GE(towns.town(700).Population, towns.town(701).Population);
    EXPECT_FALSE(towns.chatTownRoom(700).Name.isEmpty());
}

}  // namespace
