// Small ODE test problems for LSODE and LSODAR, with exact or reference
// solutions, and a runner that owns the calling sequence of RPDOB1/RPDOC1.
// Shared by the integrator tests and the integrator benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "integrators/odepack/lsode.h"
#include "tests/integrators/dassl_problems.h"

namespace lsode_test {

struct OdeProblem {
    std::string name;
    int32_t neq;
    double t0, tend;
    std::vector<double> y0;
    RhsFunction f;
    OdeJacobianFunction jac;  // dense; null: differences only
    std::vector<double> yend; // exact or reference solution at tend
    int32_t ml = 0, mu = 0;   // band widths of the Jacobian
    OdeJacobianFunction bandJac = nullptr;
};

// y1' = -2 y1 + y2, y2' = y1 - 2 y2: y1 = e^-t + e^-3t, y2 = e^-t - e^-3t.
inline int32_t linear2(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    yd[0] = -2 * y[0] + y[1];
    yd[1] = y[0] - 2 * y[1];
    return 0;
}
inline int32_t linear2Jac(IntegratorControl*, const double*, const double*, double* pd, const int32_t* nrow,
                          double*, int32_t*)
{
    pd[0] = -2;
    pd[1] = 1;
    pd[*nrow] = 1;
    pd[*nrow + 1] = -2;
    return 0;
}
inline std::vector<double> linear2Exact(double t)
{
    return {std::exp(-t) + std::exp(-3 * t), std::exp(-t) - std::exp(-3 * t)};
}

// y1 = sin t, y2 = cos t.
inline int32_t oscillator(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    yd[0] = y[1];
    yd[1] = -y[0];
    return 0;
}

// Robertson's kinetics (stiff).
inline int32_t robertson(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    const double r1 = 0.04 * y[0], r2 = 1e4 * y[1] * y[2], r3 = 3e7 * y[1] * y[1];
    yd[0] = -r1 + r2;
    yd[1] = r1 - r2 - r3;
    yd[2] = r3;
    return 0;
}
inline int32_t robertsonJac(IntegratorControl*, const double*, const double* y, double* pd,
                            const int32_t* nrow, double*, int32_t*)
{
    const int32_t n = *nrow;
    auto p = [&](int i, int j) -> double& { return pd[(i - 1) + (j - 1) * n]; };
    p(1, 1) = -0.04;
    p(1, 2) = 1e4 * y[2];
    p(1, 3) = 1e4 * y[1];
    p(2, 1) = 0.04;
    p(2, 2) = -1e4 * y[2] - 6e7 * y[1];
    p(2, 3) = -1e4 * y[1];
    p(3, 2) = 6e7 * y[1];
    return 0;
}

// The heat equation of the DASSL problems, y' = c*tridiag(1, -2, 1) y on
// kHeatN interior points, as an ODE; heatExact is its solution.
using dassl_test::heatExact;
using dassl_test::kHeatC;
using dassl_test::kHeatN;
inline int32_t heat(IntegratorControl*, const double*, const double* y, double* yd, double*, int32_t*)
{
    for (int32_t i = 0; i < kHeatN; ++i) {
        const double left = i > 0 ? y[i - 1] : 0, right = i + 1 < kHeatN ? y[i + 1] : 0;
        yd[i] = kHeatC * (left - 2 * y[i] + right);
    }
    return 0;
}
inline int32_t heatDenseJac(IntegratorControl*, const double*, const double*, double* pd, const int32_t* nrow,
                            double*, int32_t*)
{
    for (int32_t j = 1; j <= kHeatN; ++j)
        for (int32_t i = std::max(1, j - 1); i <= std::min(kHeatN, j + 1); ++i)
            pd[(i - 1) + (j - 1) * *nrow] = i == j ? -2 * kHeatC : kHeatC;
    return 0;
}
// Band form: (i, j) in row i - j + MU + 1 of column j, counted from pd.
inline int32_t heatBandJac(IntegratorControl*, const double*, const double*, double* pd, const int32_t* nrow,
                           double*, int32_t*)
{
    const int32_t mu = 1;
    for (int32_t j = 1; j <= kHeatN; ++j)
        for (int32_t i = std::max(1, j - 1); i <= std::min(kHeatN, j + 1); ++i)
            pd[(i - j + mu) + (j - 1) * *nrow] = i == j ? -2 * kHeatC : kHeatC;
    return 0;
}

// y' = -lambda(t) (y - cos t) - sin t, y(0) = 1: y = cos t, with lambda 1
// outside 10 < t < 20 and 1e4 inside (stiff only there).
inline double stiffnessOf(double t) { return t > 10 && t < 20 ? 1e4 : 1.0; }
inline int32_t stiffPhase(IntegratorControl*, const double* t, const double* y, double* yd, double*, int32_t*)
{
    yd[0] = -stiffnessOf(*t) * (y[0] - std::cos(*t)) - std::sin(*t);
    return 0;
}

inline OdeProblem linearProblem()
{
    return {"linear", 2, 0, 5, {2, 0}, linear2, linear2Jac, linear2Exact(5)};
}
inline OdeProblem oscillatorProblem()
{
    return {"oscillator", 2, 0, 10, {0, 1}, oscillator, nullptr, {std::sin(10.0), std::cos(10.0)}};
}
inline OdeProblem robertsonProblem()
{
    return {"robertson",
            3,
            0,
            40,
            {1, 0, 0},
            robertson,
            robertsonJac,
            {0.7158270687193e+00, 0.9185534764529e-05, 0.2841637457483e+00}};
}
inline OdeProblem heatProblem()
{
    return {"heat", kHeatN, 0, 0.1, heatExact(0), heat, heatDenseJac, heatExact(0.1), 1, 1, heatBandJac};
}
inline OdeProblem stiffPhaseProblem()
{
    return {"stiff-phase", 1, 0, 30, {1}, stiffPhase, nullptr, {std::cos(30.0)}};
}

// Owns the calling sequence of one problem; the work arrays start as NaN
// and -999 so that a read of an element never written shows.
struct OdeRunner {
    bool lsodar = false;
    int32_t neq;
    double t = 0;
    std::vector<double> y, rtol, atol, dum;
    std::vector<int32_t> idum;
    int32_t info[kInfoLength] = {};
    double rinfo[kRinfoLength] = {};
    int32_t istat[kIstatLength] = {};
    int32_t idid = 0, ldum = 0, lidum = 0;
    RhsFunction f;
    OdeJacobianFunction jac;
    IndicatorFunction g = nullptr;
    int32_t ng = 0;
    std::vector<int32_t> jcross, jroot;
    double rpar[4] = {};
    int32_t ipar[4] = {};

