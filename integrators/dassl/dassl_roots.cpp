// Zero crossings of indicator functions along the DASSL solution: the root
// check RPDAB2 (shared with ODASSL) and the root locator daLocateRoot (shared
// with LSODAR).
//
// After every step the indicator functions are evaluated at the step's end
// (or at TOUT inside the step); a sign change since the last checked point
// T0 that JCROSS allows starts an Illinois secant search on the step's
// interpolation polynomial, which needs no further residual evaluations.
// The locator works by reverse communication and keeps its state (IMAX,
// LAST, ALPHA, X2) in the caller's storage.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "integrators/dassl/dassl_impl.h"

namespace {

// Sign of a value, zero counting as positive.
inline bool nonNegative(double v) { return v >= 0; }

// Whether JCROSS lets a change that starts at the left value a count:
// 1 only from negative values, -1 only from positive ones, 0 both; a zero
// left value always counts.
inline bool crossingAllowed(int32_t jcross, double a)
{
    if (jcross == 1)
        return !(a > 0);
    if (jcross == -1)
        return !(a < 0);
    return true;
}

struct Changes {
    bool signChange = false;
    bool zeroRoot = false;
    int32_t imax = 0; // function with the largest |B/(B - A)| among the counted ones
};

// Counted sign changes from the left values a to the right values b.
Changes countChanges(int32_t ng, const double* a, const double* b, const int32_t* jcross)
{
    Changes c;
    double best = 0;
    for (int32_t i = 0; i < ng; ++i) {
        if (b[i] == 0) {
            c.zeroRoot = true;
            continue;
        }
        if (!(std::fabs(b[i]) > 0))
            continue; // NaN
        if (nonNegative(a[i]) == nonNegative(b[i]) || !crossingAllowed(jcross[i], a[i]))
            continue;
        const double ratio = std::fabs(b[i] / (b[i] - a[i]));
        if (!c.signChange || ratio > best) {
            best = ratio;
            c.imax = i + 1;
        }
        c.signChange = true;
    }
    return c;
}

} // namespace

