// DEABM on its non-stiff test problems at several tolerances: the two-body
// problem at the eccentricities 0, 0.5 and 0.9 over one period, the Arenstorf
// orbit over one period, the harmonic oscillator and a linear system.  Each
// run integrates from the start to the end point in one problem (continuing
// over the 500-step returns); the counters give the steps, the rejected
// steps, the right-hand side evaluations (NFE), and the error at the end
// point, scaled by the tolerances (err_tol = max |y - ref| / (rtol*|ref| +
// atol)) and absolute (err_abs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "simrun/integrator_services.h"
#include "tests/integrators/deabm_problems.h"

using namespace deabm_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

// Steps taken and rejected over a whole run: one return per step, a step
// costing two evaluations and a rejection one; the start costs the
// evaluation at T and the ones of the starting step (2 + min(NEQ + 1, 3)).
struct Figures {
    int32_t idid = 0;
    int32_t steps = 0;
    int32_t evaluations = 0;
};

Figures integrate(DeabmRunner& r, double tend)
{
    Figures f;
    r.info[2] = 1; // a return after every step, to count them
    for (int32_t calls = 0; calls < 1000000; ++calls) {
        if (r.call(tend) != 0) {
            f.idid = -100;
            break;
        }
        if (r.idid == 1)
            ++f.steps;
        if (r.idid == 2 || r.idid == 3) {
            ++f.steps; // the step that passed TOUT
            f.idid = r.idid;
            break;
        }
        if (r.idid < 0 && r.idid != -1 && r.idid != -4) {
            f.idid = r.idid;
            break;
        }
        r.info[0] = 1;
    }
    f.evaluations = r.evaluations();
    return f;
}

void runDeabm(benchmark::State& state, OdeProblem (*make)())
{
    const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const double atol = rtol;
    const OdeProblem p = make();
    for (auto _ : state) {
        DeabmRunner r(p, rtol, atol);
        benchmark::DoNotOptimize(r.integrateTo(p.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    // Counters from one more run, outside the timing.
    DeabmRunner r(p, rtol, atol);
    const Figures f = integrate(r, p.tend);
    if (f.idid != 3 && f.idid != 2)
        state.SkipWithError(("IDID " + std::to_string(f.idid)).c_str());
    double errAbs = 0;
    for (size_t i = 0; i < p.yend.size(); ++i)
        errAbs = std::max(errAbs, std::fabs(r.y[i] - p.yend[i]));
    const int32_t start = 2 + std::min(p.neq + 1, 3);
    state.counters["steps"] = f.steps;
    state.counters["rejected"] = f.evaluations - start - 2 * f.steps;
    state.counters["NFE"] = f.evaluations;
    state.counters["err_tol"] = scaledError(r.y, p.yend, rtol, atol);
    state.counters["err_abs"] = errAbs;
}

OdeProblem kepler0() { return keplerProblem(0, 2 * M_PI); }
OdeProblem kepler05() { return keplerProblem(0.5, 2 * M_PI); }
OdeProblem kepler09() { return keplerProblem(0.9, 2 * M_PI); }

} // namespace

#define MEV_DEABM_BENCH(name, make)                                                                          \
    BENCHMARK_CAPTURE(runDeabm, name, make)                                                                  \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 12, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)

MEV_DEABM_BENCH(deabm_kepler_e0, kepler0);
MEV_DEABM_BENCH(deabm_kepler_e05, kepler05);
MEV_DEABM_BENCH(deabm_kepler_e09, kepler09);
MEV_DEABM_BENCH(deabm_arenstorf, arenstorfProblem);
MEV_DEABM_BENCH(deabm_oscillator, lsode_test::oscillatorProblem);
MEV_DEABM_BENCH(deabm_linear, lsode_test::linearProblem);
