// The root check RPDOC4 of LSODAR: zero crossings of the indicator functions
// along the solution, located on the interpolating polynomial of the last
// step by DASSL's locator daLocateRoot, which runs here on LSODAR's own
// locator state (IMAX, LAST, ALPHA, X2 in the LSODE area).
//
// T0 is the point up to which the functions have been checked; each check
// covers (T0, T1] with T1 the end of the step, or TOUT inside the step when
// the call returns there.
#include <algorithm>
#include <cmath>

#include "integrators/dassl/dassl_impl.h"
#include "integrators/odepack/odepack_impl.h"

extern "C" {

int32_t RPDOC4(const int32_t* job, IntegratorControl* control, IndicatorFunction g, const int32_t* neq,
               double* y, const double* yh, const int32_t* nyh, double* g0, double* g1, double* gx,
               const int32_t* jcross, int32_t* jroot, int32_t* irt, double* rpar, int32_t* ipar)
{
    LsodeState& s = lsodeState();
    const int32_t n = *neq, ng = s.ngc;
    *irt = 0;
    std::fill(jroot, jroot + ng, 0);
    const double hming = (std::fabs(s.tn) + std::fabs(s.h)) * s.uround * 100;
    const double snaptol = 3 * s.uround * std::max(std::fabs(s.tn), std::fabs(s.toutc));
    const double hstep = std::copysign(hming, s.h);
    const double* yh2 = yh + *nyh;
    const int32_t zero = 0;

    const auto fail = [] {
        integratorServices().trace("RPDOC4", 6);
        return 1;
    };
    // Y at time at from the history; false when the interpolation failed.
    const auto interpolate = [&](double at) { return RPDOZ3(&at, &zero, yh, nyh, y) == 0; };
    const auto advance = [&](double dt) {
        for (int32_t i = 0; i < n; ++i)
            y[i] += (dt / s.h) * yh2[i];
    };
    // Indicator values at time at into out; false when G failed.
    const auto evaluate = [&](double at, double* out) {
        ++s.nge;
        return g(control, &at, y, out, rpar, ipar) != 1;
    };
    const auto anyZero = [&](const double* v) {
        return std::any_of(v, v + ng, [](double e) { return e == 0; });
    };

    if (*job == 1) {
        s.t0 = s.tn;
        s.nge = 0;
        if (!evaluate(s.t0, g0))
            return fail();
        if (!anyZero(g0))
            return 0;
        s.t0 += hstep;
        advance(hstep);
        if (!evaluate(s.t0, g0))
            return fail();
        if (anyZero(g0))
            *irt = -1;
        return 0;
    }

    if (*job == 2) {
        if (s.irfnd == 1) {
            // A root was returned: look again at T0 and a little beyond it.
            if (!interpolate(s.t0) || !evaluate(s.t0, g0))
                return fail();
            if (anyZero(g0)) {
                s.t0 += hstep;
                if ((s.t0 - s.tn) * s.h < 0) {
                    if (!interpolate(s.t0))
                        return fail();
                } else {
                    advance(hstep);
                }
                if (!evaluate(s.t0, g0))
                    return fail();
                bool any = false;
                for (int32_t i = 0; i < ng; ++i) {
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
        if (s.tn == s.tlast)
            return 0;
    }

    // After a step: check (T0, T1].
    double t1 = s.tn;
    if ((s.itaskc == 1 || s.itaskc == 4) && (s.toutc - s.tn) * s.h < 0) {
        t1 = s.toutc;
        if ((t1 - s.t0) * s.h <= 0)
            return 0;
        if (!interpolate(t1))
            return fail();
    } else {
        std::copy_n(yh, n, y);
    }
    if (!evaluate(t1, g1))
        return fail();
    int32_t jflag = 0;
    double x0 = s.t0, x1 = t1, x = t1;
    for (;;) {
        daLocateRoot(&ng, &hming, &jflag, &x0, &x1, g0, g1, gx, &x, jcross, jroot, &s.imax, &s.last, &s.alpha,
                     &s.x2, &snaptol, &s.toutc);
        if (jflag != 1)
            break;
        if (!interpolate(x) || !evaluate(x, gx))
            return fail();
    }
    s.t0 = x;
    std::copy_n(gx, ng, g0);
    if (jflag == 4)
        return 0;
    if (!interpolate(x))
        return fail();
    *irt = 1;
    return 0;
}

} // extern "C"
