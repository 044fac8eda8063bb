// ODASSL and inline DASSL on their test problems at several tolerances.
// ODASSL: the pendulum with its position and velocity constraints, the
// driven slider crank, and the square case NEQ = NY (HIRES); inline DASSL:
// the oscillator and HIRES with the integrator's corrector in derivative
// form and with the model's corrector on the states.  Each run integrates
// from the start to the end point in one problem; the counters give the
// steps, residual evaluations (NRE; with the model's corrector those of
// daInlineCorrector besides one inline residual per pass), iteration
// matrices (NJE, the model's included) and LU factorisations (LU: ODASSL
// factors F and, with constraints, the Schur complement for each matrix), the error at the end point scaled
// by the tolerances (err_tol = max |y - ref| / (rtol*|ref| + atol)) and, for the mechanical systems, the
// largest constraint residual at the end (drift).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "simrun/integrator_services.h"
#include "tests/integrators/idassl_problems.h"
#include "tests/integrators/odassl_problems.h"

using namespace odassl_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

struct Mechanism {
    OdasslRunner (*make)(double rtol, double atol);
    double tend;
    std::vector<double> (*exact)(double t); // null: a reference run at 1e-12
    double (*drift)(const OdasslRunner& r); // null: none
};

OdasslRunner pendulumRun(double rtol, double atol)
{
    return OdasslRunner(pendulum, 6, 4, {1, 0, 0, 0}, {0, 0, 0, -kGravity}, rtol, atol);
}
double pendulumDrift(const OdasslRunner& r)
{
    return std::max(std::fabs(pendulumPosition(r.y.data())), std::fabs(pendulumVelocity(r.y.data())));
}
OdasslRunner sliderCrankRun(double rtol, double atol)
{
    return OdasslRunner(sliderCrank, 5, 3, sliderCrankExact(0), sliderCrankExactRates(0), rtol, atol);
}
double sliderCrankDrift(const OdasslRunner& r)
{
    const double* y = r.y.data();
    return std::max(std::fabs(kCrank * std::cos(y[0]) + kRod * std::cos(y[1]) - y[2]),
                    std::fabs(kCrank * std::sin(y[0]) - kRod * std::sin(y[1])));
}
OdasslRunner hiresRun(double rtol, double atol)
{
    const dassl_test::Problem p = dassl_test::hiresProblem();
    return OdasslRunner(p.res, p.neq, p.neq, p.y0, p.yp0, rtol, atol);
}
std::vector<double> hiresExact(double) { return dassl_test::hiresProblem().yend; }

void runOdassl(benchmark::State& state, Mechanism m)
{
    const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const double atol = rtol * 1e-2;
    for (auto _ : state) {
        OdasslRunner r = m.make(rtol, atol);
        benchmark::DoNotOptimize(r.integrateTo(m.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    // Counters from one more run, outside the timing.
    OdasslRunner r = m.make(rtol, atol);
    const int32_t idid = r.integrateTo(m.tend);
    if (idid != 3)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    std::vector<double> ref;
    if (m.exact != nullptr) {
        ref = m.exact(m.tend);
    } else {
        OdasslRunner tight = m.make(1e-12, 1e-14);
        tight.integrateTo(m.tend);
        ref = tight.y;
    }
    state.counters["steps"] = r.steps();
    state.counters["NRE"] = r.residuals();
    state.counters["NJE"] = r.jacobians();
    state.counters["LU"] = r.jacobians() * (r.neq > r.ny ? 2 : 1);
    state.counters["err_tol"] = dassl_test::scaledError(r.y, ref, rtol, atol);
    if (m.drift != nullptr)
        state.counters["drift"] = m.drift(r);
}

struct InlineVariant {
    dassl_test::Problem (*make)();
    bool stateForm;     // NA = 0, else NA = NEQ
    bool modelCorrects; // INFO(20) = 1
};

dassl_test::Problem oscillator10() { return dassl_test::oscillatorProblem(10); }

void runIdassl(benchmark::State& state, InlineVariant v)
{
    const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const double atol = rtol * 1e-2;
    const dassl_test::Problem p = v.make();
    const int32_t na = v.stateForm ? 0 : p.neq;
    for (auto _ : state) {
        idassl_test::InlineRunner r(p, na, rtol, atol, v.modelCorrects);
        benchmark::DoNotOptimize(r.integrateTo(p.tend));
        benchmark::DoNotOptimize(r.y.data());
    }
    idassl_test::InlineRunner r(p, na, rtol, atol, v.modelCorrects);
    const int32_t idid = r.integrateTo(p.tend);
    if (idid != 3)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    std::vector<double> ref = p.yend;
    if (ref.empty())
        ref = {std::sin(p.tend), std::cos(p.tend)};
    state.counters["steps"] = r.steps();
    const idassl_test::InlineModel& model = idassl_test::inlineModel();
    state.counters["NRE"] = r.istat[6] + model.residuals;
    state.counters["NJE"] = r.istat[8] + model.matrices;
    state.counters["LU"] = r.istat[8] + model.matrices;
    state.counters["err_tol"] = dassl_test::scaledError(r.y, ref, rtol, atol);
}

} // namespace

#define MEV_ODASSL_BENCH(name, ...)                                                                          \
    BENCHMARK_CAPTURE(runOdassl, name, Mechanism{__VA_ARGS__})                                               \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 10, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)
#define MEV_IDASSL_BENCH(name, ...)                                                                          \
    BENCHMARK_CAPTURE(runIdassl, name, InlineVariant{__VA_ARGS__})                                           \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 10, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)

MEV_ODASSL_BENCH(odassl_pendulum, pendulumRun, 10.0, nullptr, pendulumDrift);
MEV_ODASSL_BENCH(odassl_slider_crank, sliderCrankRun, 10.0, sliderCrankExact, sliderCrankDrift);
MEV_ODASSL_BENCH(odassl_hires_square, hiresRun, 321.8122, hiresExact, nullptr);
MEV_IDASSL_BENCH(idassl_oscillator_derivative_form, oscillator10, false, false);
MEV_IDASSL_BENCH(idassl_hires_derivative_form, dassl_test::hiresProblem, false, false);
MEV_IDASSL_BENCH(idassl_oscillator_model_corrector, oscillator10, true, true);
MEV_IDASSL_BENCH(idassl_hires_model_corrector, dassl_test::hiresProblem, true, true);
