// The entry and the step-size driver of DOPRI5 and DOPRI8.
//
// The entry maps INFO and IDID onto the driver's flag protocol and keeps the
// flag between calls in IDUM(6).  The driver checks the input, decides from
// the last outcome whether a continuation may go on, chooses the first step,
// handles output points (the last step shortened or stretched onto TOUT, a
// TOUT extremely close reached by extrapolation), accepts or rejects each
// step on the error ratio E and chooses the next step size, and makes the
// step-event queries.
//
// DUM: the derivative at T (1..N), the next step size (N+1), the last
// accepted step size (N+2), the pair's work vectors (from N+3), the
// tolerances saved at the last call (behind the work vectors).
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "integrators/dopri/dopri_impl.h"

namespace dopri {

namespace {

const double kRoundoff = 1e-14;                     // U
const double kSmallestRtol = 2 * kRoundoff + 1e-14; // RTOL floor, 3e-14
const double kSmallestStep = 26 * kRoundoff;        // the smallest step is 26 U |T|
const int32_t kWorkLimit = 500;                     // accepted steps per call
const int32_t kCrowdingLimit = 100;                 // calls with a step of at least twice the distance
const int32_t kToutReached = 2;                     // this family's IDID at TOUT

// Reports illegal input: the message, then the trace of `routine`.  Returns 1.
int32_t refuse(IntegratorMessage number, std::initializer_list<double> reals,
               std::initializer_list<int32_t> integers, const char* routine)
{
    double r[4] = {0, 0, 0, 0};
    int32_t k[4] = {0, 0, 0, 0};
    std::copy(reals.begin(), reals.end(), r);
    std::copy(integers.begin(), integers.end(), k);
    integratorServices().message(number, r, k);
    integratorServices().trace(routine, 6);
    return 1;
}

int32_t fitInt32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); }

// A tolerance that no error test can use: negative, NaN (every error ratio
// would be NaN and pass) or infinite.
bool unusableTolerance(double v) { return !(v >= 0) || std::isinf(v); }

// The driver on the entry's call record; *flag is the driver flag in and out.
class Driver {
public:
    Driver(const PairParameters& p, RhsFunction f, const IntegratorCall& c, int32_t* flag)
        : p_(p), f_(f), call_(c), flag_(flag)
    {
    }
    // 0, or 1 after a refusal or a failed call of F.
    int32_t run();

private:
    int32_t& iw(int32_t k) { return call_.idum[k - 1]; }
    double* work(int32_t k) { return call_.dum + n_ + 2 + static_cast<int64_t>(k - 1) * n_; }
    double& savedRtol() { return call_.dum[static_cast<int64_t>(p_.workVectors + 1) * n_ + 2]; }
    double& savedAtol() { return call_.dum[static_cast<int64_t>(p_.workVectors + 1) * n_ + 3]; }
    int32_t fail(IntegratorMessage number, std::initializer_list<double> reals = {},
                 std::initializer_list<int32_t> integers = {})
    {
        return refuse(number, reals, integers, p_.driverName);
    }
    int32_t callFailed()
    {
        integratorServices().trace(p_.driverName, 6);
        return 1;
    }
    int32_t checks();
    // Continuation protocol: 0 go on, 1 refused.
    int32_t continuation();
    void firstStepSize(double dt);
    int32_t integrate();
    double errorRatio(double scale, double ae, int32_t* zeroWeight);
    double rejectionFactor(double e) const
    {
        return e < p_.rejectionLimit ? 0.9 / std::pow(e, 1.0 / p_.order) : 0.1;
    }
    double acceptanceFactor(double e, double c, double h, double hOld);

    const PairParameters& p_;
    RhsFunction f_;
    const IntegratorCall call_;
    int32_t* flag_;
    int32_t n_ = 0;
    int32_t stepsAtEntry_ = 0;
    IntegratorControl control_{0, 0, 0};
};

int32_t Driver::checks()
{
    n_ = *call_.neq;
    if (n_ < 1)
        return fail(integMsgNeqNotPositive, {}, {n_});
    const int64_t lrw = realWorkLength(p_, n_);
    if (*call_.ldum < lrw)
        return fail(integMsgRealWorkTooShort, {}, {fitInt32(lrw), *call_.ldum});
    if (*call_.lidum < kIntegerWorkLength)
        return fail(integMsgIntegerWorkTooShort, {}, {kIntegerWorkLength, *call_.lidum});
    if (unusableTolerance(call_.rtol[0]))
        return fail(integMsgRtolNegative);
    if (unusableTolerance(call_.atol[0]))
        return fail(integMsgAtolNegative);
    // A NaN TOUT would never be reached.
    if (!std::isfinite(*call_.t) || !std::isfinite(*call_.tout))
        return fail(integMsgToutBeforeT, {*call_.tout, *call_.t});
    return 0;
}

