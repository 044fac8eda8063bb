// Overdetermined test problems for ODASSL (mechanical systems in ODE form with
// their constraints appended) and a runner that owns the calling sequence of
// RPDAC1/odasslrt_.  Shared by the integrator tests and the benchmark.
//
// Residuals: the first NY rows f(t, y) - y', the rest constraints on y.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "integrators/odassl/odassl.h"
#include "tests/integrators/dassl_problems.h"

namespace odassl_test {

// ---------------------------------------------------------------------------
// Pendulum: unit mass on a rod of length 1, released horizontally at rest.
// y = (p1, p2, v1, v2); the multiplier from the twice differentiated
// constraint; rows 5 and 6 the position and velocity constraints.
// ---------------------------------------------------------------------------

inline constexpr double kGravity = 9.81;

inline double pendulumPosition(const double* y) { return y[0] * y[0] + y[1] * y[1] - 1; }
inline double pendulumVelocity(const double* y) { return y[0] * y[2] + y[1] * y[3]; }
// Kinetic plus potential energy (0 at the start).
inline double pendulumEnergy(const double* y) { return 0.5 * (y[2] * y[2] + y[3] * y[3]) + kGravity * y[1]; }

inline void pendulumRates(const double* y, double* f)
{
    const double lambda = (y[2] * y[2] + y[3] * y[3] - kGravity * y[1]) / (y[0] * y[0] + y[1] * y[1]);
    f[0] = y[2];
    f[1] = y[3];
    f[2] = -lambda * y[0];
    f[3] = -lambda * y[1] - kGravity;
}

// NEQ 6 (both constraints), 5 (position only) or 4 (none) by IPAR(1); a
// non-zero RPAR(1) scales the position constraint row.
inline int32_t pendulum(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                        int32_t*, double* rpar, int32_t* ipar)
{
    double f[4];
    pendulumRates(y, f);
    for (int32_t i = 0; i < 4; ++i)
        delta[i] = f[i] - yp[i];
    const int32_t neq = ipar != nullptr && ipar[0] != 0 ? ipar[0] : 6;
    const double scale = rpar != nullptr && rpar[0] != 0 ? rpar[0] : 1;
    if (neq >= 5)
        delta[4] = scale * pendulumPosition(y);
    if (neq >= 6)
        delta[5] = pendulumVelocity(y);
    return 0;
}

// Time of the first crossing of p1 = 0: a quarter period of the pendulum
// released at 90 degrees, sqrt(L/g) K(1/sqrt(2)).
inline double pendulumQuarterPeriod() { return std::sqrt(1 / kGravity) * 1.8540746773013719; }

// ---------------------------------------------------------------------------
// Slider crank, driven: crank angle theta = t, rod angle phi, slider x; crank
// 1, rod 2.  y = (theta, phi, x); rows 4 and 5 the closure of the mechanism.
// ---------------------------------------------------------------------------

inline constexpr double kCrank = 1, kRod = 2;

inline int32_t sliderCrank(IntegratorControl*, const double*, const double* y, const double* yp,
                           double* delta, int32_t*, double*, int32_t*)
{
    const double omega = 1;
    const double phidot = kCrank * omega * std::cos(y[0]) / (kRod * std::cos(y[1]));
    delta[0] = omega - yp[0];
    delta[1] = phidot - yp[1];
    delta[2] = -kCrank * omega * std::sin(y[0]) - kRod * std::sin(y[1]) * phidot - yp[2];
    delta[3] = kCrank * std::cos(y[0]) + kRod * std::cos(y[1]) - y[2];
    delta[4] = kCrank * std::sin(y[0]) - kRod * std::sin(y[1]);
    return 0;
}

inline std::vector<double> sliderCrankExact(double t)
{
    const double phi = std::asin(kCrank * std::sin(t) / kRod);
    return {t, phi, kCrank * std::cos(t) + kRod * std::cos(phi)};
}
inline std::vector<double> sliderCrankExactRates(double t)
{
    const double phi = std::asin(kCrank * std::sin(t) / kRod);
    const double phidot = kCrank * std::cos(t) / (kRod * std::cos(phi));
    return {1, phidot, -kCrank * std::sin(t) - kRod * std::sin(phi) * phidot};
}

// ---------------------------------------------------------------------------
// Runner
// ---------------------------------------------------------------------------

// Owns the calling sequence of one problem; the work arrays start as NaN so
// that a read of an element the integrator never wrote shows in the results.
struct OdasslRunner : dassl_test::CallingSequence {
    int32_t neq, ny;
    ResidualFunction res;
    bool withRoots = false;
    IndicatorFunction g = nullptr;
    int32_t ng = 0;
    std::vector<int32_t> jcross, jroot;

    OdasslRunner(ResidualFunction r, int32_t neqValue, int32_t nyValue, std::vector<double> y0,
                 std::vector<double> yp0, double rtolValue, double atolValue, int32_t ngValue = 0)
        : neq(neqValue), ny(nyValue), res(r), withRoots(ngValue > 0), ng(ngValue),
          jcross(std::max(ngValue, 1), 0), jroot(std::max(ngValue, 1), -7)
    {
        start(0, std::move(y0), std::move(yp0), nyValue, rtolValue, atolValue);
        ldum = requiredLdum(5);
        lidum = neq + 22;
        dassl_test::poisonedWork(dum, ldum, idum, lidum);
        ipar[0] = neq;
    }

    int32_t requiredLdum(int32_t maxord) const
    {
        const int32_t base = withRoots ? 50 + 3 * ng : 40;
        return base + neq + (maxord + 3) * ny + neq * (neq + 2);
    }

    int32_t call(double tout)
    {
        const IntegratorCall c = record(&neq, &tout);
        if (withRoots)
            return odasslrt_(res, c, &ny, nullptr, g, &ng, jroot.data(), jcross.data());
        return RPDAC1(res, c, &ny, nullptr);
    }

    // Integrates to tout across intermediate returns and step budgets;
    // returns the last IDID (3 on success) or -100 after an error exit.
    int32_t integrateTo(double tout) { return dassl_test::integrateOverCalls(*this, tout); }

    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t residuals() const { return slot(istat, istatFunctionCalls); }
    int32_t jacobians() const { return slot(istat, istatJacobians); }
};

} // namespace odassl_test
