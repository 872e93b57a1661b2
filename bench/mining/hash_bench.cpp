// Hashes per second: the plain THashCart on 32-byte inputs, and the miner's step
// (Hex128 text of the counter, hash, LevelOf) by the plain and the fast path.
#include "mining/hashcart.h"
#include "mining/hashlevel.h"
#include "mining/minerhash.h"

#include <benchmark/benchmark.h>

using namespace mining;

static void BM_HashCart32Bytes(benchmark::State& state)
{
    THashCart h(5);
    common::Words128 counter = {0x1234, 7, 0, 0};
    char text[32];
    for (auto _ : state) {
        common::hex128Into(counter, text);
        h.Hash(text, 32);
        benchmark::DoNotOptimize(h.hashWords());
        ++counter[0];
    }
    state.counters["hashes/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HashCart32Bytes)->MinTime(1.0);

// The miner's step done the plain way: what the fast path has to beat.
static void BM_MinerStepPlain(benchmark::State& state)
{
    THashCart h(5);
    common::Words128 counter = {0, 3, 0, 0};
    char text[32];
    int levels = 0;
    for (auto _ : state) {
        common::hex128Into(counter, text);
        h.Hash(text, 32);
        levels += LevelOf(h.hashWords());
        counter = addToCounter(counter, 1);
    }
    benchmark::DoNotOptimize(levels);
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MinerStepPlain)->MinTime(1.0);

static void BM_MinerStepFast(benchmark::State& state)
{
    const auto code = state.range(0) == 0 ? TMinerHasher::LaneCode::Best : TMinerHasher::LaneCode::Sse2;
    state.SetLabel(code == TMinerHasher::LaneCode::Sse2 ? "SSE2" : TMinerHasher::hasAvx2() ? "AVX2" : "SSE2 (no AVX2)");
    TMinerHasher hasher(5, code);
    common::Words128 counter = {0, 3, 0, 0};
    int levels = 0;
    for (auto _ : state) {
        levels += hasher.step(counter).level;
        counter = addToCounter(counter, 1);
    }
    benchmark::DoNotOptimize(levels);
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MinerStepFast)->Arg(0)->Arg(1)->MinTime(1.0);
