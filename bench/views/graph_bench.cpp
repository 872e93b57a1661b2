// How long the pictures of the base graph and the node pyramid take: the graph is redrawn on
// every other mouse move while dragging and on every 10 ms zoom step, the pyramid on every resize.
#include <QImage>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "views/basegraph.h"
#include "views/draw/graphpainter.h"
#include "views/draw/pyramidpainter.h"
#include "views/pyramid.h"

namespace {

// One redraw of the surface as the view makes it: positions, grid, nodes and names.
void BM_GraphRedraw(benchmark::State& state)
{
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QRandomGenerator random(1);
    views::BaseGraph graph;
    graph.BuildGraphModel(size, random);
    graph.GraphScale = state.range(2) / 10.0;  // 1.0: category names; 2.0: every name
    QImage surface(size, QImage::Format_RGB32);
    for (auto _ : state) {
        graph.layoutNodes();
        views_draw::DrawGraphBackground(surface);
        views_draw::drawGraphNodes(surface, graph);
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_GraphRedraw)
    ->Args({540, 690, 10})
    ->Args({1280, 800, 10})
    ->Args({1280, 800, 20})
    ->Unit(benchmark::kMicrosecond);

// The click test over the model's nodes, as every press and release runs it.
void BM_GraphClickTest(benchmark::State& state)
{
    QRandomGenerator random(1);
    views::BaseGraph graph;
    graph.BuildGraphModel(QSize(1280, 800), random);
    graph.layoutNodes();
    for (auto _ : state)
        benchmark::DoNotOptimize(graph.nodeAt(QPoint(5, 5)));
}
BENCHMARK(BM_GraphClickTest);

// The pyramid for the contacts tab's usual picture and for a large one.
void BM_DrawPyramid(benchmark::State& state)
{
    QRandomGenerator random(1);
    views::NodePyramid pyramid;
    pyramid.BuildPyramid(random);
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(views_draw::DrawPyramid(pyramid, size).constBits());
}
BENCHMARK(BM_DrawPyramid)->Args({720, 500})->Args({1272, 480})->Args({1900, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace
