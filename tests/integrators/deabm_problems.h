// Non-stiff test problems for DEABM with exact or reference solutions (the
// two-body problem at several eccentricities, the Arenstorf orbit, and the
// LSODE problems), and a runner that owns the calling sequence of RPDOA1.
// Shared by the DEABM tests and the integrator benchmark.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "integrators/deabm/deabm.h"
#include "tests/integrators/lsode_problems.h"

namespace deabm_test {

using lsode_test::OdeProblem;

// The two-body problem q'' = -q / |q|^3 from periapsis (1 - e, 0) with
// velocity (0, sqrt((1 + e) / (1 - e))): an ellipse of eccentricity e and
// period 2 pi.
inline int32_t kepler(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    const double r2 = y[0] * y[0] + y[1] * y[1];
    const double r3 = r2 * std::sqrt(r2);
    yd[0] = y[2];
    yd[1] = y[3];
    yd[2] = -y[0] / r3;
    yd[3] = -y[1] / r3;
    return 0;
}

// The exact state at t: the eccentric anomaly from Kepler's equation
// E - e sin E = t.
inline std::vector<double> keplerExact(double e, double t)
{
    // Newton's method from pi converges for every mean anomaly in 0..2 pi.
    const double turns = std::floor(t / (2 * M_PI)), mean = t - 2 * M_PI * turns;
    double anomaly = M_PI;
    for (int32_t i = 0; i < 100; ++i) {
        const double step = (anomaly - e * std::sin(anomaly) - mean) / (1 - e * std::cos(anomaly));
        anomaly -= step;
        if (std::fabs(step) < 1e-16)
            break;
    }
    anomaly += 2 * M_PI * turns;
    const double c = std::cos(anomaly), s = std::sin(anomaly), b = std::sqrt(1 - e * e);
    const double rate = 1 / (1 - e * c); // dE/dt
    return {c - e, b * s, -s * rate, b * c * rate};
}

inline OdeProblem keplerProblem(double e, double tend)
{
    return {"kepler", 4, 0, tend, keplerExact(e, 0), kepler, nullptr, keplerExact(e, tend)};
}

// The Arenstorf orbit of the restricted three-body problem: closed, with
// period 17.0652165601579625588917206249.
constexpr double kArenstorfMu = 0.012277471;
constexpr double kArenstorfPeriod = 17.0652165601579625588917206249;
inline int32_t arenstorf(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    const double mu = kArenstorfMu, mu1 = 1 - mu;
    const double d1 = std::pow((y[0] + mu) * (y[0] + mu) + y[1] * y[1], 1.5);
    const double d2 = std::pow((y[0] - mu1) * (y[0] - mu1) + y[1] * y[1], 1.5);
    yd[0] = y[2];
    yd[1] = y[3];
    yd[2] = y[0] + 2 * y[3] - mu1 * (y[0] + mu) / d1 - mu * (y[0] - mu1) / d2;
    yd[3] = y[1] - 2 * y[2] - mu1 * y[1] / d1 - mu * y[1] / d2;
    return 0;
}
inline OdeProblem arenstorfProblem()
{
    const std::vector<double> start = {0.994, 0, 0, -2.00158510637908252240537862224};
    return {"arenstorf", 4, 0, kArenstorfPeriod, start, arenstorf, nullptr, start};
}

// Owns the calling sequence of one problem; the work arrays start as NaN
// and -999 so that a read of an element never written shows.
struct DeabmRunner {
    int32_t neq;
    double t = 0;
    std::vector<double> y, rtol, atol, dum;
    std::vector<int32_t> idum;
    int32_t info[kInfoLength] = {};
    double rinfo[kRinfoLength] = {};
    int32_t istat[kIstatLength] = {};
    int32_t idid = 0, ldum = 0, lidum = 0;
    RhsFunction f;
    double rpar[4] = {};
    int32_t ipar[4] = {};

    DeabmRunner(const OdeProblem& p, double rtolValue, double atolValue)
        : neq(p.neq), t(p.t0), y(p.y0), rtol(p.neq, rtolValue), atol(p.neq, atolValue), f(p.f)
    {
        ldum = static_cast<int32_t>(kDeabmRealBase + kDeabmRealPerEquation * neq);
        lidum = diMinimum;
        dum.assign(static_cast<size_t>(ldum), std::numeric_limits<double>::quiet_NaN());
        idum.assign(static_cast<size_t>(lidum), -999);
        slot(info, infoVectorTolerances) = 1; // vector tolerances
    }

    int32_t call(double tout)
    {
        return RPDOA1(f, {&neq, &t, y.data(), nullptr, &tout, info, rtol.data(), atol.data(), rinfo, istat,
                          &idid, dum.data(), &ldum, idum.data(), &lidum, rpar, ipar});
    }

    // Integrates to tout, continuing over intermediate returns and the
    // work limit; returns the last IDID (3 or 2 on success), -100 after an
    // error exit.  `calls` counts the calls.
    int32_t integrateTo(double tout, int32_t* calls = nullptr)
    {
        for (int32_t k = 1; k <= 100000; ++k) {
            if (calls != nullptr)
                *calls = k;
            if (call(tout) != 0)
                return -100;
            if ((idid < 0 && idid != -1 && idid != -4) || idid == 2 || idid == 3 || idid == 5)
                return idid;
            slot(info, infoStart) = 1;
        }
        return -101;
    }

    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t evaluations() const { return slot(istat, istatFunctionCalls); }
    // The derivative DEABM returns with Y.
    std::vector<double> derivative() const { return {dum.begin() + 20, dum.begin() + 20 + neq}; }
};

using lsode_test::scaledError;

} // namespace deabm_test
