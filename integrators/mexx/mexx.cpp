// The entry mexx_ (input checks, work-array layout, set-up of a problem) and
// the driver mexxDriver (step loop, order and step-size control).
//
// An attempt computes table rows until the error of the extrapolated
// solution is within the tolerance, at most one row beyond the row count
// KOPT aimed at; the rows are chosen so that a step that cannot succeed is
// rejected early.  After an accepted attempt the order and step size for the
// next step minimise the work per unit step W(k) = A(k)/HH(k).  Every row
// index stays within the table (KOPT and KNEW within 1..KM-1, HH and W read
// from row 2 on), whatever the maximum order.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "integrators/integrator_message.h"
#include "integrators/mexx/mexx_impl.h"

namespace {

// An input error: the message and the error exit.
int32_t message(IntegratorMessage number, std::initializer_list<double> reals = {},
                std::initializer_list<int32_t> ints = {})
{
    integratorMessage(number, reals, ints);
    return irErrorExit;
}

// KM is at least 2 (see mexxTableRows), so the range 1..KM-1 is never empty. The upper end leaves
// room for row KOPT+1, which an attempt may compute: with KM = 12, KOPT is at most 11.
int32_t clampRow(int32_t k, int32_t km) { return std::min(std::max(k, 1), km - 1); }

// The counters into ISTAT, on every return.
void copyStatistics(const MexxState& s, int32_t* istat)
{
    slot(istat, istatFunctionCalls) = s.evaluations;
    slot(istat, istatJacobians) = s.jacobians;
    slot(istat, istatSteps) = s.steps;
    slot(istat, istatErrorTestFailures) = s.rejections;
    slot(istat, istatCorrectorFailures) = s.multiplierFailures;
}

// What must survive from call to call lives in the MexxState behind s_. The members below start
// afresh with each call, because mexx_ builds a new driver every time.
class MexxDriver {
public:
    explicit MexxDriver(const MexxProblem& p) : p_(p), s_(*p.s), call_(p.call) {}

    // The step loop of one call; the result of mexx_.
    int32_t run();

private:
    // For a single row, Accepted means only that the row was computed. For a whole attempt it
    // means that the error test was passed.
    enum class Attempt { Accepted, Retry, Stop };
    // A row; Retry after a rejection inside it (H halved), Stop on failure.
    Attempt row(int32_t k, bool* ok);
    Attempt attempt(bool last);
    Attempt rejectByOrder();
    Attempt consecutiveRejection();
    // The outcome of a projection; false with IDID set when it ends the call.
    bool projected(MexxOutcome o, double at, int32_t* result);
    void nextOrderAndStep();
    int32_t finish(int32_t result);
    // Row 1 has no error estimate and so proposes no step size; KOPT = 1 therefore borrows HH(2).
    double hhAt(int32_t k) const { return s_.hh[std::max(k, 2)]; }

