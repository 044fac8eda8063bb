// DASSL on its test problems at several tolerances: Robertson's kinetics in
// ODE and DAE form, HIRES, the stiff Van der Pol oscillator, a linear system
// and the heat equation (dense and banded).  Each run integrates from the
// start to the end point in one problem.  The label gives the steps, residual
// evaluations and iteration matrices with a checksum of the bits of the final
// values, so that two builds can be compared run for run; the counters give
// the error-test and corrector failures and the error at the end point,
// scaled by the tolerances (err_tol = max |y - ref| / (rtol*|ref| + atol)) and
// absolute (err_abs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "simrun/integrator_services.h"
#include "tests/integrators/dassl_problems.h"

using namespace dassl_test;

namespace {

// The integrators report through the runtime's services, as in mevrun.
[[maybe_unused]] const bool kRuntimeServices = (installRuntimeIntegratorServices(), true);

struct Variant {
    Problem (*make)();
    bool jacobian; // analytic iteration matrix
    bool band;     // banded iteration matrix
};

// Integrates the problem from its start to its end point; returns the last IDID.
int32_t integrate(Runner& r, const Problem& p, const Variant& v)
{
    r.useMatrix(p, v.jacobian, v.band);
    return r.integrateAcross(p.tend);
}

// FNV-1a over the bit patterns of the values.
uint64_t checksum(const std::vector<double>& values)
{
    uint64_t h = 14695981039346656037ull;
    for (double v : values) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int byte = 0; byte < 8; ++byte) {
            h ^= (bits >> (8 * byte)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    return h;
}

void runDassl(benchmark::State& state, Variant v)
{
    const double rtol = std::pow(10.0, -static_cast<double>(state.range(0)));
    const double atol = rtol * 1e-4;
    const Problem p = v.make();
    for (auto _ : state) {
        Runner r(p, rtol, atol);
        benchmark::DoNotOptimize(integrate(r, p, v));
        benchmark::DoNotOptimize(r.y.data());
    }
    // Counters from one more run, outside the timing.
    Runner r(p, rtol, atol);
    const int32_t idid = integrate(r, p, v);
    if (idid != 3)
        state.SkipWithError(("IDID " + std::to_string(idid)).c_str());
    double errAbs = 0;
    for (size_t i = 0; i < p.yend.size(); ++i)
        errAbs = std::max(errAbs, std::fabs(r.y[i] - p.yend[i]));
    state.counters["NETF"] = r.istat[12];
    state.counters["NCFN"] = r.istat[13];
    state.counters["err_tol"] = scaledError(r.y, p.yend, rtol, atol);
    state.counters["err_abs"] = errAbs;
    char label[96];
    std::snprintf(label, sizeof label, "steps=%d nre=%d nje=%d y=%016llx", r.steps(), r.residuals(),
                  r.jacobians(), static_cast<unsigned long long>(checksum(r.y)));
    state.SetLabel(label);
}

} // namespace

#define MEV_DASSL_BENCH(name, ...)                                                                           \
    BENCHMARK_CAPTURE(runDassl, name, Variant{__VA_ARGS__})                                                  \
        ->ArgName("digits")                                                                                  \
        ->DenseRange(4, 10, 2)                                                                               \
        ->Unit(benchmark::kMicrosecond)

MEV_DASSL_BENCH(robertson_ode_differences, robertsonOdeProblem, false, false);
MEV_DASSL_BENCH(robertson_ode_jacobian, robertsonOdeProblem, true, false);
MEV_DASSL_BENCH(robertson_dae_jacobian, robertsonDaeProblem, true, false);
MEV_DASSL_BENCH(hires_differences, hiresProblem, false, false);
MEV_DASSL_BENCH(hires_jacobian, hiresProblem, true, false);
MEV_DASSL_BENCH(van_der_pol, vanDerPolProblem, false, false);
MEV_DASSL_BENCH(linear, linearProblem, false, false);
MEV_DASSL_BENCH(heat_dense_differences, heatProblem, false, false);
MEV_DASSL_BENCH(heat_band_differences, heatProblem, false, true);
