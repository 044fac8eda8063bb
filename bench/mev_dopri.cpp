// DOPRI5 and DOPRI8 at several tolerances and the fixed-step methods
// (EULER, RKFIX2, RKFIX3, RKFIX4) at several step sizes, on smooth test
// problems: the pendulum and Kepler's problem at eccentricity 0.5 over one
// period, y' = -y.  The counters give the accepted steps, the rejected
// steps (DOPRI: from the evaluations, 6 per attempt for DOPRI5, 12 per
// attempt and one per accepted step for DOPRI8), the right-hand side
// evaluations (NFE) and the largest error at the end point (err_abs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "simrun/context/runtime_context.h"
#include "simrun/integrator_services.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "tests/integrators/dopri_problems.h"

using namespace dopri_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

struct Problem {
    RhsFunction f;
    std::vector<double> y0;
    double tend;
    std::vector<double> yend; // exact (empty: a DOPRI8 run at 1e-13)
};

Problem pendulumProblem() { return {pendulum, {1, 0}, 4, {}}; }
Problem keplerProblem() { return {kepler, keplerStart(0.5), 2 * M_PI, keplerStart(0.5)}; }
Problem decayProblem() { return {decay, {1}, 5, {std::exp(-5.0)}}; }

std::vector<double> reference(const Problem& p)
{
    if (!p.yend.empty())
        return p.yend;
    PairRunner r(RPDOM1, p.f, p.y0, 1e-13, 1e-13);
    r.integrateTo(p.tend);
    return r.y;
}

void runPair(benchmark::State& state, PairRunner::Entry entry, Problem (*make)())
{
    const double tol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const Problem p = make();
    for (auto _ : state) {
        PairRunner r(entry, p.f, p.y0, tol, tol);
        benchmark::DoNotOptimize(r.integrateTo(p.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    PairRunner r(entry, p.f, p.y0, tol, tol);
    const int32_t idid = r.integrateTo(p.tend);
    if (idid != 2)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    const bool dopri8 = entry == static_cast<PairRunner::Entry>(RPDOM1);
    const double attempts = dopri8 ? (r.evaluations() - 1.0 - r.steps()) / 12 : (r.evaluations() - 1.0) / 6;
    state.counters["steps"] = r.steps();
    state.counters["rejected"] = attempts - r.steps();
    state.counters["NFE"] = r.evaluations();
    state.counters["err_abs"] = maxError(r.y, reference(p));
}

void runFixed(benchmark::State& state, int32_t order, Problem (*make)())
{
    initRuntimeState(); // the time-event record without a time event
    const Problem p = make();
    const double h = p.tend / static_cast<double>(state.range(0));
    for (auto _ : state) {
        FixedRunner r(p.f, p.y0, order, h);
        benchmark::DoNotOptimize(r.call(p.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    FixedRunner r(p.f, p.y0, order, h);
    if (r.call(p.tend) != 0 || r.idid != 2)
        state.SkipWithError("the run failed");
    state.counters["steps"] = r.steps();
    state.counters["rejected"] = 0;
    state.counters["NFE"] = r.evaluations();
    state.counters["err_abs"] = maxError(r.y, reference(p));
}

} // namespace

#define MEV_DOPRI_BENCH(name, entry, problem)                                                                \
    BENCHMARK_CAPTURE(runPair, name, entry, problem)                                                         \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 12, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)
#define MEV_FIXED_BENCH(name, order, problem)                                                                \
    BENCHMARK_CAPTURE(runFixed, name, order, problem)                                                        \
        ->ArgName("steps")                                                                                   \
        ->RangeMultiplier(4)                                                                                 \
        ->Range(16, 4096)                                                                                    \
        ->Unit(benchmark::kMicrosecond)

MEV_DOPRI_BENCH(dopri5_pendulum, RPDOL1, pendulumProblem);
MEV_DOPRI_BENCH(dopri5_kepler, RPDOL1, keplerProblem);
MEV_DOPRI_BENCH(dopri5_decay, RPDOL1, decayProblem);
MEV_DOPRI_BENCH(dopri8_pendulum, RPDOM1, pendulumProblem);
MEV_DOPRI_BENCH(dopri8_kepler, RPDOM1, keplerProblem);
MEV_DOPRI_BENCH(dopri8_decay, RPDOM1, decayProblem);
MEV_FIXED_BENCH(euler_pendulum, 1, pendulumProblem);
MEV_FIXED_BENCH(rkfix2_pendulum, 2, pendulumProblem);
MEV_FIXED_BENCH(rkfix3_pendulum, 3, pendulumProblem);
MEV_FIXED_BENCH(rkfix4_pendulum, 4, pendulumProblem);
MEV_FIXED_BENCH(rkfix4_kepler, 4, keplerProblem);
