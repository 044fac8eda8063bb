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

// Advances a system of differential equations from T towards TOUT, keeping the whole problem in
// the caller's work arrays between calls. RPDOA1 checks the array lengths, lays a State view over
// DUM and IDUM, loads the five flags and hands over to RPDOA2. RPDOA2 checks the input,
// initialises in two stages and loops: it first looks for a reason to return at the point X
// already reached, and only then takes another step with RPDOA4. X may lie beyond the T given
// back, so later calls can be answered from the last step. After a successful driver call RPDOA1
// stores the flags and copies out the statistics.
constexpr int32_t kMaxSteps = kDeabmWorkLimit;
// Steps in a row at order 4 or below after which stiffness is suspected.
constexpr int32_t kStiffSteps = 50;

// The message service with the values given (four reals and four integers at most).
void message(IntegratorMessage number, std::initializer_list<double> reals,
             std::initializer_list<int32_t> integers)
{
    // Values not given go out as zeros, since the service receives both full arrays.
    double r[4] = {};
    int32_t k[4] = {};
    std::copy(reals.begin(), reals.end(), r);
    std::copy(integers.begin(), integers.end(), k);
    integratorServices().message(number, r, k);
}

// An input error of the driver: reported, infoStart = -1, result 1.
int32_t refuse(int32_t* info, IntegratorMessage number, std::initializer_list<double> reals = {},
               std::initializer_list<int32_t> integers = {})
{
    message(number, reals, integers);
    slot(info, infoStart) = -1;
    integratorServices().trace("RPDOA2", 6);
    return 1;
}

// A failed call of F. Unlike refuse it leaves infoStart alone, because RPDOA1 sets it to -1
// whenever the driver gives 1.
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
    // The next call must come in with T equal to this value, or it is refused as changed.
    s.told = s.x;
}

// A return that the caller must answer before it continues (IDID < 0).
int32_t stopAtX(State& s, double* t, double* y, int32_t* info)
{
    // T and TOLD agree after this, so the caller can go on from X once it has set infoStart back
    // to 1; left at -1, the next call is refused.
    returnAtX(s, t, y);
    slot(info, infoStart) = -1;
    s.intout = false;
    return 0;
}

} // namespace

