// DEABM's entry and driver: the work-array and no-progress checks of the
// entry, then the driver's input checks, its initialisation, the returns at
// TOUT (by interpolation), next to TSTOP (by extrapolation) and after single
// steps, the work limit and stiffness watch, and the step-event queries at
// output points and after accepted steps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "integrators/deabm/deabm_impl.h"

namespace deabm {
namespace {

constexpr int32_t kMaxSteps = kDeabmWorkLimit;
constexpr int32_t kStiffSteps = 50;

// The message service with the values given (four reals and four integers at most).
void message(int32_t number, std::initializer_list<double> reals, std::initializer_list<int32_t> integers)
{
    double r[4] = {};
    int32_t k[4] = {};
    std::copy(reals.begin(), reals.end(), r);
    std::copy(integers.begin(), integers.end(), k);
    integratorServices().message(&number, r, k);
}

// An input error of the driver: reported, INFO(1) = -1, result 1.
int32_t refuse(int32_t* info, int32_t number, std::initializer_list<double> reals = {},
               std::initializer_list<int32_t> integers = {})
{
    message(number, reals, integers);
    info[0] = -1;
    integratorServices().trace("RPDOA2", 6);
    return 1;
}

int32_t failed()
{
    integratorServices().trace("RPDOA2", 6);
    return 1;
}

bool zeroOrOne(int32_t v) { return v == 0 || v == 1; }

// The output at X: Y and its derivative, T and the last-return point.
void returnAtX(State& s, double* t, double* y)
{
    const size_t bytes = sizeof(double) * static_cast<size_t>(s.n);
    std::memcpy(y, s.yy, bytes);
    std::memcpy(s.ypout, s.yp, bytes);
    *t = s.x;
    s.told = s.x;
}

// A return that the caller must answer before it continues (IDID < 0).
int32_t stopAtX(State& s, double* t, double* y, int32_t* info)
{
    returnAtX(s, t, y);
    info[0] = -1;
    s.intout = false;
    return 0;
}

} // namespace

int32_t RPDOA2(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, int32_t* idid, State* state, double* rpar, int32_t* ipar)
{
    IntegratorControl control{0, 0, 0};
    const int32_t n = *neq;
    if (info[0] == 0) {
        if (state != nullptr) {
            State& s = *state;
            s.twou = 2 * kRoundoff;
            s.fouru = 4 * kRoundoff;
            s.iquit = 0;
            s.init = 0;
            s.nfe = 0;
            s.ksteps = 0;
            s.kle4 = 0;
            s.queryPending = 0;
            s.intout = false;
            s.stiff = false;
            s.start = s.phase1 = s.nornd = true;
            // Defined statistics for a return before the first step.
            s.kord = s.kold = 0;
            s.h = s.hold = 0;
            s.eps = 1;
            s.x = *t;
        }
        info[0] = 1;
    }

    // Input checks, each refused at once.
    if (info[0] == -1)
        return refuse(info, 21);
    if (!zeroOrOne(info[0]) || !zeroOrOne(info[1]) || !zeroOrOne(info[2]) || !zeroOrOne(info[3]) ||
        !zeroOrOne(info[17]))
        return refuse(info, 1);
    if (n < 1 || state == nullptr)
        return refuse(info, 2, {}, {n});
    State& s = *state;
    if (!std::isfinite(*t) || !std::isfinite(*tout))
        return refuse(info, 11, {*tout, *t});
    const int32_t tolerances = info[1] == 1 ? n : 1;
    bool negativeRtol = false, negativeAtol = false;
    for (int32_t k = 0; k < tolerances; ++k) {
        negativeRtol = negativeRtol || rtol[k] < 0;
        negativeAtol = negativeAtol || atol[k] < 0;
    }
    if (negativeRtol)
        return refuse(info, 6);
    if (negativeAtol)
        return refuse(info, 7);
    if (info[3] == 1) {
        const double tstop = s.tstop;
        if (!std::isfinite(tstop) || std::copysign(1.0, *tout - *t) != std::copysign(1.0, tstop - *t) ||
            std::fabs(tstop - *t) < std::fabs(*tout - *t))
            return refuse(info, 15, {tstop, *t});
    }
    if (s.init != 0) {
        if (*t == *tout)
            return refuse(info, 25, {*t});
        if (*t != s.told)
            return refuse(info, 26, {s.told, *t});
        if (s.init != 1 && s.delsgn * (*tout - *t) < 0)
            return refuse(info, 27, {*tout});
    }

    // RTOL = ATOL = 0 asks for the most accurate solution possible.
    bool reset = false;
    for (int32_t k = 0; k < tolerances; ++k)
        if (rtol[k] + atol[k] <= 0) {
            rtol[k] = s.fouru;
            *idid = ididTolerancesTooSmall;
            reset = true;
        }
    if (reset) {
        info[0] = -1;
        return 0;
    }

    if (s.init == 0) {
        s.init = 1;
        ++s.nfe;
        if (f(&control, t, y, s.yp, rpar, ipar) == 1)
            return failed();
        if (*t == *tout) {
            *idid = ididTstopReached;
            std::memcpy(s.ypout, s.yp, sizeof(double) * static_cast<size_t>(n));
            s.told = *t;
            return 0;
        }
    }
    if (s.init == 1) {
        s.init = 2;
        s.x = *t;
        std::memcpy(s.yy, y, sizeof(double) * static_cast<size_t>(n));
        s.delsgn = std::copysign(1.0, *tout - *t);
        s.h = std::copysign(std::fmax(s.fouru * std::fabs(s.x), std::fabs(*tout - s.x)), *tout - s.x);
    }

    // The step-event query at an output point; *idid = 5 when one is pending.
    auto outputQuery = [&]() -> int32_t {
        if (info[17] == 1) {
            control.stepEventQuery = 1;
            if (f(&control, t, y, s.ypout, rpar, ipar) == 1)
                return failed();
            if (control.stepEventQuery == 1)
                *idid = ididStepEvent;
        }
        s.queryPending = 0;
        return 0;
    };

    const double absdel = std::fabs(*tout - *t);
    for (;;) {
        // Past TOUT: interpolate.
        if (!(std::fabs(s.x - *t) < absdel)) {
            RPDOA3(s.x, s.yy, *tout, y, s.ypout, n, s.kold, s.phi, s.ivc, s.iv, s.kgi, s.gi, s.alpha, s.g,
                   s.w, s.xold, s.p);
            *idid = ididToutReached;
            *t = *tout;
            s.told = *tout;
            s.queryPending = 1;
            if (s.x != *tout)
                return 0;
            *idid = ididTstopReached;
            s.intout = false;
            return outputQuery();
        }
        // Next to TSTOP, which no step may pass: extrapolate.
        if (info[3] == 1 && std::fabs(s.tstop - s.x) < s.fouru * std::fabs(s.x)) {
            const double dt = *tout - s.x;
            for (int32_t l = 0; l < n; ++l)
                y[l] = s.yy[l] + dt * s.yp[l];
            ++s.nfe;
            if (f(&control, tout, y, s.ypout, rpar, ipar) == 1)
                return failed();
            *idid = ididToutReached;
            *t = *tout;
            s.told = *tout;
            return outputQuery();
        }
        // Intermediate output after a step.
        if (info[2] == 1 && s.intout) {
            *idid = ididStepTaken;
            returnAtX(s, t, y);
            s.intout = false;
            return outputQuery();
        }
        // The work limit, with the stiffness watch.
        if (s.ksteps > kMaxSteps) {
            *idid = ididTooMuchWork;
            s.ksteps = 0;
            if (s.stiff) {
                *idid = ididTooMuchWorkNonStiff;
                s.stiff = false;
                s.kle4 = 0;
            }
            return stopAtX(s, t, y, info);
        }
        // The step-end query of the last accepted step.
        if (s.queryPending == 1) {
            if (info[17] == 1) {
                const size_t bytes = sizeof(double) * static_cast<size_t>(n);
                std::memcpy(y, s.yy, bytes);
                std::memcpy(s.ypout, s.yp, bytes);
                control.stepEventQuery = 1;
                if (f(&control, &s.x, y, s.ypout, rpar, ipar) == 1)
                    return failed();
                if (control.stepEventQuery == 1) {
                    *idid = ididStepEvent;
                    *t = s.x;
                    s.told = s.x;
                    s.intout = false;
                    s.queryPending = 0;
                    return 0;
                }
            }
            control.callerFlag = control.stepEventQuery = 0;
            s.queryPending = 0;
        }
        // The step size within TSTOP, the weights, and one step.
        double ha = std::fabs(s.h);
        if (info[3] == 1)
            ha = std::fmin(ha, std::fabs(s.tstop - s.x));
        s.h = std::copysign(ha, s.h);
        s.eps = 1;
        for (int32_t l = 0; l < n; ++l) {
            const int32_t k = info[1] == 1 ? l : 0;
            s.wt[l] = rtol[k] * std::fabs(s.yy[l]) + atol[k];
            if (!(s.wt[l] > 0)) {
                *idid = ididErrorTestImpossible;
                return stopAtX(s, t, y, info);
            }
        }
        StepOutcome outcome = soStep;
        if (RPDOA4(f, &control, s, &outcome, rpar, ipar) == 1)
            return failed();
        if (outcome == soToleranceTooSmall) {
            *idid = ididTolerancesTooSmall;
            for (int32_t k = 0; k < tolerances; ++k) {
                rtol[k] = s.eps * rtol[k];
                atol[k] = s.eps * atol[k];
            }
            return stopAtX(s, t, y, info);
        }
        if (outcome == soNotFinite) {
            *idid = ididErrorTestImpossible;
            return stopAtX(s, t, y, info);
        }
        s.kle4 = s.kle4 + 1;
        if (s.kold > 4)
            s.kle4 = 0;
        else if (s.kle4 >= kStiffSteps)
            s.stiff = true;
        s.intout = true;
        s.queryPending = 1;
    }
}

} // namespace deabm

