// GRK4T on the ODE test problems of LSODE at several tolerances: a linear
// system, the harmonic oscillator, Robertson's kinetics, the heat equation
// and a problem that is stiff only in the middle of the interval, each with
// the analytic and with the difference Jacobian where the problem has one.
// Each run integrates from the start to the end point in one problem; the
// counters give the accepted steps, right-hand side evaluations (NFE),
// Jacobians (NJE), LU factorisations (LU, one per attempt) and the error at
// the end point, scaled by the tolerances (err_tol = max |y - ref| /
// (rtol*|ref| + atol)) and absolute (err_abs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "simrun/integrator_services.h"
#include "tests/integrators/grk4t_problems.h"

using namespace grk4t_test;
using namespace lsode_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

void runGrk4t(benchmark::State& state, OdeProblem (*make)(), bool analytic)
{
    const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const double atol = rtol * 1e-4;
    const OdeProblem p = make();
    for (auto _ : state) {
        Grk4tRunner r(p, rtol, atol, analytic);
        benchmark::DoNotOptimize(r.integrateTo(p.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    // Counters from one more run, outside the timing.
    Grk4tRunner r(p, rtol, atol, analytic);
    const int32_t idid = r.integrateTo(p.tend);
    if (idid != 2 && idid != 3)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    double errAbs = 0;
    for (size_t i = 0; i < p.yend.size(); ++i)
        errAbs = std::max(errAbs, std::fabs(r.y[i] - p.yend[i]));
    state.counters["steps"] = r.steps();
    state.counters["rejected"] = r.rejected();
    state.counters["NFE"] = r.evaluations();
    state.counters["NJE"] = r.jacobians();
    state.counters["LU"] = r.factorisations();
    state.counters["err_tol"] = scaledError(r.y, p.yend, rtol, atol);
    state.counters["err_abs"] = errAbs;
}

} // namespace

#define MEV_GRK4T_BENCH(name, make, analytic)                                                                \
    BENCHMARK_CAPTURE(runGrk4t, name, make, analytic)                                                        \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 10, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)

MEV_GRK4T_BENCH(linear_jacobian, linearProblem, true);
MEV_GRK4T_BENCH(linear_differences, linearProblem, false);
MEV_GRK4T_BENCH(oscillator_differences, oscillatorProblem, false);
MEV_GRK4T_BENCH(robertson_jacobian, robertsonProblem, true);
MEV_GRK4T_BENCH(robertson_differences, robertsonProblem, false);
MEV_GRK4T_BENCH(heat_jacobian, heatProblem, true);
MEV_GRK4T_BENCH(heat_differences, heatProblem, false);
MEV_GRK4T_BENCH(stiff_phase_differences, stiffPhaseProblem, false);