extern "C" {

int32_t daLocateRoot(const int32_t* ng, const double* hmin, int32_t* jflag, double* x0, double* x1,
                     double* g0, double* g1, double* gx, double* x, const int32_t* jcross, int32_t* jroot,
                     int32_t* imax, int32_t* last, double* alpha, double* x2, const double* snaptol,
                     const double* tout)
{
    const int32_t n = *ng;
    int32_t nxlast = 0;
    if (*jflag != 1) {
        // First entry: look for a sign change over the whole interval.
        *imax = 0;
        if (n <= 0) {
            std::copy_n(g1, std::max(n, 0), gx);
            *x = *x1;
            *jflag = 4;
            return 0;
        }
        const Changes c = countChanges(n, g0, g1, jcross);
        if (!c.signChange) {
            std::copy_n(g1, n, gx);
            *x = *x1;
            if (c.zeroRoot) {
                for (int32_t i = 0; i < n; ++i)
                    jroot[i] = g1[i] == 0 ? 1 : 0;
                *jflag = 3;
            } else {
                *jflag = 4;
            }
            return 0;
        }
        *imax = c.imax;
        *last = 1;
        nxlast = 0;
    } else {
        // Re-entry with GX evaluated at X2: shrink the bracket.
        nxlast = *last;
        const Changes c = countChanges(n, g0, gx, jcross);
        bool root = false;
        if (c.signChange) {
            *imax = c.imax;
            *x1 = *x2;
            std::copy_n(gx, n, g1);
            *last = 1;
        } else if (c.zeroRoot) {
            *x1 = *x2;
            std::copy_n(gx, n, g1);
            root = true;
        } else {
            std::copy_n(gx, n, g0);
            *x0 = *x2;
            *last = 0;
        }
        if (root || std::fabs(*x1 - *x0) <= *hmin) {
            *jflag = 2;
            *x = *x1;
            std::copy_n(g1, n, gx);
            for (int32_t i = 0; i < n; ++i)
                jroot[i] = (g1[i] == 0 || nonNegative(g0[i]) != nonNegative(g1[i])) ? 1 : 0;
            return 0;
        }
    }

    // Next trial point: secant step, halving the weight of an end that stays.
    assert(*imax >= 1 && *imax <= n);
    if (nxlast != *last) {
        *alpha = 1;
    } else if (*last == 1) {
        *alpha *= 0.5;
    } else {
        *alpha *= 2;
    }
    const double ga = g0[*imax - 1], gb = g1[*imax - 1];
    *x2 = *x1 - (*x1 - *x0) * gb / (gb - *alpha * ga);
    if (!std::isfinite(*x2))
        *x2 = *x0 + 0.5 * (*x1 - *x0); // a NaN indicator value
    if (std::fabs(*x2 - *x0) < *hmin) {
        if (std::fabs(*x1 - *x0) > 10 * *hmin) {
            *x2 = *x0 + 0.1 * (*x1 - *x0);
        } else if (std::fabs(*x2 - *x0) < 0.5 * *hmin) {
            *x2 = *x0 + std::copysign(0.5 * *hmin, *x1 - *x0);
        }
    }
    if (std::fabs(*x2 - *tout) < *snaptol && *snaptol < 0.5 * *hmin)
        *x2 = *tout;
    *jflag = 1;
    *x = *x2;
    return 0;
}

int32_t RPDAB2(const int32_t* job, IntegratorControl* control, IndicatorFunction g, const int32_t* ng,
               const int32_t* neq, const double* tn, const double* tout, double* y, double* yp,
               const double* phi, const double* psi, const int32_t* kold, double* g0, double* g1, double* gx,
               const int32_t* jcross, int32_t* jroot, int32_t* irt, const double* uround,
               const int32_t* info3, double* dum, int32_t* idum, double* rpar, int32_t* ipar)
{
    const int32_t n = *neq, m = *ng;
    const double h = psi[0];
    *irt = 0;
    for (int32_t i = 0; i < m; ++i)
        jroot[i] = 0;
    const double hming = (std::fabs(*tn) + std::fabs(h)) * *uround * 100;
    const double snaptol = 6 * *uround * std::max(std::fabs(*tn), std::fabs(*tout));
    const double hstep = std::copysign(hming, h); // HMING in the direction of H
    double& t0 = dum[daT0 - 1];
    int32_t& nge = idum[daNGE - 1];
    const double* phi2 = phi + n;

    const auto interpolate = [&](double at) { daInterpolate(tn, &at, y, yp, neq, kold, phi, psi); };
    const auto advance = [&](double dt) {
        for (int32_t i = 0; i < n; ++i)
            y[i] += (dt / h) * phi2[i];
    };
    // Indicator values at time at into out; false when G returned 1.
    const auto evaluate = [&](double at, double* out) {
        ++nge;
        return g(control, &at, y, out, rpar, ipar) != 1;
    };
    const auto anyZero = [&](const double* v) {
        return std::any_of(v, v + m, [](double e) { return e == 0; });
    };
    const auto fail = [&]() {
        integratorServices().trace("RPDAB2", 6);
        return 1;
    };

    if (*job == 1) {
        interpolate(t0);
        nge = 0;
        if (!evaluate(t0, g0))
            return fail();
        if (!anyZero(g0))
            return 0;
        t0 += hstep;
        advance(hstep);
        if (!evaluate(t0, g0))
            return fail();
        if (anyZero(g0))
            *irt = -1;
        return 0;
    }

    if (*job == 2) {
        if (idum[daIRFND - 1] == 1) {
            interpolate(t0);
            if (!evaluate(t0, g0))
                return fail();
            if (anyZero(g0)) {
                t0 += hstep;
                if ((t0 - *tn) * h < 0) {
                    interpolate(t0);
                } else {
                    advance(hstep);
                }
                if (!evaluate(t0, g0))
                    return fail();
                bool any = false;
                for (int32_t i = 0; i < m; ++i) {
                    if (g0[i] == 0) {
                        jroot[i] = 1;
                        any = true;
                    }
                }
                if (any) {
                    *irt = 1;
                    return 0;
                }
            }
        }
        if (*tn == dum[daTLAST - 1])
            return 0;
    }

    // After a step: check (T0, T1].
    double t1;
    if (*info3 == 0 && (*tout - *tn) * h < 0) {
        t1 = *tout;
        if ((t1 - t0) * h <= 0)
            return 0;
        interpolate(t1);
    } else {
        t1 = *tn;
        std::copy_n(phi, n, y);
    }
    if (!evaluate(t1, g1))
        return fail();
    int32_t jflag = 0;
    double x0 = t0, x1 = t1, x = t1;
    for (;;) {
        daLocateRoot(ng, &hming, &jflag, &x0, &x1, g0, g1, gx, &x, jcross, jroot, &idum[daIMAX - 1],
                     &idum[daLAST - 1], &dum[daRootAlpha - 1], &dum[daX2 - 1], &snaptol, tout);
        if (jflag != 1)
            break;
        interpolate(x);
        if (!evaluate(x, gx))
            return fail();
    }
    t0 = x;
    std::copy_n(gx, m, g0);
    if (jflag == 4)
        return 0;
    interpolate(x);
    *irt = 1;
    return 0;
}

} // extern "C"
