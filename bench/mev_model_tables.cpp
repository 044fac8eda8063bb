// Table lookups and delay buffers of the model library: lookups per second
// (items_per_second) for 1-D and 2-D tables, linear and spline, with
// arguments that move monotonically (the cached interval is near) or at
// random; time-table lookups; delay stores and reads per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/delays/delay_buffers.h"
#include "model/messages/model_messages.h"
#include "model/tables/table_interpolation.h"
#include "model/tables/table_registry.h"

namespace {

constexpr int32_t kRows = 200, kColumns = 50;

// A 1-D table of kRows points (x, sin x) and a 2-D table on a kRows x
// kColumns grid, row by row.
const std::vector<double>& curve()
{
    static const std::vector<double> data = [] {
        std::vector<double> d;
        for (int32_t i = 0; i < kRows; ++i) {
            d.push_back(0.1 * i);
            d.push_back(std::sin(0.1 * i));
        }
        return d;
    }();
    return data;
}
const std::vector<double>& grid()
{
    static const std::vector<double> data = [] {
        std::vector<double> d(static_cast<size_t>(kRows + 1) * (kColumns + 1), 0);
        for (int32_t j = 1; j <= kColumns; ++j)
            d[j] = 0.2 * j;
        for (int32_t i = 1; i <= kRows; ++i) {
            d[static_cast<size_t>(i) * (kColumns + 1)] = 0.1 * i;
            for (int32_t j = 1; j <= kColumns; ++j)
                d[static_cast<size_t>(i) * (kColumns + 1) + j] = std::sin(0.1 * i) * std::cos(0.2 * j);
        }
        return d;
    }();
    return data;
}

// Arguments across the table: in increasing order, or shuffled.
std::vector<double> arguments(double top, bool random)
{
    std::vector<double> u(4096);
    for (size_t k = 0; k < u.size(); ++k)
        u[k] = top * static_cast<double>(k) / static_cast<double>(u.size());
    if (random)
        std::shuffle(u.begin(), u.end(), std::mt19937(7));
    return u;
}

void Lookup1D(benchmark::State& state)
{
    const double type = static_cast<double>(state.range(0));
    const std::vector<double> u = arguments(0.1 * (kRows - 1), state.range(1) != 0);
    runInModelTrap([&] {
        tableFreeAll();
        const double id = vrdTableInit(1, type, nullptr, nullptr, curve().data(), kRows, 2, 0);
        size_t k = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(tableIpo1(id, 2, u[k]));
            k = (k + 1) % u.size();
        }
    });
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(type == 0 ? "linear" : "spline") +
                   (state.range(1) != 0 ? " random" : " monotone"));
}
BENCHMARK(Lookup1D)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

void Lookup2D(benchmark::State& state)
{
    const double type = static_cast<double>(state.range(0));
    const std::vector<double> u1 = arguments(0.1 * kRows, state.range(1) != 0);
    const std::vector<double> u2 = arguments(0.2 * kColumns, state.range(1) != 0);
    runInModelTrap([&] {
        tableFreeAll();
        const double id = vrdTableInit(2, type, nullptr, nullptr, grid().data(), kRows + 1, kColumns + 1, 0);
        size_t k = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(tableIpo2(id, u1[k], u2[(k * 7) % u2.size()]));
            k = (k + 1) % u1.size();
        }
    });
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(type == 0 ? "linear" : "spline") +
                   (state.range(1) != 0 ? " random" : " monotone"));
}
BENCHMARK(Lookup2D)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

void TimeTable(benchmark::State& state)
{
    const std::vector<double> t = arguments(0.1 * (kRows - 1), false);
    runInModelTrap([&] {
        tableFreeAll();
        const double id = vrdTableInit(0, static_cast<double>(state.range(0)), nullptr, nullptr,
                                       curve().data(), kRows, 2, 0);
        size_t k = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(tableTimeIpo(id, 2, t[k], 1));
            if (++k == t.size()) {
                k = 0;
                tableRecord(static_cast<int32_t>(id)).rowIndex = 1;
            }
        }
    });
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) == 0 ? "linear" : "spline");
}
BENCHMARK(TimeTable)->Arg(0)->Arg(1);

// One store and one read per item: a continuous delay of 0.5 sampled every
// 0.001, and a derivative.
void DelayStoreAndRead(benchmark::State& state)
{
    runInModelTrap([&] {
        delayFreeAll();
        const double delay = delayCreate(0.5, 2000, 0, 0);
        const double derivative = derivativeCreate(0, 0);
        double t = 0;
        for (auto _ : state) {
            t += 0.001;
            benchmark::DoNotOptimize(delayContinuous(delay, 0.5, t, t * t));
            benchmark::DoNotOptimize(derivativeOf(derivative, t, t * t));
        }
        delayFreeAll();
    });
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(DelayStoreAndRead);

} // namespace
