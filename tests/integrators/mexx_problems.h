// Constrained mechanical test problems for MEXX in its form (states x = (q,
// v), multipliers lambda, velocity constraints G(q) v, position constraints
// g(q)), with reference solutions, and a runner that owns the calling
// sequence of mexx_.  Shared by the integrator tests and the benchmark.
//
// The callbacks read the number of position constraints in use from IPAR(1)
// (0 or the problem's full count), so that one problem runs with and
// without them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "integrators/linalg/linpack.h"
#include "integrators/mexx/mexx.h"

namespace mexx_test {

// ---------------------------------------------------------------------------
// The pendulum: a unit mass on a rod of length 1 under gravity 1, in
// Cartesian coordinates p = (sin theta, -cos theta); g(p) = (|p|^2 - 1)/2,
// v' = -lambda p - (0, 1).
// ---------------------------------------------------------------------------

inline int32_t pendulum(IntegratorControl*, const MexxJob* job, const double*, const double* y, double* out,
                        double*, int32_t* ipar)
{
    const double p1 = y[0], p2 = y[1], v1 = y[2], v2 = y[3], lambda = y[4];
    if (job->derivatives != 0) {
        out[0] = v1;
        out[1] = v2;
        out[2] = -lambda * p1;
        out[3] = -lambda * p2 - 1;
    }
    if (job->velocityConstraints != 0)
        out[4] = p1 * v1 + p2 * v2;
    if (job->positionConstraints != 0 && ipar[0] > 0)
        out[5] = (p1 * p1 + p2 * p2 - 1) / 2;
    return 0;
}

// The angle theta'' = -sin theta by classical Runge-Kutta with small steps:
// the reference (p1, p2, v1, v2) at t from theta(0) = theta0, theta'(0) = 0.
inline std::vector<double> pendulumReference(double theta0, double t)
{
    const int32_t steps = 20000;
    const double h = t / steps;
    double th = theta0, om = 0;
    for (int32_t k = 0; k < steps; ++k) {
        const double k1t = om, k1o = -std::sin(th);
        const double k2t = om + h / 2 * k1o, k2o = -std::sin(th + h / 2 * k1t);
        const double k3t = om + h / 2 * k2o, k3o = -std::sin(th + h / 2 * k2t);
        const double k4t = om + h * k3o, k4o = -std::sin(th + h * k3t);
        th += h / 6 * (k1t + 2 * k2t + 2 * k3t + k4t);
        om += h / 6 * (k1o + 2 * k2o + 2 * k3o + k4o);
    }
    return {std::sin(th), -std::cos(th), om * std::cos(th), om * std::sin(th)};
}

// ---------------------------------------------------------------------------
// Andrews' squeezing mechanism (seven rigid bodies, seven angles, six
// constraints), as published in the test sets for stiff and differential-
// algebraic problems.
// ---------------------------------------------------------------------------

struct Andrews {
    static constexpr double m1 = .04325, m2 = .00365, m3 = .02373, m4 = .00706, m5 = .07050, m6 = .00706,
                            m7 = .05498;
    static constexpr double xa = -.06934, ya = -.00227, xb = -.03635, yb = .03273, xc = .014, yc = .072;
    static constexpr double c0 = 4530;
    static constexpr double i1 = 2.194e-6, i2 = 4.410e-7, i3 = 5.255e-6, i4 = 5.667e-7, i5 = 1.169e-5,
                            i6 = 5.667e-7, i7 = 1.912e-5;
    static constexpr double d = 28e-3, da = 115e-4, e = 2e-2, ea = 1421e-5, rr = 7e-3, ra = 92e-5,
                            l0 = 7785e-5;
    static constexpr double ss = 35e-3, sa = 1874e-5, sb = 1043e-5, sc = 18e-3, sd = 2e-2;
    static constexpr double ta = 2308e-5, tb = 916e-5, u = 4e-2, ua = 1228e-5, ub = 449e-5;
    static constexpr double zf = 2e-2, zt = 4e-2, fa = 1421e-5, mom = 33e-3;