using namespace deabm;

extern "C" int32_t RPDOA1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout,
                          int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
                          int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
                          const int32_t* lidum, double* rpar, int32_t* ipar)
{
    const auto refuse = [info](int32_t number, std::initializer_list<double> reals,
                               std::initializer_list<int32_t> integers) {
        message(number, reals, integers);
        integratorServices().trace("RPDOA1", 6);
        info[0] = -1;
        return 1;
    };
    const int32_t n = *neq;
    const int64_t callStart = 20 + static_cast<int64_t>(n); // DUM(21+N), 0-based
    const bool callStartInDum = n >= 1 && callStart < *ldum;
    if (*ldum >= 1)
        dum[0] = rinfo[0];
    int32_t& noProgress = integratorServices().deabmNoProgressCount();
    if (noProgress >= 5 && callStartInDum && *t == dum[callStart])
        return refuse(24, {*t}, {});
    *idid = ididNone;
    const int64_t needed = kDeabmRealBase + kDeabmRealPerEquation * static_cast<int64_t>(n);
    if (*ldum < needed)
        return refuse(4, {}, {static_cast<int32_t>(std::min<int64_t>(needed, INT32_MAX)), *ldum});
    if (*lidum < diMinimum)
        return refuse(5, {}, {diMinimum, *lidum});

    // The driver refuses NEQ < 1 before it needs the work arrays.
    std::optional<State> s;
    int32_t* const flags = idum + (diFlags - 1);
    if (n >= 1) {
        dum[callStart] = *t;
        s.emplace(n, dum, idum);
        if (info[0] != 0) {
            s->start = flags[0] != -1;
            s->phase1 = flags[1] != -1;
            s->nornd = flags[2] != -1;
            s->stiff = flags[3] != -1;
            s->intout = flags[4] != -1;
        }
    }
    if (RPDOA2(f, neq, t, y, tout, info, rtol, atol, idid, s ? &*s : nullptr, rpar, ipar) == 1 || !s) {
        integratorServices().trace("RPDOA1", 6);
        info[0] = -1;
        return 1;
    }
    const bool values[5] = {s->start, s->phase1, s->nornd, s->stiff, s->intout};
    for (int32_t k = 0; k < 5; ++k)
        flags[k] = values[k] ? 1 : -1;

    if (*idid != ididTolerancesTooSmall)
        ++noProgress;
    if (*t != dum[callStart])
        noProgress = 0;
    istat[4] = s->kold;
    istat[5] = s->kord;
    istat[6] = s->nfe;
    istat[10] = s->ksteps;
    rinfo[3] = s->hold;
    rinfo[4] = s->h;
    rinfo[5] = s->eps;
    rinfo[6] = s->x;
    return 0;
}