int32_t Driver::continuation()
{
    const int32_t outcome = iw(dwOutcome);
    if (*call_.t == *call_.tout && outcome != dfToleranceRaised)
        return fail(integMsgToutEqualsTOnContinuation, {*call_.t});
    bool resume = false;
    switch (*flag_) {
    case dfContinue:
    case -dfContinue:
        if (outcome == dfToleranceRaised || iw(dwInitialised) == 0) {
            resume = true;
        } else if (outcome == dfWorkLimit) {
            iw(dwEvaluations) = 0;
            stepsAtEntry_ = slot(call_.istat, istatSteps);
        } else if ((outcome == dfAbsoluteToleranceNeeded && call_.atol[0] == 0) ||
                   (outcome == dfAccuracyUnreachable && call_.rtol[0] <= savedRtol() &&
                    call_.atol[0] <= savedAtol())) {
            return fail(integMsgInfo1MinusOne);
        }
        break;
    case dfToleranceRaised:
        resume = true;
        break;
    case dfWorkLimit:
        iw(dwEvaluations) = 0;
        stepsAtEntry_ = slot(call_.istat, istatSteps);
        resume = true;
        break;
    case dfAbsoluteToleranceNeeded:
        if (!(call_.atol[0] > 0))
            return fail(integMsgInfo1MinusOne);
        resume = true;
        break;
    default:
        return fail(integMsgInfo1MinusOne);
    }
    if (resume)
        *flag_ = iw(dwResumeFlag);
    return 0;
}

// The first step: |DT|, shortened so that no component's first-order term
// |y'| H^p exceeds its tolerance; at least the smallest step.
void Driver::firstStepSize(double dt)
{
    double& h = call_.dum[n_];
    iw(dwInitialised) = 1;
    h = std::fabs(dt);
    bool anyTolerance = false;
    for (int32_t i = 0; i < n_; ++i) {
        const double tol = call_.rtol[0] * std::fabs(call_.y[i]) + call_.atol[0];
        if (!(tol > 0))
            continue;
        anyTolerance = true;
        const double ypn = std::fabs(call_.dum[i]);
        if (ypn * std::pow(h, p_.order) > tol)
            h = std::pow(tol / ypn, 1.0 / p_.order);
    }
    if (!anyTolerance)
        h = 0;
    h = std::max(h, kSmallestStep * std::max(std::fabs(*call_.t), std::fabs(dt)));
    iw(dwResumeFlag) = *flag_ < 0 ? -dfContinue : dfContinue;
}

// E: |H| times the largest |error| / (|y| + |new y| + AE) times 2 / RTOL.
// A non-finite new value or error component makes E infinite, so that the
// step fails its test with the smallest factor.  *zeroWeight when some
// component has no weight at all.
double Driver::errorRatio(double scale, double ae, int32_t* zeroWeight)
{
    const double* ynew = work(p_.solutionVector);
    const double* err = work(p_.errorVector);
    const double h = call_.dum[n_];
    double largest = 0;
    bool finite = true;
    *zeroWeight = 0;
    for (int32_t i = 0; i < n_; ++i) {
        const double et = std::fabs(call_.y[i]) + std::fabs(ynew[i]) + ae;
        if (et <= 0) {
            *zeroWeight = 1;
            return 0;
        }
        if (!std::isfinite(ynew[i]) || !std::isfinite(err[i]))
            finite = false;
        else
            largest = std::max(largest, std::fabs(err[i]) / et);
    }
    return finite ? std::fabs(h) * largest * scale : HUGE_VAL;
}

// The growth factor after an accepted step of size h (the previous one hOld).
double Driver::acceptanceFactor(double e, double c, double h, double hOld)
{
    DriverState& s = driverState();
    double factor;
    if (s.firstStep) {
        factor = e <= p_.errorFloor ? p_.firstFactor : 0.9 / std::pow(e, 1.0 / p_.order);
        s.firstStep = false;
    } else {
        e = std::max(e, p_.errorFloor);
        factor = std::min(std::pow(c * s.lastError / (e * e), 1.0 / p_.order) * std::fabs(h / hOld), 10.0);
    }
    // The floor also holds for the first step's ratio, which the next
    // factor divides by.
    s.lastError = std::max(e, p_.errorFloor);
    return factor;
}