    // Mass matrix (7 x 7, column-major), forces, constraints g (6) and
    // G = dg/dq (6 x 7, column-major) at q, v.
    static void evaluate(const double* q, const double* v, double* mass, double* force, double* g, double* gq)
    {
        const double sibe = std::sin(q[0]), sith = std::sin(q[1]), siga = std::sin(q[2]),
                     siph = std::sin(q[3]), side = std::sin(q[4]), siom = std::sin(q[5]),
                     siep = std::sin(q[6]);
        const double cobe = std::cos(q[0]), coth = std::cos(q[1]), coga = std::cos(q[2]),
                     coph = std::cos(q[3]), code = std::cos(q[4]), coom = std::cos(q[5]),
                     coep = std::cos(q[6]);
        const double sibeth = std::sin(q[0] + q[1]), cobeth = std::cos(q[0] + q[1]);
        const double siphde = std::sin(q[3] + q[4]), cophde = std::cos(q[3] + q[4]);
        const double siomep = std::sin(q[5] + q[6]), coomep = std::cos(q[5] + q[6]);
        const double bep = v[0], thp = v[1], php = v[3], dep = v[4], omp = v[5], epp = v[6];
        if (mass != nullptr) {
            std::fill(mass, mass + 49, 0.0);
            auto m = [mass](int i, int j) -> double& { return mass[(i - 1) + (j - 1) * 7]; };
            m(1, 1) = m1 * ra * ra + m2 * (rr * rr - 2 * da * rr * coth + da * da) + i1 + i2;
            m(2, 1) = m(1, 2) = m2 * (da * da - da * rr * coth) + i2;
            m(2, 2) = m2 * da * da + i2;
            m(3, 3) = m3 * (sa * sa + sb * sb) + i3;
            m(4, 4) = m4 * (e - ea) * (e - ea) + i4;
            m(5, 4) = m(4, 5) = m4 * ((e - ea) * (e - ea) + zt * (e - ea) * siph) + i4;
            m(5, 5) = m4 * (zt * zt + 2 * zt * (e - ea) * siph + (e - ea) * (e - ea)) +
                      m5 * (ta * ta + tb * tb) + i4 + i5;
            m(6, 6) = m6 * (zf - fa) * (zf - fa) + i6;
            m(7, 6) = m(6, 7) = m6 * ((zf - fa) * (zf - fa) - u * (zf - fa) * siom) + i6;
            m(7, 7) = m6 * ((zf - fa) * (zf - fa) - 2 * u * (zf - fa) * siom + u * u) +
                      m7 * (ua * ua + ub * ub) + i6 + i7;
        }
        if (force != nullptr) {
            const double xd = sd * coga + sc * siga + xb, yd = sd * siga - sc * coga + yb;
            const double lang = std::sqrt((xd - xc) * (xd - xc) + (yd - yc) * (yd - yc));
            const double f = -c0 * (lang - l0) / lang, fx = f * (xd - xc), fy = f * (yd - yc);
            force[0] = mom - m2 * da * rr * thp * (thp + 2 * bep) * sith;
            force[1] = m2 * da * rr * bep * bep * sith;
            force[2] = fx * (sc * coga - sd * siga) + fy * (sd * coga + sc * siga);
            force[3] = m4 * zt * (e - ea) * dep * dep * coph;
            force[4] = -m4 * zt * (e - ea) * php * (php + 2 * dep) * coph;
            force[5] = -m6 * u * (zf - fa) * epp * epp * coom;
            force[6] = m6 * u * (zf - fa) * omp * (omp + 2 * epp) * coom;
        }
        if (g != nullptr) {
            g[0] = rr * cobe - d * cobeth - ss * siga - xb;
            g[1] = rr * sibe - d * sibeth + ss * coga - yb;
            g[2] = rr * cobe - d * cobeth - e * siphde - zt * code - xa;
            g[3] = rr * sibe - d * sibeth + e * cophde - zt * side - ya;
            g[4] = rr * cobe - d * cobeth - zf * coomep - u * siep - xa;
            g[5] = rr * sibe - d * sibeth - zf * siomep + u * coep - ya;
        }
        if (gq != nullptr) {
            std::fill(gq, gq + 42, 0.0);
            auto G = [gq](int i, int j) -> double& { return gq[(i - 1) + (j - 1) * 6]; };
            for (int i : {1, 3, 5}) {
                G(i, 1) = -rr * sibe + d * sibeth;
                G(i, 2) = d * sibeth;
            }
            for (int i : {2, 4, 6}) {
                G(i, 1) = rr * cobe - d * cobeth;
                G(i, 2) = -d * cobeth;
            }
            G(1, 3) = -ss * coga;
            G(2, 3) = -ss * siga;
            G(3, 4) = -e * cophde;
            G(3, 5) = -e * cophde + zt * side;
            G(4, 4) = -e * siphde;
            G(4, 5) = -e * siphde - zt * code;
            G(5, 6) = zf * siomep;
            G(5, 7) = zf * siomep - u * coep;
            G(6, 6) = -zf * coomep;
            G(6, 7) = -zf * coomep - u * siep;
        }
    }

