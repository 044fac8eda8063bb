// Small test problems for the DASSL integrator, with reference solutions, and
// a runner that owns the calling sequence of RPDAA1/RPDAB1.  Shared by the
// integrator tests and the DASSL benchmark.
//
// Residuals have the runtime's form G = f(t, y) - y' (dG/dYPRIME = -I) unless
// the problem says otherwise; the algebraic form of Robertson's kinetics
// replaces the last equation by the conservation law.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "integrators/dassl/dassl.h"

namespace dassl_test {

// ---------------------------------------------------------------------------
// Problems
// ---------------------------------------------------------------------------

struct Problem {
    std::string name;
    int32_t neq;
    double t0, tend;
    std::vector<double> y0, yp0;
    ResidualFunction res;
    DaeJacobianFunction jac;  // null: differences only
    std::vector<double> yend; // reference solution at tend
    int32_t ml = 0, mu = 0;   // band widths of the iteration matrix
};

// Robertson's kinetics, ODE form.
inline int32_t robertsonOde(IntegratorControl*, const double*, const double* y, const double* yp,
                            double* delta, int32_t*, double*, int32_t*)
{
    const double r1 = 0.04 * y[0], r2 = 1e4 * y[1] * y[2], r3 = 3e7 * y[1] * y[1];
    delta[0] = -r1 + r2 - yp[0];
    delta[1] = r1 - r2 - r3 - yp[1];
    delta[2] = r3 - yp[2];
    return 0;
}

// Robertson's kinetics, the third equation replaced by y1 + y2 + y3 = 1.
inline int32_t robertsonDae(IntegratorControl*, const double*, const double* y, const double* yp,
                            double* delta, int32_t*, double*, int32_t*)
{
    const double r1 = 0.04 * y[0], r2 = 1e4 * y[1] * y[2], r3 = 3e7 * y[1] * y[1];
    delta[0] = -r1 + r2 - yp[0];
    delta[1] = r1 - r2 - r3 - yp[1];
    delta[2] = y[0] + y[1] + y[2] - 1;
    return 0;
}

inline int32_t robertsonDaeJac(IntegratorControl*, const double*, const double* y, const double*, double* pd,
                               const int32_t* neq, const double* cj, double*, int32_t*)
{
    const int32_t n = *neq;
    auto p = [&](int i, int j) -> double& { return pd[(i - 1) + (j - 1) * n]; };
    p(1, 1) = -0.04 - *cj;
    p(1, 2) = 1e4 * y[2];
    p(1, 3) = 1e4 * y[1];
    p(2, 1) = 0.04;
    p(2, 2) = -1e4 * y[2] - 6e7 * y[1] - *cj;
    p(2, 3) = -1e4 * y[1];
    p(3, 1) = 1;
    p(3, 2) = 1;
    p(3, 3) = 1;
    return 0;
}

inline int32_t robertsonOdeJac(IntegratorControl* c, const double* t, const double* y, const double* yp,
                               double* pd, const int32_t* neq, const double* cj, double* rpar, int32_t* ipar)
{
    robertsonDaeJac(c, t, y, yp, pd, neq, cj, rpar, ipar);
    const int32_t n = *neq;
    auto p = [&](int i, int j) -> double& { return pd[(i - 1) + (j - 1) * n]; };
    p(3, 1) = 0;
    p(3, 2) = 6e7 * y[1];
    p(3, 3) = -*cj;
    return 0;
}

// Van der Pol's oscillator in its stiff scaled form, eps = 1e-6.
inline constexpr double kVdpEps = 1e-6;
inline int32_t vanDerPol(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                         int32_t*, double*, int32_t*)
{
    delta[0] = y[1] - yp[0];
    delta[1] = ((1 - y[0] * y[0]) * y[1] - y[0]) / kVdpEps - yp[1];
    return 0;
}

// HIRES: the high-irradiance responses of photomorphogenesis, 8 equations.
inline void hiresRates(const double* y, double* f)
{
    const double r = 280 * y[5] * y[7];
    f[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
    f[1] = 1.71 * y[0] - 8.75 * y[1];
    f[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
    f[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
    f[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
    f[5] = -r + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
    f[6] = r - 1.81 * y[6];
    f[7] = -r + 1.81 * y[6];
}
inline int32_t hires(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                     int32_t*, double*, int32_t*)
{
    hiresRates(y, delta);
    for (int32_t i = 0; i < 8; ++i)
        delta[i] -= yp[i];
    return 0;
}
inline int32_t hiresJac(IntegratorControl*, const double*, const double* y, const double*, double* pd,
                        const int32_t* neq, const double* cj, double*, int32_t*)
{
    const int32_t n = *neq;
    auto p = [&](int i, int j) -> double& { return pd[(i - 1) + (j - 1) * n]; };
    p(1, 1) = -1.71;
    p(1, 2) = 0.43;
    p(1, 3) = 8.32;
    p(2, 1) = 1.71;
    p(2, 2) = -8.75;
    p(3, 3) = -10.03;
    p(3, 4) = 0.43;
    p(3, 5) = 0.035;
    p(4, 2) = 8.32;
    p(4, 3) = 1.71;
    p(4, 4) = -1.12;
    p(5, 5) = -1.745;
    p(5, 6) = 0.43;
    p(5, 7) = 0.43;
    p(6, 4) = 0.69;
    p(6, 5) = 1.71;
    p(6, 6) = -0.43 - 280 * y[7];
    p(6, 7) = 0.69;
    p(6, 8) = -280 * y[5];
    p(7, 6) = 280 * y[7];
    p(7, 7) = -1.81;
    p(7, 8) = 280 * y[5];
    p(8, 6) = -280 * y[7];
    p(8, 7) = 1.81;
    p(8, 8) = -280 * y[5];
    for (int32_t i = 1; i <= n; ++i)
        p(i, i) -= *cj;
    return 0;
}

// y1' = -2 y1 + y2, y2' = y1 - 2 y2: y1 = e^-t + e^-3t, y2 = e^-t - e^-3t.
inline int32_t linear2(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                       int32_t*, double*, int32_t*)
{
    delta[0] = -2 * y[0] + y[1] - yp[0];
    delta[1] = y[0] - 2 * y[1] - yp[1];
    return 0;
}
inline std::vector<double> linear2Exact(double t)
{
    return {std::exp(-t) + std::exp(-3 * t), std::exp(-t) - std::exp(-3 * t)};
}

// Heat equation on kHeatN interior points, y' = c*tridiag(1, -2, 1) y, started
// on an eigenvector: y(t) = exp(lambda t) y(0).
inline constexpr int32_t kHeatN = 20;
inline constexpr double kHeatC = 50.0;
inline int32_t heat(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                    int32_t*, double*, int32_t*)
{
    for (int32_t i = 0; i < kHeatN; ++i) {
        const double left = i > 0 ? y[i - 1] : 0, right = i + 1 < kHeatN ? y[i + 1] : 0;
        delta[i] = kHeatC * (left - 2 * y[i] + right) - yp[i];
    }
    return 0;
}
// Band storage of the LU routines: a(i, j) at pd(i - j + ml + mu + 1, j), lda 2*ml+mu+1.
inline int32_t heatBandJac(IntegratorControl*, const double*, const double*, const double*, double* pd,
                           const int32_t*, const double* cj, double*, int32_t*)
{
    const int32_t ml = 1, mu = 1, lda = 2 * ml + mu + 1;
    for (int32_t j = 1; j <= kHeatN; ++j) {
        for (int32_t i = std::max(1, j - mu); i <= std::min(kHeatN, j + ml); ++i)
            pd[(i - j + ml + mu) + (j - 1) * lda] = i == j ? -2 * kHeatC - *cj : kHeatC;
    }
    return 0;
}
inline int32_t heatDenseJac(IntegratorControl*, const double*, const double*, const double*, double* pd,
                            const int32_t* neq, const double* cj, double*, int32_t*)
{
    for (int32_t j = 1; j <= *neq; ++j)
        for (int32_t i = std::max(1, j - 1); i <= std::min(*neq, j + 1); ++i)
            pd[(i - 1) + (j - 1) * *neq] = i == j ? -2 * kHeatC - *cj : kHeatC;
    return 0;
}
inline std::vector<double> heatExact(double t)
{
    const double pi = std::acos(-1.0);
    const double s = std::sin(pi / (2.0 * (kHeatN + 1)));
    const double lambda = -4 * kHeatC * s * s;
    std::vector<double> y(kHeatN);
    for (int32_t i = 0; i < kHeatN; ++i)
        y[i] = std::exp(lambda * t) * std::sin(pi * (i + 1) / (kHeatN + 1));
    return y;
}

inline Problem robertsonOdeProblem()
{
    return {"robertson-ode",
            3,
            0,
            40,
            {1, 0, 0},
            {-0.04, 0.04, 0},
            robertsonOde,
            robertsonOdeJac,
            {0.7158270687193e+00, 0.9185534764529e-05, 0.2841637457483e+00}};
}
inline Problem robertsonDaeProblem()
{
    return {"robertson-dae",
            3,
            0,
            40,
            {1, 0, 0},
            {-0.04, 0.04, 0},
            robertsonDae,
            robertsonDaeJac,
            {0.7158270687193e+00, 0.9185534764529e-05, 0.2841637457483e+00}};
}
// A residual of its own, dG/dYPRIME = [1 1 0; 1 -1 0; 0 0 0] (not -I):
// y1' + y2' + y1 + 2 y2 = 0, y1' - y2' + y1 - 2 y2 = 0, y3 = y1 + y2, so that
// y = (e^-t, e^-2t, e^-t + e^-2t).
inline int32_t implicitLinear(IntegratorControl*, const double*, const double* y, const double* yp,
                              double* delta, int32_t*, double*, int32_t*)
{
    delta[0] = yp[0] + yp[1] + y[0] + 2 * y[1];
    delta[1] = yp[0] - yp[1] + y[0] - 2 * y[1];
    delta[2] = y[2] - y[0] - y[1];
    return 0;
}
inline int32_t implicitLinearJac(IntegratorControl*, const double*, const double*, const double*, double* pd,
                                 const int32_t* neq, const double* cj, double*, int32_t*)
{
    const int32_t n = *neq;
    auto p = [&](int i, int j) -> double& { return pd[(i - 1) + (j - 1) * n]; };
    p(1, 1) = 1 + *cj;
    p(1, 2) = 2 + *cj;
    p(2, 1) = 1 + *cj;
    p(2, 2) = -2 - *cj;
    p(3, 1) = -1;
    p(3, 2) = -1;
    p(3, 3) = 1;
    return 0;
}
inline Problem implicitLinearProblem()
{
    const double e1 = std::exp(-2.0), e2 = std::exp(-4.0);
    return {"implicit-linear", 3, 0, 2, {1, 1, 2}, {-1, -2, -3}, implicitLinear, implicitLinearJac,
            {e1, e2, e1 + e2}};
}

inline Problem vanDerPolProblem()
{
    return {"van-der-pol",
            2,
            0,
            2,
            {2, 0},
            {0, -2 / kVdpEps},
            vanDerPol,
            nullptr,
            {0.1706167732170483e+01, -0.8928097010247975e+00}};
}
inline Problem hiresProblem()
{
    Problem p{"hires",
              8,
              0,
              321.8122,
              {1, 0, 0, 0, 0, 0, 0, 0.0057},
              {},
              hires,
              hiresJac,
              {0.7371312573325668e-3, 0.1442485726316185e-3, 0.5888729740967575e-4, 0.1175651343283149e-2,
               0.2386356198831331e-2, 0.6238968252742796e-2, 0.2849998395185769e-2, 0.2850001604814231e-2}};
    p.yp0.resize(8);
    hiresRates(p.y0.data(), p.yp0.data()); // G(y0, y0') = 0
    return p;
}
inline Problem linearProblem()
{
    return {"linear", 2, 0, 5, {2, 0}, {-4, 2}, linear2, nullptr, linear2Exact(5)};
}

// y1 = sin t, y2 = cos t.
inline int32_t oscillator(IntegratorControl*, const double*, const double* y, const double* yp, double* delta,
                          int32_t*, double*, int32_t*)
{
    delta[0] = y[1] - yp[0];
    delta[1] = -y[0] - yp[1];
    return 0;
}
inline Problem oscillatorProblem(double tend)
{
    return {"oscillator", 2, 0, tend, {0, 1}, {1, 0}, oscillator, nullptr, {}};
}

// y = t.
inline int32_t ramp(IntegratorControl*, const double*, const double*, const double* yp, double* delta,
                    int32_t*, double*, int32_t*)
{
    delta[0] = 1 - yp[0];
    return 0;
}
inline Problem rampProblem() { return {"ramp", 1, 0, 1, {0}, {1}, ramp, nullptr, {}}; }
inline Problem heatProblem()
{
    Problem p{"heat", kHeatN, 0, 0.1, heatExact(0), {}, heat, heatDenseJac, heatExact(0.1), 1, 1};
    std::vector<double> d(kHeatN);
    int32_t ires = 0;
    std::vector<double> zero(kHeatN, 0.0);
    heat(nullptr, &p.t0, p.y0.data(), zero.data(), d.data(), &ires, nullptr, nullptr);
    p.yp0 = d; // G(y, 0) = f(y)
    return p;
}

// ---------------------------------------------------------------------------
// Runner
// ---------------------------------------------------------------------------

// Work arrays of the given lengths holding what no integrator writes (NaN,
// -999), so that a read of an element never written shows in the results.
inline void poisonedWork(std::vector<double>& dum, int32_t ldum, std::vector<int32_t>& idum, int32_t lidum)
{
    dum.assign(static_cast<size_t>(ldum), std::numeric_limits<double>::quiet_NaN());
    idum.assign(static_cast<size_t>(lidum), -999);
}

// Calls the runner until it reaches TOUT or TSTOP, finds a root or fails,
// continuing over intermediate returns and the step budget of a call (at most
// 10000 calls); the last IDID, or -100 after an error exit.
template <class R> int32_t integrateOverCalls(R& r, double tout)
{
    for (int32_t k = 0; k < 10000; ++k) {
        if (r.call(tout) != 0)
            return -100;
        if ((r.idid < 0 && r.idid != -1) || r.idid == 3 || r.idid == 2 || r.idid == 4)
            return r.idid;
        slot(r.info, infoStart) = 1;
    }
    return r.idid;
}

// The vectors and records of the calling sequence of a DAE integrator, with
// the problem's start values and tolerance vectors of N entries.
struct CallingSequence {
    double t = 0;
    std::vector<double> y, yp, rtol, atol, dum;
    std::vector<int32_t> idum;
    int32_t info[kInfoLength] = {};
    double rinfo[kRinfoLength] = {};
    int32_t istat[kIstatLength] = {};
    int32_t idid = 0, ldum = 0, lidum = 0;
    double rpar[4] = {};
    int32_t ipar[4] = {};

    void start(double t0, std::vector<double> y0, std::vector<double> yp0, int32_t n, double rtolValue,
               double atolValue)
    {
        t = t0;
        y = std::move(y0);
        yp = std::move(yp0);
        if (yp.empty())
            yp.assign(static_cast<size_t>(n), 0.0);
        rtol.assign(static_cast<size_t>(n), rtolValue);
        atol.assign(static_cast<size_t>(n), atolValue);
        slot(info, infoVectorTolerances) = 1; // vector tolerances
    }

    // The call record on these vectors towards *tout with NEQ *neq.
    IntegratorCall record(const int32_t* neq, const double* tout)
    {
        return {neq,   &t,    y.data(),   yp.data(), tout,        info,   rtol.data(), atol.data(), rinfo,
                istat, &idid, dum.data(), &ldum,     idum.data(), &lidum, rpar,        ipar};
    }
};

// Owns the calling sequence of one problem; the work arrays start as NaN so
// that a read of an element the integrator never wrote shows in the results.
struct Runner : CallingSequence {
    int32_t neq;
    ResidualFunction res;
    DaeJacobianFunction jac;
    // Root finding (RPDAB1 when withRoots)
    bool withRoots = false;
    IndicatorFunction g = nullptr;
    int32_t ng = 0;
    std::vector<int32_t> jcross, jroot;

    Runner(const Problem& p, double rtolValue, double atolValue, int32_t ngValue = 0)
        : neq(p.neq), res(p.res), jac(p.jac), ng(ngValue), jcross(std::max(ngValue, 1), 0),
          jroot(std::max(ngValue, 1), -7)
    {
        start(p.t0, p.y0, p.yp0, p.neq, rtolValue, atolValue);
        const int64_t n = neq;
        const int64_t band = (2 * 3 + 1) * n + 2 * (n + 1);
        ldum = static_cast<int32_t>(60 + 3 * ng + 9 * n + std::max(n * n, band));
        lidum = static_cast<int32_t>(20 + n);
        poisonedWork(dum, ldum, idum, lidum);
    }

    int32_t call(double tout)
    {
        const IntegratorCall c = record(&neq, &tout);
        if (withRoots)
            return RPDAB1(res, c, jac, g, &ng, jcross.data(), jroot.data());
        return RPDAA1(res, c, jac);
    }

    // Integrates to tout, continuing over intermediate returns; returns the
    // last IDID (3 on success) or -100 after an error exit.
    int32_t integrateTo(double tout)
    {
        for (;;) {
            if (call(tout) != 0)
                return -100;
            if (idid < 0 || idid == 3 || idid == 2)
                return idid;
            slot(info, infoStart) = 1;
        }
    }

    // Integrates to tout across the returns after 500 steps in one call (IDID
    // -1, at most `calls` of them); returns the last IDID.
    int32_t integrateAcross(double tout, int32_t calls = 100)
    {
        int32_t last = 0;
        for (int32_t k = 0; k < calls; ++k) {
            last = integrateTo(tout);
            if (last != -1)
                break;
            slot(info, infoStart) = 1;
        }
        return last;
    }

    // The iteration matrix: from JAC or by differences, dense or banded with
    // the problem's band widths.
    void useMatrix(const Problem& p, bool analytic, bool band)
    {
        slot(info, infoJacobian) = analytic ? 1 : 0;
        slot(info, infoBanded) = band ? 1 : 0;
        slot(istat, istatLowerBand) = p.ml;
        slot(istat, istatUpperBand) = p.mu;
    }

    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t residuals() const { return slot(istat, istatFunctionCalls); }
    int32_t jacobians() const { return slot(istat, istatJacobians); }
};

// Largest |y(i) - ref(i)| / (rtol*|ref(i)| + atol).
inline double scaledError(const std::vector<double>& y, const std::vector<double>& ref, double rtol,
                          double atol)
{
    double e = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        e = std::max(e, std::fabs(y[i] - ref[i]) / (rtol * std::fabs(ref[i]) + atol));
    return e;
}

} // namespace dassl_test
