// Benchmarks of the matrix-file library and of trajectory evaluation: writing
// and reading a result-sized matrix in both forms, appending rows with the
// header rewrite, and evaluating a signal while the abscissa moves forward.
#include "simrun/matfile/amatrix.h"
#include "simrun/trajectory/trajectory.h"
#include "simrun/trajectory/trajectory_interp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The folder is created by the first call and shared by later ones, so two calls with the same
// name give the same path and the later writer reuses that file.
std::string scratch(const char* name)
{
    static const std::string folder = [] {
        // Must be a writable array, since mkdtemp replaces the X's in place, and static, since the
        // exit handler reads the finished name after this lambda has returned.
        static char pattern[] = "/tmp/mev_bench_XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(pattern); });
        return std::string(pattern);
    }();
    return folder + "/" + name;
}

// Name and values are allocated with malloc and not freed here; the caller releases the matrix
// with amatFree.
amatrix doubles(int32_t nrow, int32_t ncol)
{
    auto* v = static_cast<double*>(std::malloc(sizeof(double) * nrow * ncol));
    // The offset 3 keeps the divisor nonzero at k = 0. The first values are 0.3333... and 0.251,
    // so the text form has to handle long fractions too.
    for (int64_t k = 0; k < static_cast<int64_t>(nrow) * ncol; ++k)
        v[k] = 0.001 * k + 1.0 / (k + 3);
    amatrix m;
    char* name = static_cast<char*>(std::malloc(5));
    std::snprintf(name, 5, "data");
    amatSet(name, nrow, ncol, doubleMatrix, v, &m);
    return m;
}

void writeRead(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    amatrix m = doubles(10000, 20);
    const std::string file = scratch(format ? "w.mat" : "w.txt");
    for (auto _ : state) {
        amatWriteMatrix(file.c_str(), format, m);
        amatrix back;
        amatInit(&back);
        amatReadMatrix(file.c_str(), &back);
        // Released inside the timed loop, as every pass reads into a newly initialised matrix.
        amatFree(&back);
    }
    // Items are matrix elements, 200000 per pass, each written once and read once.
    state.SetItemsProcessed(state.iterations() * 10000 * 20);
    amatFree(&m);
}
BENCHMARK(writeRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void appendRows(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    const std::string file = scratch(format ? "r.mat" : "r.txt");
    double row[20] = {0};
    for (auto _ : state) {
        // Each pass covers a whole file: open, 1000 appended rows of 20 values, close. Items are
        // therefore rows, not elements.
        amatOutFile out;
        amatPutOpen(file.c_str(), format, 1, nullptr, nullptr, nullptr, &out);
        amatPutRinit(&out, "rows", 20, doubleMatrix);
        for (int r = 0; r < 1000; ++r) {
            row[0] = r;
            amatPutRdouble(&out, row);
        }
        amatPutRclose(&out);
        amatPutClose(&out);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(appendRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void evaluateForward(benchmark::State& state)
{
    const auto interpolation = static_cast<int32_t>(state.range(0));
    const int32_t n = 100000;
    Atrajectory* t = atrajNew(1, 1);
    // The matrices that come with the new trajectory are freed before amatSet fills their places;
    // the same is done for name and info below.
    amatFree(&t->data[0]);
    auto* v = static_cast<double*>(std::malloc(sizeof(double) * n * 2));
    for (int32_t i = 0; i < n; ++i) {
        v[i] = i;
        // Stored by columns: the abscissa 0 to n - 1 comes first, then a sawtooth from 0 to 3 with
        // period 7.
        v[i + n] = (i % 7) * 0.5;
    }
    char* name = static_cast<char*>(std::malloc(7));
    std::snprintf(name, 7, "data_1");
    amatSet(name, n, 2, doubleMatrix, v, &t->data[0]);
    amatFree(&t->name);
    char** rows = amatTextGen("s", 2);
    amatSet(static_cast<char*>(std::calloc(5, 1)), 2, 2, charMatrix, rows, &t->name);
    amatFree(&t->info);
    auto* info = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * 8));
    // Taken by columns, the second row reads 1, 2, interpolation, 0, so the benchmark argument
    // affects the sawtooth signal.
    const int32_t values[8] = {1, 1, 1, 2, 0, interpolation, 0, 0};
    for (int k = 0; k < 8; ++k)
        info[k] = values[k];
    amatSet(static_cast<char*>(std::calloc(9, 1)), 2, 4, integerMatrix, info, &t->info);
    atrajEvalInit(t, nullptr, 0, 0);
    double out[2];
    double x = 0;
    for (auto _ : state) {
        x += 0.37;
        // Keeps x below the last abscissa, 99999. With steps of 0.37 the wrap comes at step
        // 270268, and the evaluation is initialised again because x jumps backwards.
        if (x >= n - 1)
            x = 0, atrajEvalInit(t, nullptr, 0, 0);
        atrajEvalD(t, x, out);
        benchmark::DoNotOptimize(out[1]);
    }
    state.SetItemsProcessed(state.iterations());
    atrajDelete(t);
}
BENCHMARK(evaluateForward)->Arg(0)->Arg(2)->Arg(4);

} // namespace