    // q0 of the published consistent initial values (v0 = 0) and the
    // multipliers there.
    static std::vector<double> initialValues()
    {
        return {-0.0617138900142764496358948458001,
                0,
                0.455279819163070380255912382449,
                0.222668390165885884674473185609,
                0.487364979543842550225598953530,
                -0.222668390165885884674473185609,
                1.23054744454982119249735015568,
                0,
                0,
                0,
                0,
                0,
                0,
                0,
                98.5668703962410896057654982170,
                -6.12268834425566265503114393122,
                0,
                0,
                0,
                0};
    }
};

// MEXX form of the mechanism: x = (q, v), q' = v, v' = M^-1 (f - G^T lambda).
inline int32_t andrews(IntegratorControl*, const MexxJob* job, const double*, const double* y, double* out,
                       double*, int32_t* ipar)
{
    const double* q = y;
    const double* v = y + 7;
    const double* lambda = y + 14;
    double mass[49], force[7], g[6], gq[42];
    Andrews::evaluate(q, v, mass, force, g, gq);
    if (job->derivatives != 0) {
        double rhs[7];
        for (int32_t j = 0; j < 7; ++j) {
            double s = force[j];
            for (int32_t i = 0; i < 6; ++i)
                s -= gq[i + j * 6] * lambda[i];
            rhs[j] = s;
        }
        const int32_t n = 7, job0 = 0;
        int32_t pivots[7], info = 0;
        dgefa_(mass, &n, &n, pivots, &info);
        dgesl_(mass, &n, &n, pivots, rhs, &job0);
        for (int32_t j = 0; j < 7; ++j) {
            out[j] = v[j];
            out[7 + j] = rhs[j];
        }
    }
    if (job->velocityConstraints != 0)
        for (int32_t i = 0; i < 6; ++i) {
            double s = 0;
            for (int32_t j = 0; j < 7; ++j)
                s += gq[i + j * 6] * v[j];
            out[14 + i] = s;
        }
    if (job->positionConstraints != 0 && ipar[0] > 0)
        for (int32_t i = 0; i < 6; ++i)
            out[20 + i] = g[i];
    return 0;
}

// The published reference angles of the mechanism at t = 0.03.
inline std::vector<double> andrewsReference()
{
    return {0.1581077119629904e+2, -0.1575637105984298e+2, 0.4082224013073101e-1, -0.5347301163226948,
            0.5244099658805304e+0, 0.5347301163226948e+0,  0.1048080741042263e+1};
}

// ---------------------------------------------------------------------------
// Problems and the runner
// ---------------------------------------------------------------------------

struct MexxCase {
    std::string name;
    MexxDimensions dims; // with the position constraints
    double t0, tend;
    std::vector<double> y0; // states and multipliers
    MexxRhsFunction f;
    std::vector<double> qend; // reference of the leading positions at tend
};

inline MexxCase pendulumCase(double tend = 3)
{
    const double theta0 = 1;
    return {"pendulum",
            {4, 1, 1},
            0,
            tend,
            {std::sin(theta0), -std::cos(theta0), 0, 0, std::cos(theta0)},
            pendulum,
            pendulumReference(theta0, tend)};
}

inline MexxCase andrewsCase()
{
    return {"andrews", {14, 6, 6}, 0, 0.03, Andrews::initialValues(), andrews, andrewsReference()};
}

// Owns the calling sequence of one problem; the work arrays start as NaN and
// -999 so that a read of an element never written shows.
struct MexxRunner {
    MexxDimensions dims;
    double t = 0;
    std::vector<double> y, yprime, rtol, atol, dum;
    std::vector<int32_t> idum;
    int32_t info[kInfoLength] = {};
    double rinfo[kRinfoLength] = {};
    int32_t istat[kIstatLength] = {};
    int32_t idid = 0, ldum = 0, lidum = 0;
    MexxRhsFunction f;
    MexxJacobianFunction jac = nullptr;
    double rpar[4] = {};
    int32_t ipar[4] = {};

