// Map benchmarks over the pack the build drew (build/skeleton/maps) and the shipped town list.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>

#include "common/paths.h"
#include "views/map/mapdraw.h"
#include "views/map/tilestore.h"
#include "views/mapview.h"
#include "views/townlinks.h"
#include "views/towns.h"

namespace {

// A screen of 1920 x 1080: a window of 8 x 5 tiles.
constexpr QSize kScreen{1920, 1080};
constexpr QSize kPanel{1500, 950};

// The benchmarks read the map pack that the build lays out.
void enterSkeleton() { QDir::setCurrent(QStringLiteral(NORVANE_BINARY_DIR "/skeleton")); }

void loadWindow(views::MapView& v, views_map::TileStore& store)
{
    v.RefreshTileWindow();
    views::LoadVisibleTiles(
        v.window, v.cache, [&](const QString& n) { return v.tileFile(n); },
        [&](int slot, const QString& n) { store.load(slot, common::dataPath(v.tileFile(n))); });
    store.waitForLoads(60000);
}

// Composing the whole window from tiles already in the cache (goal: well under 100 ms).
void BM_ComposeWindowWarm(benchmark::State& state)
{
    enterSkeleton();
    views::MapView v;
    v.setupViewport(kScreen);
    v.chooseLevel(views::kWorldMap, 3, kPanel);
    views_map::TileStore store;
    loadWindow(v, store);
    QImage picture(v.pictureSize(), QImage::Format_RGB32);
    views_map::ComposeOptions o;
    o.grey = state.range(0) != 0;
    for (auto _ : state) {
        views_map::composeTiles(picture, v.window, store, o);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(o.grey ? "grey" : "colour");
}
BENCHMARK(BM_ComposeWindowWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A level change with nothing cached: the window's JPEG tiles decoded and composed (goal: under 500 ms).
void BM_LevelChangeColdCache(benchmark::State& state)
{
    enterSkeleton();
    for (auto _ : state) {
        views::MapView v;
        v.setupViewport(kScreen);
        views_map::TileStore store;
        v.chooseLevel(views::kWorldMap, int(state.range(0)), kPanel);
        loadWindow(v, store);
        QImage picture(v.pictureSize(), QImage::Format_RGB32);
        views_map::composeTiles(picture, v.window, store, {});
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_LevelChangeColdCache)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The overlay of all 8450 towns: positions, markers and labels with their test.
void BM_TownOverlay(benchmark::State& state)
{
    enterSkeleton();
    views::WorldTowns towns;
    towns.LoadTowns(QStringLiteral(NORVANE_SOURCE_DIR "/skeleton/maps/towns.csv"));
    views::TownLinks links;
    views::MapView v;
    v.setupViewport(kScreen);
    const int level = int(state.range(0));
    QImage picture(level == 1 ? QSize(2304, 1792) : v.pictureSize(), QImage::Format_RGB32);
    views_map::OverlayInput in;
    in.level = level;
    in.panel = kPanel;
    in.box = kPanel;
    if (level > 1) {
        v.chooseLevel(views::kWorldMap, level, kPanel);
        in.mapOffsetX = v.MapOffsetX;
        in.mapOffsetY = v.MapOffsetY;
        in.picturePos = v.alignedPicturePos();
    }
    in.degrees = true;
    int labelled = 0;
    for (auto _ : state) {
        picture.fill(QColor(36, 74, 112));
        labelled = views_map::drawTowns(picture, towns, links, in).labelled;
    }
    state.counters["labels"] = labelled;
}
BENCHMARK(BM_TownOverlay)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
