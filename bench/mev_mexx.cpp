// MEXX on its constrained test problems at several tolerances: the pendulum
// and Andrews' squeezing mechanism, each with and without the position-level
// constraints.  Each run integrates from the start to the end point in one
// problem; the counters give the steps (attempts), the rejected ones, the
// model evaluations of the half-explicit steps and projections (NFE), the
// Jacobians (NJE; each one is also one LU factorisation of the projection
// matrix, and one of the multiplier matrix), the relative error of the
// positions against the reference (err_rel) and the constraint drift at the
// end (drift: the largest velocity- or position-level residual, also where
// the position constraints were not projected).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "simrun/integrator_services.h"
#include "tests/integrators/mexx_problems.h"

using namespace mexx_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

void runMexx(benchmark::State& state, MexxCase (*make)(), bool positionConstraints)
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const MexxCase c = make();
    for (auto _ : state) {
        MexxRunner r(c, tol, tol, positionConstraints);
        benchmark::DoNotOptimize(r.integrateTo(c.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    MexxRunner r(c, tol, tol, positionConstraints);
    const int32_t idid = r.integrateTo(c.tend);
    if (idid != 2)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    double err = 0;
    for (size_t i = 0; i < c.qend.size(); ++i)
        err = std::max(err, std::fabs(r.y[i] - c.qend[i]) / (1 + std::fabs(c.qend[i])));
    state.counters["steps"] = r.steps();
    state.counters["rejected"] = r.istat[12];
    state.counters["NFE"] = r.evaluations();
    state.counters["NJE"] = r.jacobians();
    state.counters["LU"] = r.jacobians();
    state.counters["err_rel"] = err;
    state.counters["drift"] = constraintResidual(r, c.dims.npc);
}

MexxCase pendulum() { return pendulumCase(3); }

} // namespace

#define MEV_MEXX_BENCH(name, make, positionConstraints)                                                      \
    BENCHMARK_CAPTURE(runMexx, name, make, positionConstraints)                                              \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 10, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)

MEV_MEXX_BENCH(pendulum_position, pendulum, true);
MEV_MEXX_BENCH(pendulum_velocity_only, pendulum, false);
MEV_MEXX_BENCH(andrews_position, andrewsCase, true);
MEV_MEXX_BENCH(andrews_velocity_only, andrewsCase, false);