    OdeRunner(const OdeProblem& p, double rtolValue, double atolValue, bool useLsodar = false,
              int32_t ngValue = 0)
        : lsodar(useLsodar), neq(p.neq), t(p.t0), y(p.y0), rtol(p.neq, rtolValue), atol(p.neq, atolValue),
          f(p.f), jac(p.jac), ng(ngValue), jcross(std::max(ngValue, 1), 0), jroot(std::max(ngValue, 1), -7)
    {
        const int64_t n = neq;
        ldum = static_cast<int32_t>(40 + 3 * ng + 20 * n + n * n + 8 * n);
        lidum = static_cast<int32_t>(20 + n);
        dum.assign(static_cast<size_t>(ldum), std::numeric_limits<double>::quiet_NaN());
        idum.assign(static_cast<size_t>(lidum), -999);
        slot(info, infoVectorTolerances) = 1; // vector tolerances
    }

    // The method flag of LSODE: 10 Adams, 21/22 BDF with JAC/differences,
    // 24/25 banded (ML, MU of the problem).
    void method(int32_t mf, const OdeProblem& p)
    {
        slot(info, infoBdf) = mf >= 20 ? 1 : 0;
        const int32_t miter = mf % 10;
        slot(info, infoJacobian) = miter == 1 || miter == 4 ? 1 : 0;
        slot(info, infoBanded) = miter >= 4 ? 1 : 0;
        slot(istat, istatLowerBand) = p.ml;
        slot(istat, istatUpperBand) = p.mu;
        if (miter == 4)
            jac = p.bandJac;
    }

    int32_t call(double tout)
    {
        const IntegratorCall c{&neq,        &t,          y.data(), nullptr, &tout, info,
                               rtol.data(), atol.data(), rinfo,    istat,   &idid, dum.data(),
                               &ldum,       idum.data(), &lidum,   rpar,    ipar};
        if (lsodar)
            return RPDOC1(f, c, jac, g, &ng, jcross.data(), jroot.data());
        return RPDOB1(f, c, jac);
    }

    // Integrates to tout, continuing over intermediate returns and the
    // 500-step limit; returns the last IDID (3 on success), -100 after an
    // error exit.
    int32_t integrateTo(double tout)
    {
        for (int32_t calls = 0; calls < 10000; ++calls) {
            if (call(tout) != 0)
                return -100;
            if ((idid < 0 && idid != -1) || idid == 2 || idid == 3 || idid == 4 || idid == 5)
                return idid;
            slot(info, infoStart) = 1;
        }
        return -101;
    }

    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t evaluations() const { return slot(istat, istatFunctionCalls); }
    int32_t jacobians() const { return slot(istat, istatJacobians); }
};

// Largest |y(i) - ref(i)| / (rtol*|ref(i)| + atol), as for DASSL.
using dassl_test::scaledError;

} // namespace lsode_test