// Gives 0 for numerical trouble too, which shows only in IDID; 1 is kept for refused input and
// failed calls of F.
int32_t RPDOA2(RhsFunction f, const IntegratorCall& c, State* state)
{
    IntegratorControl control{0, 0, 0};
    const int32_t n = *c.neq;
    // A fresh problem. The flags are set here because RPDOA1 loads them from IDUM only on a
    // continuation.
    if (slot(c.info, infoStart) == 0) {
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
            s.x = *c.t;
        }
        slot(c.info, infoStart) = 1;
    }

    // Input checks, each refused at once.
    if (slot(c.info, infoStart) == -1)
        return refuse(c.info, integMsgInfo1MinusOne);
    if (!zeroOrOne(slot(c.info, infoStart)) || !zeroOrOne(slot(c.info, infoVectorTolerances)) ||
        !zeroOrOne(slot(c.info, infoEveryStep)) || !zeroOrOne(slot(c.info, infoStopTime)) ||
        !zeroOrOne(slot(c.info, infoStepEvents)))
        return refuse(c.info, integMsgInfoNotZeroOrOne);
    if (n < 1 || state == nullptr)
        return refuse(c.info, integMsgNeqNotPositive, {}, {n});
    State& s = *state;
    if (!std::isfinite(*c.t) || !std::isfinite(*c.tout))
        return refuse(c.info, integMsgToutBeforeT, {*c.tout, *c.t});
    // With scalar tolerances only the first element of RTOL and ATOL is read or changed.
    const int32_t tolerances = slot(c.info, infoVectorTolerances) == 1 ? n : 1;
    bool negativeRtol = false, negativeAtol = false;
    for (int32_t k = 0; k < tolerances; ++k) {
        negativeRtol = negativeRtol || c.rtol[k] < 0;
        negativeAtol = negativeAtol || c.atol[k] < 0;
    }
    if (negativeRtol)
        return refuse(c.info, integMsgRtolNegative);
    if (negativeAtol)
        return refuse(c.info, integMsgAtolNegative);
    if (slot(c.info, infoStopTime) == 1) {
        const double tstop = s.tstop;
        // TSTOP must lie on the same side of T as TOUT and at least as far away. From T = 0 with
        // TOUT = 5, TSTOP = 5 passes, while 4 and -6 are refused.
        if (!std::isfinite(tstop) || std::copysign(1.0, *c.tout - *c.t) != std::copysign(1.0, tstop - *c.t) ||
            std::fabs(tstop - *c.t) < std::fabs(*c.tout - *c.t))
            return refuse(c.info, integMsgTstopBeforeT, {tstop, *c.t});
    }
    // Continuation only: a first call may have T = TOUT, which just delivers the derivative.
    if (s.init != 0) {
        if (*c.t == *c.tout)
            return refuse(c.info, integMsgToutEqualsTOnContinuation, {*c.t});
        if (*c.t != s.told)
            return refuse(c.info, integMsgTChanged, {s.told, *c.t});
        // INIT = 1 means that the first call ended at T = TOUT, so no direction has been chosen
        // yet and either one is accepted.
        if (s.init != 1 && s.delsgn * (*c.tout - *c.t) < 0)
            return refuse(c.info, integMsgDirectionChanged, {*c.tout});
    }

    // RTOL = ATOL = 0 asks for the most accurate solution possible.
    bool reset = false;
    // All offending elements are raised in one pass, to 4U = 4e-14, and the call returns before
    // any evaluation so that the caller can accept the new values.
    for (int32_t k = 0; k < tolerances; ++k)
        if (c.rtol[k] + c.atol[k] <= 0) {
            c.rtol[k] = s.fouru;
            *c.idid = ididTolerancesTooSmall;
            reset = true;
        }
    if (reset) {
        slot(c.info, infoStart) = -1;
        return 0;
    }

    // First stage: the derivative at the initial point. INIT stays at 1 when T = TOUT, and the
    // second stage then waits for a call that gives a direction.
    if (s.init == 0) {
        s.init = 1;
        ++s.nfe;
        if (f(&control, c.t, c.y, s.yp, c.rpar, c.ipar) == 1)
            return failed();
        if (*c.t == *c.tout) {
            *c.idid = ididTstopReached;
            std::memcpy(s.ypout, s.yp, sizeof(double) * static_cast<size_t>(n));
            s.told = *c.t;
            return 0;
        }
    }
    if (s.init == 1) {
        s.init = 2;
        s.x = *c.t;
        std::memcpy(s.yy, c.y, sizeof(double) * static_cast<size_t>(n));
        s.delsgn = std::copysign(1.0, *c.tout - *c.t);
        // The first step size spans the whole way to TOUT, but at least 4U|X| so that it still
        // counts against the rounding of X.
        s.h = std::copysign(std::fmax(s.fouru * std::fabs(s.x), std::fabs(*c.tout - s.x)), *c.tout - s.x);
    }

    // The step-event query at an output point; *idid = 5 when one is pending.
    auto outputQuery = [&]() -> int32_t {
        // F is called with the query flag at 1; a flag still at 1 afterwards means that an event
        // is pending. QUERYPENDING is cleared so that the same point is not asked again before the
        // next step.
        if (slot(c.info, infoStepEvents) == 1) {
            control.stepEventQuery = 1;
            if (f(&control, c.t, c.y, s.ypout, c.rpar, c.ipar) == 1)
                return failed();
            if (control.stepEventQuery == 1)
                *c.idid = ididStepEvent;
        }
        s.queryPending = 0;
        return 0;
    };

    // T keeps its entry value until a return, so this distance holds for the whole loop. With T =
    // 0, TOUT = 2 and X = 3, 3 >= 2 interpolates; a next call to 2.5 has 1 >= 0.5 and needs no
    // step; one to 4 has 1 < 2 and goes on.
    const double absdel = std::fabs(*c.tout - *c.t);
    for (;;) {
        // Past TOUT: interpolate.
        if (!(std::fabs(s.x - *c.t) < absdel)) {
            RPDOA3(s.x, s.yy, *c.tout, c.y, s.ypout, n, s.kold, s.phi, s.ivc, s.iv, s.kgi, s.gi, s.alpha, s.g,
                   s.w, s.xold, s.p);
            *c.idid = ididToutReached;
            *c.t = *c.tout;
            s.told = *c.tout;
            // When X lies beyond TOUT its own query stays due, and a later call makes it before
            // stepping on. INTOUT is also kept, so X can still be delivered as intermediate
            // output.
            s.queryPending = 1;
            if (s.x != *c.tout)
                return 0;
            *c.idid = ididTstopReached;
            s.intout = false;
            return outputQuery();
        }
        // Next to TSTOP, which no step may pass: extrapolate.
        if (slot(c.info, infoStopTime) == 1 && std::fabs(s.tstop - s.x) < s.fouru * std::fabs(s.x)) {
            // TOUT is not beyond TSTOP and X has not reached TOUT, so the remaining distance is
            // below 4U|X| and one straight-line term is enough. F then supplies the derivative at
            // TOUT itself.
            const double dt = *c.tout - s.x;
            for (int32_t l = 0; l < n; ++l)
                c.y[l] = s.yy[l] + dt * s.yp[l];
            ++s.nfe;
            if (f(&control, c.tout, c.y, s.ypout, c.rpar, c.ipar) == 1)
                return failed();
            *c.idid = ididToutReached;
            *c.t = *c.tout;
            s.told = *c.tout;
            return outputQuery();
        }
        // Intermediate output after a step.
        if (slot(c.info, infoEveryStep) == 1 && s.intout) {
            *c.idid = ididStepTaken;
            returnAtX(s, c.t, c.y);
            // Cleared so that the next call takes a step instead of delivering X a second time.
            s.intout = false;
            return outputQuery();
        }
        // The work limit, with the stiffness watch.
        if (s.ksteps > kMaxSteps) {
            *c.idid = ididTooMuchWork;
            // KSTEPS lives in IDUM and adds up over calls, so it is zeroed here to give the
            // continued run another 500 steps.
            s.ksteps = 0;
            if (s.stiff) {
                *c.idid = ididTooMuchWorkNonStiff;
                s.stiff = false;
                s.kle4 = 0;
            }
            return stopAtX(s, c.t, c.y, c.info);
        }
        // The step-end query of the last accepted step.
        if (s.queryPending == 1) {
            if (slot(c.info, infoStepEvents) == 1) {
                const size_t bytes = sizeof(double) * static_cast<size_t>(n);
                // F sees the solution through the caller's Y, so Y and YPOUT must hold the values
                // at X before the query. With no event they are overwritten by whichever return
                // comes later.
                std::memcpy(c.y, s.yy, bytes);
                std::memcpy(s.ypout, s.yp, bytes);
                control.stepEventQuery = 1;
                if (f(&control, &s.x, c.y, s.ypout, c.rpar, c.ipar) == 1)
                    return failed();
                if (control.stepEventQuery == 1) {
                    *c.idid = ididStepEvent;
                    *c.t = s.x;
                    s.told = s.x;
                    s.intout = false;
                    // The event is answered at X; clearing this keeps the resumed call from
                    // stopping at it again.
                    s.queryPending = 0;
                    return 0;
                }
            }
            // The evaluations inside the coming step must not look like event queries to F.
            control.callerFlag = control.stepEventQuery = 0;
            s.queryPending = 0;
        }
        // The step size within TSTOP, the weights, and one step.
        double ha = std::fabs(s.h);
        // The step is only ever shortened: H = 0.5 at X = 1.75 with TSTOP = 2 becomes 0.25. The
        // sign of H is put back below.
        if (slot(c.info, infoStopTime) == 1)
            ha = std::fmin(ha, std::fabs(s.tstop - s.x));
        s.h = std::copysign(ha, s.h);
        s.eps = 1;
        for (int32_t l = 0; l < n; ++l) {
            const int32_t k = slot(c.info, infoVectorTolerances) == 1 ? l : 0;
            // RTOL = 1e-3, ATOL = 0.01 and Y = -20 give 0.03. A purely relative tolerance gives 0
            // where the solution is 0, which stops the run; the negated test catches NaN as well.
            s.wt[l] = c.rtol[k] * std::fabs(s.yy[l]) + c.atol[k];
            if (!(s.wt[l] > 0)) {
                *c.idid = ididErrorTestImpossible;
                return stopAtX(s, c.t, c.y, c.info);
            }
        }
        StepOutcome outcome = soStep;
        if (RPDOA4(f, &control, s, &outcome, c.rpar, c.ipar) == 1)
            return failed();
        if (outcome == soToleranceTooSmall) {
            *c.idid = ididTolerancesTooSmall;
            // EPS was set to 1 before the step and raised by it, so it is the factor that the
            // tolerances need. RTOL and ATOL grow together, which keeps their ratio.
            for (int32_t k = 0; k < tolerances; ++k) {
                c.rtol[k] = s.eps * c.rtol[k];
                c.atol[k] = s.eps * c.atol[k];
            }
            return stopAtX(s, c.t, c.y, c.info);
        }
        if (outcome == soNotFinite) {
            *c.idid = ididErrorTestImpossible;
            return stopAtX(s, c.t, c.y, c.info);
        }
        // A step above order 4 restarts the count, but STIFF, once set, stays until the work limit
        // reports it or the problem is started anew.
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

int32_t RPDOA1(RhsFunction f, const IntegratorCall& c)
{
    const auto refuse = [&c](IntegratorMessage number, std::initializer_list<double> reals,
                             std::initializer_list<int32_t> integers) {
        message(number, reals, integers);
        integratorServices().trace("RPDOA1", 6);
        slot(c.info, infoStart) = -1;
        return 1;
    };
    const int32_t n = *c.neq;
    // In 64 bits, so a huge NEQ cannot overflow. NEQ = 3 gives index 23, which is DUM(24).
    const int64_t callStart = 20 + static_cast<int64_t>(n); // DUM(21+N), 0-based
    // The place is read before the length of DUM has been checked, hence this test.
    const bool callStartInDum = n >= 1 && callStart < *c.ldum;
    if (*c.ldum >= 1)
        c.dum[0] = slot(c.rinfo, rinfoTstop);
    int32_t& noProgress = integratorServices().count(kDeabmNoProgressCount);
    // DUM still holds the T of the preceding call here, so this must come before the new T is
    // stored. After five returns without movement, a sixth call at that T is refused.
    if (noProgress >= 5 && callStartInDum && *c.t == c.dum[callStart])
        return refuse(integMsgInfiniteLoop, {*c.t}, {});
    *c.idid = ididNone;
    // NEQ = 3 needs 130 + 63 = 193 elements.
    const int64_t needed = kDeabmRealBase + kDeabmRealPerEquation * static_cast<int64_t>(n);
    if (*c.ldum < needed)
        return refuse(integMsgRealWorkTooShort, {},
                      {static_cast<int32_t>(std::min<int64_t>(needed, INT32_MAX)), *c.ldum});
    if (*c.lidum < diMinimum)
        return refuse(integMsgIntegerWorkTooShort, {}, {diMinimum, *c.lidum});

    // The driver refuses NEQ < 1 before it needs the work arrays.
    std::optional<State> s;
    int32_t* const flags = c.idum + (diFlags - 1);
    if (n >= 1) {
        c.dum[callStart] = *c.t;
        s.emplace(n, c.dum, c.idum);
        if (slot(c.info, infoStart) != 0) {
            // Any stored value but -1 reads as true.
            s->start = flags[0] != -1;
            s->phase1 = flags[1] != -1;
            s->nornd = flags[2] != -1;
            s->stiff = flags[3] != -1;
            s->intout = flags[4] != -1;
        }
    }
    // After a failure neither the flags nor the statistics are written back.
    if (RPDOA2(f, c, s ? &*s : nullptr) == 1 || !s) {
        integratorServices().trace("RPDOA1", 6);
        slot(c.info, infoStart) = -1;
        return 1;
    }
    const bool values[5] = {s->start, s->phase1, s->nornd, s->stiff, s->intout};
    for (int32_t k = 0; k < 5; ++k)
        flags[k] = values[k] ? 1 : -1;

    // Raised tolerances do not count as a lack of progress, since the caller is expected to repeat
    // the call at the same T. Any movement of T clears the count.
    if (*c.idid != ididTolerancesTooSmall)
        ++noProgress;
    if (*c.t != c.dum[callStart])
        noProgress = 0;
    slot(c.istat, istatOrderUsed) = s->kold;
    slot(c.istat, istatNextOrder) = s->kord;
    slot(c.istat, istatFunctionCalls) = s->nfe;
    slot(c.istat, istatSteps) = s->ksteps;
    slot(c.rinfo, rinfoLastStep) = s->hold;
    slot(c.rinfo, rinfoNextStep) = s->h;
    slot(c.rinfo, rinfoToleranceScale) = s->eps;
    slot(c.rinfo, rinfoTime) = s->x;
    return 0;
}

extern "C" int32_t RPDOA1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout,
                          int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
                          int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
                          const int32_t* lidum, double* rpar, int32_t* ipar)
{
    // The record is filled by position; the null stands for the field between Y and TOUT, for
    // which this argument list has no value.
    return RPDOA1(f, {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum,
                      rpar, ipar});
}