int32_t Driver::run()
{
    *call_.idid = 0;
    stepsAtEntry_ = slot(call_.istat, istatSteps);
    control_ = IntegratorControl{0, 0, 0};
    if (checks() != 0)
        return 1;
    if (std::abs(*flag_) != dfStart && continuation() != 0)
        return 1;
    if (std::abs(*flag_) == dfStart) {
        // Nothing of an earlier integration shows in the statistics of a
        // start that returns before its first evaluation.
        iw(dwEvaluations) = iw(dwInitialised) = 0;
        call_.dum[n_] = call_.dum[n_ + 1] = 0;
    }
    iw(dwResumeFlag) = *flag_;
    iw(dwOutcome) = 0;
    savedRtol() = call_.rtol[0];
    savedAtol() = call_.atol[0];
    if (call_.rtol[0] < kSmallestRtol) {
        call_.rtol[0] = kSmallestRtol;
        *flag_ = dfToleranceRaised;
        iw(dwOutcome) = dfToleranceRaised;
        return 0;
    }
    return integrate();
}

int32_t Driver::integrate()
{
    // -0.1 log10(RTOL) is 0 or negative from RTOL = 1 on: the value at 0.1.
    const double c = call_.rtol[0] < 1 ? -0.1 * std::log10(call_.rtol[0]) : 0.1;
    double dt = *call_.tout - *call_.t;
    double* yp = call_.dum;
    double& h = call_.dum[n_];
    double& hOld = call_.dum[n_ + 1];
    if (std::abs(*flag_) == dfStart) {
        iw(dwInitialised) = 0;
        iw(dwCrowding) = 0;
        driverState() = DriverState{};
        if (f_(&control_, call_.t, call_.y, yp, call_.rpar, call_.ipar) == 1)
            return callFailed();
        iw(dwEvaluations) = 1;
        if (*call_.t == *call_.tout) {
            *flag_ = dfContinue;
            return 0;
        }
    }
    if (iw(dwInitialised) == 0)
        firstStepSize(dt);
    h = std::copysign(std::fabs(h), dt);
    if (std::fabs(h) >= 2 * std::fabs(dt)) {
        ++iw(dwCrowding);
        if (iw(dwCrowding) == kCrowdingLimit) {
            *flag_ = dfCrowded;
            return 0;
        }
    }
    if (std::fabs(dt) <= kSmallestStep * std::fabs(*call_.t)) {
        for (int32_t i = 0; i < n_; ++i)
            call_.y[i] += dt * yp[i];
        if (f_(&control_, call_.tout, call_.y, yp, call_.rpar, call_.ipar) == 1)
            return callFailed();
        *call_.t = *call_.tout;
        ++iw(dwEvaluations);
        *flag_ = dfContinue;
        return 0;
    }
    const double scale = 2 / call_.rtol[0];
    const double ae = scale * call_.atol[0];
    const bool oneStep = *flag_ < 0;
    for (;;) {
        const double hmin = kSmallestStep * std::fabs(*call_.t);
        dt = *call_.tout - *call_.t;
        bool output = false;
        if (std::fabs(dt) < 2 * std::fabs(h)) {
            if (std::fabs(dt) <= std::fabs(h) / 0.9) {
                output = true;
                h = dt;
            } else {
                h = 0.5 * dt;
            }
        }
        bool failed = false;
        double e = 0;
        for (;;) {
            if (slot(call_.istat, istatSteps) - stepsAtEntry_ > kWorkLimit) {
                *flag_ = iw(dwOutcome) = dfWorkLimit;
                return 0;
            }
            if (p_.step(&control_, f_, call_.neq, call_.y, call_.t, &h, yp, work(1), call_.rpar,
                        call_.ipar) == 1)
                return callFailed();
            iw(dwEvaluations) += p_.evaluations;
            int32_t zeroWeight = 0;
            e = errorRatio(scale, ae, &zeroWeight);
            if (zeroWeight != 0) {
                *flag_ = iw(dwOutcome) = dfAbsoluteToleranceNeeded;
                return 0;
            }
            if (!(e > 1))
                break;
            h *= rejectionFactor(e);
            output = false;
            failed = true;
            if (std::fabs(h) <= hmin) {
                *flag_ = iw(dwOutcome) = dfAccuracyUnreachable;
                return 0;
            }
        }
        // Accepted.
        *call_.t += h;
        std::copy(work(p_.solutionVector), work(p_.solutionVector) + n_, call_.y);
        if (p_.derivativeVector != 0) {
            std::copy(work(p_.derivativeVector), work(p_.derivativeVector) + n_, yp);
        } else {
            if (f_(&control_, call_.t, call_.y, yp, call_.rpar, call_.ipar) == 1)
                return callFailed();
            ++iw(dwEvaluations);
        }
        double factor = acceptanceFactor(e, c, h, hOld);
        if (failed)
            factor = std::min(factor, 1.0);
        hOld = h;
        h = std::copysign(std::max(factor * std::fabs(h), hmin), h);
        ++slot(call_.istat, istatSteps);
        if (slot(call_.info, infoStepEvents) == 1) {
            control_.stepEventQuery = 1;
            if (f_(&control_, call_.t, call_.y, yp, call_.rpar, call_.ipar) == 1)
                return callFailed();
            if (control_.stepEventQuery == 1) {
                *call_.idid = ididStepEvent;
                if (output)
                    *call_.t = *call_.tout;
                *flag_ = oneStep ? -dfContinue : dfContinue;
                return 0;
            }
            control_.callerFlag = control_.stepEventQuery = 0;
        }
        if (output) {
            *call_.t = *call_.tout;
            *flag_ = dfContinue;
            return 0;
        }
        if (oneStep) {
            *flag_ = -dfContinue;
            return 0;
        }
    }
}

} // namespace

