// Test problems and a runner for DOPRI5, DOPRI8 and the fixed-step methods:
// a probe that counts the right-hand side calls and answers step-event
// queries, the right-hand sides, and runners that own the calling sequences
// of RPDOL1/RPDOM1 and RPDOF1.  Shared by the integrator tests and the
// integrator benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "integrators/dopri/dopri_impl.h"
#include "integrators/fixedstep/fixed_step.h"

namespace dopri_test {

// What the right-hand sides of this file report and obey: evaluations and
// step-event queries are counted; a query answers "pending" once the
// evaluations reach pendingAfter; the evaluation numbered failAt returns 1.
struct Probe {
    int64_t evaluations = 0, queries = 0;
    int64_t pendingAfter = -1, failAt = -1;
    double nanAfter = std::numeric_limits<double>::infinity(); // derivatives are NaN from this time on
};
inline Probe& probe()
{
    static Probe p;
    return p;
}

// Common bookkeeping of a right-hand side; true when it must fail, and
// *query when the call is only a step-event query (answered here).
inline bool countCall(IntegratorControl* control, bool* query)
{
    Probe& p = probe();
    *query = control != nullptr && control->stepEventQuery == 1;
    if (*query) {
        ++p.queries;
        control->stepEventQuery = p.pendingAfter >= 0 && p.evaluations >= p.pendingAfter ? 1 : 0;
        return false;
    }
    ++p.evaluations;
    return p.evaluations == p.failAt;
}

// A right-hand side of this file: the probe's bookkeeping around the
// derivatives of `rhs`.
template <void (*rhs)(double t, const double* y, double* yd)>
int32_t probed(IntegratorControl* control, const double* t, const double* y, double* yd, double*, int32_t*)
{
    bool query = false;
    if (countCall(control, &query))
        return 1;
    if (!query)
        rhs(*t, y, yd);
    return 0;
}

// y1 = sin t, y2 = cos t.
inline void oscillatorRhs(double t, const double* y, double* yd)
{
    const double nan = t >= probe().nanAfter ? std::nan("") : 0;
    yd[0] = y[1] + nan;
    yd[1] = -y[0];
}
inline constexpr RhsFunction oscillator = probed<oscillatorRhs>;
inline std::vector<double> oscillatorExact(double t) { return {std::sin(t), std::cos(t)}; }

// The pendulum q'' = -sin q.
inline void pendulumRhs(double, const double* y, double* yd)
{
    yd[0] = y[1];
    yd[1] = -std::sin(y[0]);
}
inline constexpr RhsFunction pendulum = probed<pendulumRhs>;

// y' = -y, y(0) = 1.
inline void decayRhs(double, const double* y, double* yd) { yd[0] = -y[0]; }
inline constexpr RhsFunction decay = probed<decayRhs>;

// y1' = 1, y2' = 0: every pair integrates it exactly (zero error estimate).
inline void rampRhs(double, const double*, double* yd)
{
    yd[0] = 1;
    yd[1] = 0;
}
inline constexpr RhsFunction ramp = probed<rampRhs>;

// Kepler's problem with eccentricity e: q'' = -q / |q|^3 from the
// pericentre, period 2 pi.
inline void keplerRhs(double, const double* y, double* yd)
{
    const double r = std::hypot(y[0], y[1]);
    const double r3 = r * r * r;
    yd[0] = y[2];
    yd[1] = y[3];
    yd[2] = -y[0] / r3;
    yd[3] = -y[1] / r3;
}
inline constexpr RhsFunction kepler = probed<keplerRhs>;
inline std::vector<double> keplerStart(double e) { return {1 - e, 0, 0, std::sqrt((1 + e) / (1 - e))}; }

// The calling sequence of DOPRI5 or DOPRI8 with scalar tolerances; DUM and
// IDUM as long as the integration loop gives them (12 N + 3 and 6).
struct PairRunner {
    typedef int32_t (*Entry)(RhsFunction, const IntegratorCall&);
    PairRunner(Entry e, RhsFunction rhs, std::vector<double> y0, double rtol_, double atol_, double t0 = 0)
        : entry(e), f(rhs), n(static_cast<int32_t>(y0.size())), t(t0), y(std::move(y0)), rtol(rtol_),
          atol(atol_), info(kInfoLength, 0), rinfo(kRinfoLength, 0), istat(kIstatLength, 0),
          dum(12 * y.size() + 3, 0), idum(6, 0)
    {
        ldum = static_cast<int32_t>(dum.size());
        lidum = static_cast<int32_t>(idum.size());
    }
    // One call towards tout; the entry's result.
    int32_t call(double tout)
    {
        return entry(f, {&n, &t, y.data(), nullptr, &tout, info.data(), &rtol, &atol, rinfo.data(),
                         istat.data(), &idid, dum.data(), &ldum, idum.data(), &lidum, nullptr, nullptr});
    }
    // Calls until T = tout, continuing after the warnings -1 (work limit);
    // the last IDID, or 0 after an error exit.
    int32_t integrateTo(double tout)
    {
        for (int32_t calls = 0; calls < 1000; ++calls) {
            if (call(tout) != 0)
                return 0;
            if (idid != ididTooMuchWork || t == tout)
                return idid;
            slot(info, infoStart) = 1;
        }
        return idid;
    }
    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t evaluations() const { return slot(istat, istatFunctionCalls); }