    // positionConstraints false: the problem without its position-level
    // constraints.  maxOrder 0: the default table of 12 rows.
    MexxRunner(const MexxCase& c, double rtolValue, double atolValue, bool positionConstraints = true,
               int32_t maxOrder = 0)
        : dims(c.dims), t(c.t0), y(c.y0), yprime(c.dims.nx, 0.0), rtol(c.dims.nx, rtolValue),
          atol(c.dims.nx, atolValue), f(c.f)
    {
        if (!positionConstraints)
            dims.npc = 0;
        ipar[0] = dims.npc;
        slot(info, infoVectorTolerances) = 1;
        if (maxOrder > 0) {
            slot(info, infoMaxOrder) = 1;
            slot(istat, istatMaxOrder) = maxOrder;
        }
        const int32_t km = mexxTableRows(maxOrder > 0, maxOrder);
        ldum = static_cast<int32_t>(mexxRealWorkLength(dims.nx, dims.nl, dims.npc, km));
        lidum = dims.nx + dims.nl + dims.npc;
        dum.assign(static_cast<size_t>(ldum), std::numeric_limits<double>::quiet_NaN());
        idum.assign(static_cast<size_t>(lidum), -999);
    }

    int32_t call(double tout)
    {
        return mexx_(f, &dims,
                     {nullptr, &t, y.data(), yprime.data(), &tout, info, rtol.data(), atol.data(), rinfo,
                      istat, &idid, dum.data(), &ldum, idum.data(), &lidum, rpar, ipar},
                     jac);
    }

    // Integrates to tout, continuing over intermediate returns and the
    // 500-step limit; returns the last IDID (2 on success), -100 after an
    // error exit.
    int32_t integrateTo(double tout)
    {
        for (int32_t calls = 0; calls < 10000; ++calls) {
            if (call(tout) != 0)
                return -100;
            if ((idid < 0 && idid != -1) || idid == 2 || idid == 5)
                return idid;
        }
        return -101;
    }

    int32_t steps() const { return slot(istat, istatSteps); }
    int32_t evaluations() const { return slot(istat, istatFunctionCalls); }
    int32_t jacobians() const { return slot(istat, istatJacobians); }
};

// The largest constraint residual (velocity and position level) at the
// runner's point, from a fresh evaluation with all parts.
inline double constraintResidual(const MexxRunner& r, int32_t fullNpc)
{
    const int32_t nd = r.dims.nx + r.dims.nl + fullNpc;
    std::vector<double> out(static_cast<size_t>(nd), 0.0);
    IntegratorControl control{0, 0, 0};
    MexxJob job{0, 1, 1};
    int32_t ipar[4] = {fullNpc, 0, 0, 0};
    double t = r.t;
    r.f(&control, &job, &t, r.y.data(), out.data(), nullptr, ipar);
    double worst = 0;
    for (int32_t i = r.dims.nx; i < nd; ++i)
        worst = std::max(worst, std::fabs(out[i]));
    return worst;
}

} // namespace mexx_test
