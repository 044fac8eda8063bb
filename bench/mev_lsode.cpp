// LSODE ("LSODE1": Adams, "LSODE2": BDF) and LSODAR on their test problems at
// several tolerances: a linear system, the harmonic oscillator, Robertson's
// kinetics, the heat equation (dense and banded) and a problem that is stiff
// only in the middle of the interval.  Each run integrates from the start to
// the end point in one problem; the counters give the steps, right-hand side
// evaluations (NFE), Jacobians (NJE; each one is also one LU factorisation),
// and the error at the end point, scaled by the tolerances
// (err_tol = max |y - ref| / (rtol*|ref| + atol)) and absolute (err_abs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "simrun/integrator_services.h"
#include "tests/integrators/lsode_problems.h"

using namespace lsode_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

// Method flag of LSODE (10, 21, 22, 24, 25) or 0 for LSODAR (automatic
// switching; BDF with a difference Jacobian).
struct Variant {
    OdeProblem (*make)();
    int32_t mf;
};

OdeRunner makeRunner(const OdeProblem& p, const Variant& v, double rtol, double atol)
{
    OdeRunner r(p, rtol, atol, v.mf == 0);
    if (v.mf != 0)
        r.method(v.mf, p);
    return r;
}

void runLsode(benchmark::State& state, Variant v)
{
    const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const double atol = rtol * 1e-4;
    const OdeProblem p = v.make();
    for (auto _ : state) {
        OdeRunner r = makeRunner(p, v, rtol, atol);
        benchmark::DoNotOptimize(r.integrateTo(p.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    // Counters from one more run, outside the timing.
    OdeRunner r = makeRunner(p, v, rtol, atol);
    const int32_t idid = r.integrateTo(p.tend);
    if (idid != 3)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    double errAbs = 0;
    for (size_t i = 0; i < p.yend.size(); ++i)
        errAbs = std::max(errAbs, std::fabs(r.y[i] - p.yend[i]));
    state.counters["steps"] = r.steps();
    state.counters["NFE"] = r.evaluations();
    state.counters["NJE"] = r.jacobians();
    state.counters["LU"] = r.jacobians();
    state.counters["err_tol"] = scaledError(r.y, p.yend, rtol, atol);
    state.counters["err_abs"] = errAbs;
}

} // namespace

#define MEV_LSODE_BENCH(name, ...)                                                                           \
    BENCHMARK_CAPTURE(runLsode, name, Variant{__VA_ARGS__})                                                  \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 10, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)

MEV_LSODE_BENCH(lsode1_linear, linearProblem, 10);
MEV_LSODE_BENCH(lsode1_oscillator, oscillatorProblem, 10);
MEV_LSODE_BENCH(lsode2_linear_jacobian, linearProblem, 21);
MEV_LSODE_BENCH(lsode2_robertson_jacobian, robertsonProblem, 21);
MEV_LSODE_BENCH(lsode2_robertson_differences, robertsonProblem, 22);
MEV_LSODE_BENCH(lsode2_heat_dense_differences, heatProblem, 22);
MEV_LSODE_BENCH(lsode2_heat_band_differences, heatProblem, 25);
MEV_LSODE_BENCH(lsodar_oscillator, oscillatorProblem, 0);
MEV_LSODE_BENCH(lsodar_robertson, robertsonProblem, 0);
MEV_LSODE_BENCH(lsodar_stiff_phase, stiffPhaseProblem, 0);
