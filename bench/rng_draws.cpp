// Speed of the random generator and of the law draws built on it.
#include "level0/engine/law_draw.h"
#include "level0/engine/rng.h"

#include <benchmark/benchmark.h>

// The first two benchmarks each build their own KISS_RNG from -1 outside the timed loop, while the
// law benchmark reseeds the shared current_generator with -1 before its loop. DoNotOptimize keeps
// the otherwise unused draws from being removed.
static void BM_KissDraw(benchmark::State& state)
{
    KISS_RNG g(-1);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.draw());
}
BENCHMARK(BM_KissDraw);

static void BM_SaveRestore(benchmark::State& state)
{
    KISS_RNG g(-1);
    for (auto _ : state) {
        g.save_state();
        benchmark::DoNotOptimize(g.draw());
        g.restore_state();
    }
}
BENCHMARK(BM_SaveRestore);

// One draw of each law kind, with typical parameters.
static void BM_LawDraw(benchmark::State& state)
{
    // The law kind indexes both tables: row k holds the parameters and counts[k] says how many of
    // its four slots are given, the others being zero. Kind 6 passes {0, 10, 5} with a count of 3.
    static const double params[15][4] = {{},     {2},        {1, 0, 10, 2}, {10, 5},        {1, 0.5, 2, 1},
                                         {0, 1}, {0, 10, 5}, {1, 2},        {0, 1, 2},      {0, 1, 2, 3},
                                         {5, 1}, {2, 3},     {1, 10, 2},    {2, 0, 1, 3.5}, {2, 3, 0, 1}};
    static const uint32_t counts[15] = {0, 1, 4, 2, 4, 2, 3, 2, 3, 4, 2, 2, 3, 4, 4};
    const int32_t kind = static_cast<int32_t>(state.range(0));
    current_generator->seed(-1);
    for (auto _ : state) {
        double acc = 0.0;
        benchmark::DoNotOptimize(draw_from_law(kind, params[kind], counts[kind], 1, &acc));
        benchmark::DoNotOptimize(acc);
    }
}
// DenseRange includes both ends, so kinds 1 to 14 run and the empty row 0 only keeps the index
// equal to the kind.
BENCHMARK(BM_LawDraw)->DenseRange(1, 14);