    const MexxProblem& p_;
    MexxState& s_;
    const IntegratorCall& call_;
    // Attempts of this call, rejected ones included; the limit of 500 applies to this count and
    // not to the running total in s_.steps.
    int32_t callSteps_ = 0;
    // The return value after Stop. It stays irNormal when a limit ends the call and changes only
    // when a callback failed.
    int32_t result_ = irNormal;
};

MexxDriver::Attempt MexxDriver::consecutiveRejection()
{
    // Twenty rejections in a row are tolerated and the next one ends the call. The count is kept
    // in the state and goes back to zero only when a step has also passed the projection test in
    // run().
    if (++s_.consecutive > 20) {
        *call_.idid = ididErrorTestFailures;
        return Attempt::Stop;
    }
    return Attempt::Retry;
}

MexxDriver::Attempt MexxDriver::row(int32_t k, bool* ok)
{
    *ok = false;
    const MexxOutcome o = mexxTableRow(p_, k, *call_.t, call_.y, s_.h);
    // Recorded before the outcome is examined, since rejectByOrder and nextOrderAndStep take s_.k
    // as the last row reached.
    s_.k = k;
    if (o == MexxOutcome::Failed) {
        *call_.idid = ididResidualMinusTwo;
        result_ = irErrorExit;
        return Attempt::Stop;
    }
    if (o == MexxOutcome::Reject) {
        // The row was broken off and offers no step size of its own, so H is simply halved; the
        // next attempt starts again from row 1.
        s_.h *= 0.5;
        s_.rejected = true;
        return consecutiveRejection();
    }
    *ok = true;
    return Attempt::Accepted;
}

MexxDriver::Attempt MexxDriver::rejectByOrder()
{
    // KOPT must not lie above the last row computed, because W and HH there belong to an earlier
    // attempt. One row lower is taken if it is clearly cheaper: with W(3) = 80 and W(4) = 100, 80
    // < 90 moves KOPT from 4 to 3. The guard KOPT > 2 keeps the comparison off W(1).
    s_.kopt = std::min(s_.kopt, s_.k);
    if (s_.kopt > 2 && s_.w[s_.kopt - 1] < 0.9 * s_.w[s_.kopt])
        --s_.kopt;
    ++s_.rejections;
    const Attempt a = consecutiveRejection();
    s_.h = hhAt(s_.kopt);
    s_.rejected = true;
    return a;
}

MexxDriver::Attempt MexxDriver::attempt(bool last)
{
    bool ok = false;
    Attempt a = Attempt::Accepted;
    const int32_t kopt = s_.kopt;
    ++s_.steps;
    ++callSteps_;
    // The first step has no proven order, and the last one has its H cut to reach TOUT, so
    // convergence is tested from row 2 on. Other steps test only in a window around KOPT.
    if (s_.firstStep || last) {
        for (int32_t k = 1; k <= kopt; ++k) {
            if ((a = row(k, &ok)) != Attempt::Accepted)
                return a;
            // Row 1 sets no error; without k > 1 the test would read the value left by an earlier
            // attempt.
            if (k > 1 && s_.err <= 1)
                return Attempt::Accepted;
        }
    } else {
        // Tested before any row is computed, so the 500th attempt of a call does no work although
        // it is already counted. A first or last step does not pass through here.
        if (callSteps_ >= 500) {
            *call_.idid = ididTooMuchWork;
            return Attempt::Stop;
        }
        for (int32_t k = 1; k <= kopt - 1; ++k)
            if ((a = row(k, &ok)) != Attempt::Accepted)
                return a;
        // With KOPT at most 2, row KOPT-1 has no error to judge by, and after a rejection
        // convergence before KOPT is not trusted; both cases go straight to row KOPT.
        if (kopt <= 2 || s_.rejected) {
            if ((a = row(kopt, &ok)) != Attempt::Accepted)
                return a;
            if (kopt > 1 && s_.err <= 1)
                return Attempt::Accepted;
        } else if (s_.err <= 1) {
            return Attempt::Accepted;
        } else {
            // Rows KOPT and KOPT+1 are still to come, and the error may exceed the tolerance by
            // the squared product of their substeps. For KOPT = 4 this is (8 * 10)^2 = 6400.
            // Written as a negated comparison, the test also rejects a NaN error.
            const double limit = static_cast<double>(kMexxSubsteps[kopt]) * kMexxSubsteps[kopt + 1];
            if (!(s_.err <= limit * limit))
                return rejectByOrder();
            if ((a = row(kopt, &ok)) != Attempt::Accepted)
                return a;
            if (s_.err <= 1)
                return Attempt::Accepted;
        }
    }
    // One row beyond KOPT when the error promises convergence there (always
    // with KOPT = 1, which has no error of its own).
    const double next = kMexxSubsteps[kopt + 1];
    // The same forecast with one row left: for KOPT = 4 an error up to 10^2 = 100 is worth another
    // row. Again NaN is rejected.
    if (kopt > 1 && !(s_.err <= next * next))
        return rejectByOrder();
    if ((a = row(kopt + 1, &ok)) != Attempt::Accepted)
        return a;
    return s_.err <= 1 ? Attempt::Accepted : rejectByOrder();
}

// Reject counts as success here, because run() measures the size of the correction itself. A
// projection that does not converge ends the call with the normal return value and is visible only
// in IDID; a singular matrix or a failed callback also gives the error return.
bool MexxDriver::projected(MexxOutcome o, double at, int32_t* result)
{
    switch (o) {
    case MexxOutcome::Done:
    case MexxOutcome::Reject:
        return true;
    case MexxOutcome::NotConverged:
        *call_.idid = ididCorrectorFailures;
        *result = irNormal;
        return false;
    case MexxOutcome::Singular: {
        *call_.idid = ididSingularMatrix;
        message(integMsgProjectionSingular, {at});
        *result = irErrorExit;
        return false;
    }
    case MexxOutcome::Failed:
        break;
    }
    *call_.idid = ididResidualMinusTwo;
    *result = irErrorExit;
    return false;
}

// Chooses KOPT and H from the rows of the step just accepted, whose last row K is at least 2. A
// lower row must be more than 10 percent cheaper to be chosen, which keeps the order from wavering
// over small differences.
void MexxDriver::nextOrderAndStep()
{
    const int32_t k = s_.k, km = s_.km;
    const double* w = s_.w;
    int32_t knew;
    // There is no W(1) to compare with, so the order is raised by one unless the step followed a
    // rejection.
    if (k == 2) {
        knew = s_.rejected ? 2 : 3;
    } else if (k > s_.kopt) {
        // Convergence came one row late. K-1, which is the old KOPT, is the first choice; K-2
        // replaces it if clearly cheaper, and K itself if it beats the row chosen so far.
        knew = k - 1;
        if (k > 3 && w[k - 2] < 0.9 * w[k - 1])
            knew = k - 2;
        if (w[k] < w[knew])
            knew = std::min(k, km - 1);
    } else {
        // With W(K-1) = 85 and W(K) = 100 the order drops to K-1; with 95 and 100 it stays; with
        // 100 and 95 the work is still falling and K+1 is tried.
        knew = k;
        if (w[k - 1] < 0.9 * w[k])
            knew = k - 1;
        if (w[k] < w[k - 1])
            knew = std::min(k + 1, km - 1);
    }
    knew = clampRow(knew, km);
    // After a rejection neither the row nor H may grow beyond what has just succeeded.
    if (s_.rejected) {
        s_.kopt = clampRow(std::min(knew, k), km);
        s_.h = std::min(hhAt(s_.kopt), s_.h);
    } else {
        // Row K+1 was not computed, so its step size is estimated by assuming the same work per
        // unit step. With A(3) = 16, A(4) = 24 and HH(3) = 0.1, H becomes 0.15.
        s_.h = k < knew ? s_.hh[k] * s_.a[k + 1] / s_.a[k] : hhAt(knew);
        s_.kopt = knew;
    }
    slot(call_.rinfo, rinfoNextStep) = s_.h;
    slot(call_.istat, istatNextOrder) = 2 * s_.kopt;
}

int32_t MexxDriver::finish(int32_t result)
{
    copyStatistics(s_, call_.istat);
    return result;
}

int32_t MexxDriver::run()
{
    const int32_t nx = p_.nx, nl = p_.nl;
    double* row1 = p_.v[0];
    while (!(*call_.tout - *call_.t <= kMexxUround)) {
        // H never passes TOUT. Within kMexxUround of it the step counts as the last and T is set
        // to TOUT itself, which avoids a tiny remaining step and rounding in T + H.
        s_.h = std::min({s_.h, *call_.tout - *call_.t, s_.hmax});
        const bool last = *call_.tout - *call_.t - kMexxUround <= s_.h;
        // A step below the resolution of T would be accepted without moving
        // T, and so on until the step limit of every further call.
        if (!last && *call_.t + s_.h == *call_.t) {
            slot(call_.rinfo, rinfoNextStep) = s_.h;
            *call_.idid = ididStepSizeTooSmall;
            return finish(irNormal);
        }
        // Done once per problem: later steps start from states that were projected when the
        // preceding step was accepted.
        if (!s_.projected) {
            int32_t result = irNormal;
            if (!projected(mexxProject(p_, *call_.t, call_.y), *call_.t, &result))
                return finish(result);
            s_.projected = true;
        }
        const Attempt a = attempt(last);
        if (a == Attempt::Stop)
            return finish(result_);
        // T and Y have not been advanced, so a retry repeats the step from the same point with the
        // new H.
        if (a != Attempt::Accepted)
            continue;

        // Row 1 holds the new solution: project it at T + H.
        const double tnew = last ? *call_.tout : *call_.t + s_.h;
        for (int32_t i = 0; i < nx + nl; ++i)
            row1[i] = p_.tabAt(1, 1 + i);
        int32_t result = irNormal;
        if (!projected(mexxProject(p_, tnew, row1), tnew, &result))
            return finish(result);
        // The projected copy is compared with the untouched table row, giving the correction in
        // units of the tolerance. More than 10, or NaN, rejects the step; a distance of 20 gives
        // the factor max(0.45, 0.045) = 0.45.
        const double dist = mexxWeightedRms(p_, [&](int32_t i) { return row1[i] - p_.tabAt(1, 1 + i); });
        if (!(dist <= 10)) {
            ++s_.rejections;
            s_.h *= std::max(0.45, 0.9 / dist);
            s_.rejected = true;
            if (consecutiveRejection() == Attempt::Stop)
                return finish(irNormal);
            continue;
        }
        s_.consecutive = 0;
        slot(call_.rinfo, rinfoLastStep) = s_.h;
        slot(call_.istat, istatOrderUsed) = 2 * s_.k;
        *call_.t = tnew;
        for (int32_t i = 0; i < nx; ++i) {
            call_.y[i] = row1[i];
            call_.yprime[i] = p_.tabAt(1, 1 + nx + nl + i);
        }
        // The states come from the projected copy, but the multipliers and derivatives are taken
        // as extrapolated.
        for (int32_t l = 0; l < nl; ++l)
            call_.y[nx + l] = p_.tabAt(1, 1 + nx + l);
        nextOrderAndStep();
        // Cleared only now, because nextOrderAndStep reads the flag to hold back order and step
        // size.
        s_.rejected = false;
        s_.firstStep = false;

        // T, Y and the next step size are already stored, so a return from here can be continued
        // like any other. The call bypasses mexxEvaluate and is not included in the evaluation
        // count.
        if (slot(p_.call.info, infoStepEvents) == 1) {
            IntegratorControl control{0, 0, 1};
            MexxJob job{1, 1, 1};
            if (p_.f(&control, &job, call_.t, call_.y, p_.v[2], call_.rpar, call_.ipar) != 0) {
                *call_.idid = ididResidualMinusTwo;
                return finish(irErrorExit);
            }
            if (control.stepEventQuery == 1) {
                *call_.idid = ididStepEvent;
                return finish(irNormal);
            }
        }
        if (slot(p_.call.info, infoEveryStep) == 1)
            break;
    }
    // 2: TOUT reached; 1: returned after a step.
    *call_.idid = *call_.tout - kMexxUround <= *call_.t ? 2 : 1;
    return finish(irNormal);
}

// The set-up of a first call; false with IDID -2 or -3 when the tolerances
// are refused.
bool setUp(const MexxProblem& p)
{
    const IntegratorCall& c = p.call;
    const double t = *c.t, tout = *c.tout;
    MexxState& s = *p.s;
    const int32_t km = s.km;
    // The reset also wipes KM, hence the copy taken beforehand.
    s = MexxState{};
    s.km = km;
    s.a[1] = 6;
    for (int32_t k = 2; k <= km; ++k)
        s.a[k] = s.a[k - 1] + kMexxSubsteps[k];
    // HMAX is fixed for the whole problem. Without infoMaxStep it is the length of the first
    // call's interval, in continuation calls too.
    s.hmax = slot(c.info, infoMaxStep) == 1 ? slot(c.rinfo, rinfoMaxStep) : tout - t;
    s.h = slot(c.info, infoInitialStep) == 1 ? slot(c.rinfo, rinfoInitialStep) : std::min(s.hmax, tout - t);
    const int32_t count = slot(c.info, infoVectorTolerances) == 1 ? p.nx : 1;
    double tol = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < count; ++i) {
        // Negative tolerances were already refused by mexx_. Here a relative tolerance up to
        // 1e-12, zero included, and a zero absolute tolerance end the call through IDID; both must
        // be positive for the quotient that forms SCAL.
        if (c.rtol[i] <= 100 * kMexxUround) {
            *c.idid = ididTolerancesTooSmall;
            return false;
        }
        if (c.atol[i] <= 0) {
            *c.idid = ididErrorTestImpossible;
            return false;
        }
        tol = std::min(tol, c.rtol[i] + c.atol[i]);
    }
    if (slot(c.info, infoVectorTolerances) == 1)
        tol = std::min(tol, 1.0);
    // Tighter tolerances start with more rows: tol = 1e-6 gives 1.5 + 3.6 = 5.1, cut to 5. The
    // start is at least row 3 unless the table is too small; KM = 2 leaves KOPT = 1.
    const int32_t guess = static_cast<int32_t>(1.5 - 0.6 * std::log10(tol));
    s.kopt = clampRow(std::max(3, std::min(km - 2, guess)), km);
    // The floor ATOL/RTOL keeps the weight away from zero for components that start at zero: RTOL
    // = 1e-4 and ATOL = 1e-6 give SCAL = 0.01 and a weight of 2e-6.
    for (int32_t i = 0; i < p.nx; ++i)
        p.scal[i] = std::max(std::fabs(c.y[i]), p.atolAt(i) / p.rtolAt(i));
    s.setUp = true;
    return true;
}

} // namespace

