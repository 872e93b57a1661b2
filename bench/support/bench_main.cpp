// The main of the benchmarks that draw: an application object on main's stack (offscreen
// unless QT_QPA_PLATFORM says otherwise), then Google Benchmark. Built twice: with Qt Widgets
// for benchmarks that run windows, with Qt Gui alone for those that only paint.
#include <benchmark/benchmark.h>

#ifdef NORVANE_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
