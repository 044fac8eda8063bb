// Benchmarks of the model's linear systems and array products: a system of
// order n factored and solved on the LU path (well conditioned), on the QR
// path (LU forbidden, and rank deficient after a refused LU), a solve with
// held factors, and the matrix products of the array runtime.
#include "model/arrays/array_buffers.h"
#include "model/arrays/array_ops.h"
#include "model/solvers/linear_systems.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// A column-major n x n matrix: diagonally dominant, or of rank n/2.
std::vector<double> matrix(int32_t n, bool deficient)
{
    std::mt19937 gen(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> a(static_cast<size_t>(n) * n, 0.0);
    if (!deficient) {
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                a[i + static_cast<size_t>(j) * n] = u(gen) + (i == j ? n : 0.0);
        return a;
    }
    const int32_t r = n / 2;
    std::vector<double> left(static_cast<size_t>(n) * r), right(static_cast<size_t>(r) * n);
    for (auto& v : left)
        v = u(gen);
    for (auto& v : right)
        v = u(gen);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t k = 0; k < r; ++k)
            for (int32_t i = 0; i < n; ++i)
                a[i + static_cast<size_t>(j) * n] += left[i + static_cast<size_t>(k) * n] * right[k + j * r];
    return a;
}

struct System {
    int32_t n;
    std::vector<double> a, b, x, work;
    std::vector<int32_t> iw, flags;
    int32_t state = 0, status = 0;
    System(int32_t order, bool deficient)
        : n(order), a(matrix(order, deficient)), b(order), x(order),
          work(static_cast<size_t>(order) * (order + 6)), iw(order + 1), flags(order)
    {
        // A consistent right-hand side: A times a vector of ones.
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                b[i] += a[i + static_cast<size_t>(j) * n];
    }
    void solve(int32_t mode)
    {
        x = b;
        const int32_t systemNumber = 1;
        const double tol = kLinearSystemTolerance;
        factorSolveLinearSystem(&mode, a.data(), &n, &n, x.data(), &tol, iw.data(), work.data(), flags.data(),
                                &state, &status, &systemNumber, nullptr, nullptr);
    }
};

// Factor and solve anew at every iteration.
void factorSolve(benchmark::State& state, bool deficient, int32_t mode)
{
    System s(static_cast<int32_t>(state.range(0)), deficient);
    for (auto _ : state) {
        s.state = 0;
        s.solve(mode);
        benchmark::DoNotOptimize(s.x.data());
    }
    state.counters["status"] = s.status;
}

void luPath(benchmark::State& state) { factorSolve(state, false, 0); }
void qrPath(benchmark::State& state) { factorSolve(state, false, lsNoLU); }
void rankDeficient(benchmark::State& state) { factorSolve(state, true, 0); }

// One factorisation, then solves with the held factors.
void heldFactors(benchmark::State& state, bool deficient)
{
    System s(static_cast<int32_t>(state.range(0)), deficient);
    s.solve(0);
    for (auto _ : state) {
        s.solve(0);
        benchmark::DoNotOptimize(s.x.data());
    }
    state.counters["status"] = s.status;
}

void heldLU(benchmark::State& state) { heldFactors(state, false); }
void heldQR(benchmark::State& state) { heldFactors(state, true); }

#define ORDERS ->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMicrosecond)
BENCHMARK(luPath) ORDERS;
BENCHMARK(qrPath) ORDERS;
BENCHMARK(rankDeficient) ORDERS;
BENCHMARK(heldLU) ORDERS;
BENCHMARK(heldQR) ORDERS;

// An operation on arrays of the work buffers: make builds the operands,
// run the result; the result is released after every iteration.
template <class Make, class Run> void onWorkBuffers(benchmark::State& state, Make make, Run run)
{
    ResetMarks();
    const auto operands = make(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        const ArrayMark mark = PushMark();
        benchmark::DoNotOptimize(run(operands).data);
        PopMark(mark);
    }
    ResetMarks();
}

void realMatMul(benchmark::State& state)
{
    onWorkBuffers(
        state,
        [](int32_t n) {
            return std::pair{RealFillTemporary(0.5, 2, n, n), RealFillTemporary(0.25, 2, n, n)};
        },
        [](const auto& ab) { return RealMatMulTemporary(ab.first, ab.second); });
}

void realMatVec(benchmark::State& state)
{
    onWorkBuffers(
        state,
        [](int32_t n) {
            return std::pair{RealFillTemporary(0.5, 2, n, n), RealFillTemporary(0.25, 1, n)};
        },
        [](const auto& av) { return RealMatVecTemporary(av.first, av.second); });
}

void integerMatMul(benchmark::State& state)
{
    onWorkBuffers(
        state,
        [](int32_t n) {
            return std::pair{IntegerFillTemporary(3, 2, n, n), IntegerFillTemporary(5, 2, n, n)};
        },
        [](const auto& ab) { return IntegerMatMulTemporary(ab.first, ab.second); });
}

void realInverse(benchmark::State& state)
{
    onWorkBuffers(
        state,
        [](int32_t n) {
            RealArray a = RealTemporaryMatrix(n, n);
            const std::vector<double> m = matrix(n, false);
            std::copy(m.begin(), m.end(), a.data);
            return a;
        },
        [](RealArray a) { return RealInverse(a); });
}

BENCHMARK(realMatMul)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(realMatVec)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(integerMatMul)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(realInverse)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