DriverState& driverState() { return contextArea<DriverState>(integratorServices().area(kDopriArea)); }

int32_t driveSteps(const PairParameters& p, RhsFunction f, const IntegratorCall& call, int32_t* iflag)
{
    return Driver(p, f, call, iflag).run();
}

int32_t runPair(const PairParameters& p, RhsFunction f, const IntegratorCall& c)
{
    const auto failed = [&]() {
        slot(c.info, infoStart) = -1;
        return 1;
    };
    if (slot(c.info, infoStart) == -1)
        return refuse(integMsgInfo1MinusOne, {*c.t}, {}, p.entryName), failed();
    for (const InfoSlot k : {infoStart, infoEveryStep, infoStepEvents})
        if (slot(c.info, k) != 0 && slot(c.info, k) != 1)
            return refuse(integMsgInfoNotZeroOrOne, {}, {}, p.entryName), failed();
    const bool oneStep = slot(c.info, infoEveryStep) == 1;
    int32_t flag;
    if (slot(c.info, infoStart) == 0) {
        slot(c.istat, istatSteps) = 0;
        flag = oneStep ? -dfStart : dfStart;
    } else {
        // A short IDUM is the driver's to report.
        flag = *c.lidum >= kIntegerWorkLength ? c.idum[dwFlag - 1] : dfContinue;
        if (oneStep && (flag == dfContinue || flag == dfAccuracyUnreachable || flag == dfCrowded))
            flag = -dfContinue;
        else if (!oneStep && (flag == dfAccuracyUnreachable || flag == dfCrowded))
            flag = dfContinue;
    }
    if (p.driver(f, c, &flag) != 0) {
        integratorServices().trace(p.entryName, 6);
        return failed();
    }
    const int32_t n = *c.neq;
    slot(c.istat, istatFunctionCalls) = c.idum[dwEvaluations - 1];
    slot(c.rinfo, rinfoLastStep) = c.dum[n + 1];
    slot(c.rinfo, rinfoNextStep) = c.dum[n];
    c.idum[dwFlag - 1] = flag;
    if (c.idum[dwInitialised - 1] == 1)
        slot(c.info, infoStart) = 1;
    switch (flag) {
    case dfContinue:
        if (*c.idid != ididStepEvent)
            *c.idid = kToutReached;
        break;
    case -dfContinue:
        if (*c.idid != ididStepEvent)
            *c.idid = ididStepTaken;
        break;
    case dfToleranceRaised:
        *c.idid = ididTolerancesTooSmall;
        break;
    case dfWorkLimit:
        *c.idid = ididTooMuchWork;
        break;
    case dfAbsoluteToleranceNeeded:
        *c.idid = ididErrorTestImpossible;
        break;
    case dfAccuracyUnreachable:
        *c.idid = ididErrorTestFailures;
        break;
    case dfCrowded:
        *c.idid = ididInefficient;
        break;
    default:
        break;
    }
    if (*c.idid < 0)
        slot(c.info, infoStart) = -1;
    return 0;
}

} // namespace dopri