int32_t mexxTableRows(bool orderGiven, int32_t maxOrder)
{
    // Row k has order 2k, so a maximum order of 8 gives 4 rows.
    return orderGiven ? std::min(std::max(maxOrder / 2, 2), kMexxMaxRows) : kMexxMaxRows;
}

int64_t mexxRealWorkLength(int64_t nx, int64_t nl, int64_t npc, int64_t km)
{
    const int64_t nd = nx + nl + npc;
    // The terms follow the blocks laid out in mexx_ and must change with them. NX = 6, NL = NPC =
    // 1 and KM = 12 need 156 + 64 + 12 + 1 + 6 + 32 + 1 = 272. The 64-bit arithmetic lets an
    // oversized problem be detected instead of wrapping.
    return km * (2 * nx + nl) + nd * nd + (nl + npc) * nx + nl * nl + nx + 4 * nd + 1;
}

int32_t mexx_(MexxRhsFunction fprob, const MexxDimensions* dims, const IntegratorCall& c,
              MexxJacobianFunction jac)
{
    for (int32_t k = 0; k < 20; ++k)
        if (c.info[k] != 0 && c.info[k] != 1)
            return message(integMsgInfoNotZeroOrOne);
    const int32_t nx = dims->nx, nl = dims->nl, npc = dims->npc;
    if (nx <= 0)
        return message(integMsgNeqNotPositive, {}, {nx});
    if (nl < 0 || npc < 0)
        return message(integMsgNeqNotPositive, {}, {std::min(nl, npc)});
    const int32_t km = mexxTableRows(slot(c.info, infoMaxOrder) == 1, slot(c.istat, istatMaxOrder));
    const int64_t need = mexxRealWorkLength(nx, nl, npc, km);
    const int64_t nd = static_cast<int64_t>(nx) + nl + npc;
    // Caps a length at the largest 32-bit integer so that it can be passed to the message.
    const auto fit = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    if (need > INT32_MAX || *c.ldum < need)
        return message(integMsgRealWorkTooShort, {}, {fit(need), *c.ldum});
    if (*c.lidum < nd)
        return message(integMsgIntegerWorkTooShort, {}, {fit(nd), *c.lidum});
    const int32_t count = slot(c.info, infoVectorTolerances) == 1 ? nx : 1;
    bool positive = false;
    for (int32_t i = 0; i < count; ++i) {
        // The negated form refuses NaN as well.
        if (!(c.rtol[i] >= 0))
            return message(integMsgRtolNegative);
        if (!(c.atol[i] >= 0))
            return message(integMsgAtolNegative);
        positive = positive || c.rtol[i] > 0 || c.atol[i] > 0;
    }
    if (!positive)
        return message(integMsgTolerancesAllZero);
    // A zero HMAX would never let the integration advance.
    if (slot(c.info, infoMaxStep) == 1 && !(slot(c.rinfo, rinfoMaxStep) > 0))
        return message(integMsgHmaxNegative, {slot(c.rinfo, rinfoMaxStep)});
    if (!std::isfinite(*c.t) || !std::isfinite(*c.tout) || *c.tout <= *c.t)
        return message(integMsgToutBeforeT, {*c.tout, *c.t});
    if (slot(c.info, infoInitialStep) == 1 &&
        !(slot(c.rinfo, rinfoInitialStep) > 0 && std::isfinite(slot(c.rinfo, rinfoInitialStep))))
        return message(integMsgH0Zero);

    MexxState& s = mexxState();
    MexxProblem p;
    p.f = fprob;
    p.jac = jac;
    p.nx = nx;
    p.nl = nl;
    p.npc = npc;
    p.nd = static_cast<int32_t>(nd);
    p.call = c;
    p.tab = c.dum;
    // The offsets depend on the counts and on KM, and SCAL is filled by setUp on the first call
    // only. A continuation must therefore pass the same sizes and an unaltered DUM.
    p.pd = p.tab + static_cast<int64_t>(km) * (2 * nx + nl);
    p.columns = p.pd + nd * nd;
    p.m = p.columns + static_cast<int64_t>(nl + npc) * nx;
    p.scal = p.m + static_cast<int64_t>(nl) * nl;
    p.v[0] = p.scal + nx;
    for (int32_t k = 1; k < 4; ++k)
        p.v[k] = p.v[k - 1] + nd;
    p.pivots = c.idum;
    p.s = &s;
    if (slot(c.info, infoStart) == 0) {
        // The start flag is consumed even if setUp then refuses the tolerances. As s.setUp is
        // still false in that case, a further call is answered with integMsgNotInitialised until
        // the caller sets infoStart back to 0.
        slot(c.info, infoStart) = 1;
        s.setUp = false;
        s.km = km;
        if (!setUp(p)) {
            copyStatistics(s, c.istat);
            return irNormal;
        }
    } else if (!s.setUp || s.km != km) {
        // A continuation of a problem that was never set up.
        return message(integMsgNotInitialised);
    }
    MexxDriver driver(p);
    return driver.run();
}

extern "C" int32_t mexx_(MexxRhsFunction fprob, const MexxDimensions* dims, double* t, double* y,
                         double* yprime, const double* tout, int32_t* info, double* rtol, double* atol,
                         double* rinfo, int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum,
                         int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
                         MexxJacobianFunction jac)
{
    // The record is filled by position, so this list must keep the field order of IntegratorCall.
    // The leading null stands for the sizes, which come from DIMS.
    return mexx_(fprob, dims,
                 {nullptr, t, y, yprime, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum,
                  rpar, ipar},
                 jac);
}