    Entry entry;
    RhsFunction f;
    int32_t n;
    double t;
    std::vector<double> y;
    double rtol, atol;
    std::vector<int32_t> info;
    std::vector<double> rinfo;
    std::vector<int32_t> istat;
    int32_t idid = 0;
    std::vector<double> dum;
    std::vector<int32_t> idum;
    int32_t ldum, lidum;
};

// The calling sequence of RPDOF1 with order `order` (infoMaxOrder = 1) and the
// largest step h (infoMaxStep = 1 when h > 0), NG indicator functions g.
struct FixedRunner {
    FixedRunner(RhsFunction rhs, std::vector<double> y0, int32_t order, double h, double t0 = 0)
        : f(rhs), n(static_cast<int32_t>(y0.size())), t(t0), y(std::move(y0)), info(kInfoLength, 0),
          rinfo(kRinfoLength, 0), istat(kIstatLength, 0), dum(7 * y.size(), 0)
    {
        ldum = static_cast<int32_t>(dum.size());
        slot(info, infoMaxOrder) = 1;
        slot(istat, istatMaxOrder) = order;
        if (h > 0) {
            slot(info, infoMaxStep) = 1;
            slot(rinfo, rinfoMaxStep) = h;
        }
    }
    int32_t call(double tout)
    {
        gold = gnew;
        return RPDOF1(f,
                      {&n, &t, y.data(), nullptr, &tout, info.data(), nullptr, nullptr, rinfo.data(),
                       istat.data(), &idid, dum.data(), &ldum, nullptr, nullptr, nullptr, nullptr},
                      gnew.data(), gold.data(), &ng, &ngeval, g);
    }
    // Sets the indicator functions and their values at the start.
    void indicators(IndicatorFunction ind, int32_t count)
    {
        g = ind;
        ng = count;
        gnew.assign(static_cast<size_t>(std::max(count, 1)), 0);
        if (count > 0)
            ind(nullptr, &t, y.data(), gnew.data(), nullptr, nullptr);
    }
    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t evaluations() const { return slot(istat, istatFunctionCalls); }

    RhsFunction f;
    int32_t n;
    double t;
    std::vector<double> y;
    std::vector<int32_t> info;
    std::vector<double> rinfo;
    std::vector<int32_t> istat;
    int32_t idid = 0;
    std::vector<double> dum;
    int32_t ldum;
    IndicatorFunction g = nullptr;
    int32_t ng = 0, ngeval = 0;
    std::vector<double> gnew = std::vector<double>(1, 0), gold = std::vector<double>(1, 0);
};

// max_i |y_i - ref_i|.
inline double maxError(const std::vector<double>& y, const std::vector<double>& ref)
{
    double e = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        e = std::max(e, std::fabs(y[i] - ref[i]));
    return e;
}

} // namespace dopri_test
