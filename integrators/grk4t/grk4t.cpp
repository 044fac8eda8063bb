// GRK4T: the entry RPDOR1 (input checks) and the step routine RPDOR2.
//
// Every stage vector is the published stage increment divided by gamma, so
// that each stage solves M k = rhs with the one factored matrix
// M = I/(gamma h) - J.  A rejected attempt keeps fy, J and df/dt of the
// step's start (evaluation state 3) and retries with three evaluations of f.
// A step cut to end at TOUT that is very short against the planned size, or
// an explicit Euler extrapolation over a remainder too small to step, gives
// output values only: the step's start point is saved and restored at the
// next call, with fy, J and df/dt still valid there.
//
// A non-finite error estimate rejects the attempt with the largest
// reduction, so that the step size never becomes NaN.
#include "integrators/grk4t/grk4t.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "integrators/integrator_message.h"
#include "integrators/linalg/linpack.h"

namespace {

// Method coefficients (stage vectors divided by gamma).
constexpr double kGamma = 0.231;
// How stages() uses the coefficients: kC2 and kC3 place the evaluations of f inside the step as
// fractions of h, the kA weight earlier stages in the state passed to f, the kC with two digits
// couple earlier stages into the right-hand side, and the kD scale h df/dt.
constexpr double kC2 = 0.462, kC3 = 0.8802083333333334;
constexpr double kA21 = 0.462;
constexpr double kA31 = 1.0452075959031895, kA32 = 0.9617751501660563;
constexpr double kC21 = -5.071675338776316;
constexpr double kC31 = 6.020152728650809, kC32 = 0.15975068467270248;
constexpr double kC41 = -1.8563436186860984, kC42 = -8.505380858179802, kC43 = -2.084075136023188;
constexpr double kD1 = 1, kD2 = -0.17155700325732898, kD3 = 2.3843244137615325, kD4 = -0.23961465182046704;
constexpr double kB1 = 0.9141833654740184, kB2 = 1.0683501417119239, kB3 = 0.14263724795512756,
                 kB4 = 0.2962835903571477;
// kE4 equals kB4, so the comparison solution with the weights kB - kE has no stage 4 term.
constexpr double kE1 = -0.5317978980775235, kE2 = -0.7100095661256977, kE3 = 0.20172786521684036,
                 kE4 = 0.2962835903571477;

// Smallest displacement of a difference quotient.
constexpr double kMinDelta = 9.99999977648258e-10;
// Compared with a counter local to run(), so a continuation call starts with a new allowance.
constexpr int32_t kStepLimit = 500;

// A zero sign counts as positive, and the sign of magnitude is dropped, so a caller's HMAX or H0
// may carry either sign.
double signOf(double magnitude, double sign)
{
    return sign < 0 ? -std::fabs(magnitude) : std::fabs(magnitude);
}

// An input error: the message, the trace, the error exit.
int32_t message(IntegratorMessage number, std::initializer_list<double> reals = {},
                std::initializer_list<int32_t> ints = {})
{
    integratorMessage(number, reals, ints);
    integratorServices().trace("RPDOR1", 6);
    return irErrorExit;
}

// One RPDOR2 call on its call record and work blocks.
class Grk4tStep {
public:
    // Lays the work blocks out one after another in DUM. For n = 2, J is elements 4..7, M 8..11,
    // fy 12..13, ft 14..15 and k1 to k4 16..23, which ends exactly at the length 2n(n + 3) + 3 =
    // 23. The products are formed in 64 bits because n * n can exceed 32.
    Grk4tStep(RhsFunction f, const IntegratorCall& c, OdeJacobianFunction jac)
        : f_(f), n_(*c.neq), call_(c), jac_(jac)
    {
        const int64_t n = n_;
        j_ = call_.dum + (grMatrixJ - 1);
        m_ = j_ + n * n;
        fy_ = m_ + n * n;
        ft_ = fy_ + n;
        k1_ = ft_ + n;
        k2_ = k1_ + n;
        k3_ = k2_ + n;
        k4_ = k3_ + n;
        control_ = {iw(grControl), iw(grControl + 1), iw(grControl + 2)};
    }

    int32_t run();

private:
    int32_t& iw(int32_t k) { return call_.idum[k - 1]; }
    double& dw(int32_t k) { return call_.dum[k - 1]; }
    double direction() { return dw(grDirection); }
    // True when a lies strictly beyond b in the direction of integration; equal values do not
    // pass.
    bool passes(double a, double b) { return (a - b) * direction() > 0; }

    // F(t, y) into out, counting `count` evaluations; false when F failed.
    bool evaluate(double t, const double* y, double* out, int32_t count = 1);
    bool jacobian();
    double initialStep();
    bool stages(double h);
    // The weighted error of the step; false with IDID set when the weights
    // forbid the test (-3) or had to be raised (-2).
    bool errorNorm(double* err);
    void saveStart();
    bool stepEventQuery(bool* pending);
    int32_t finish(int32_t result);

    RhsFunction f_;
    int32_t n_;
    const IntegratorCall call_;
    OdeJacobianFunction jac_;
    double *j_, *m_, *fy_, *ft_, *k1_, *k2_, *k3_, *k4_;
    IntegratorControl control_{0, 0, 0};
};

bool Grk4tStep::evaluate(double t, const double* y, double* out, int32_t count)
{
    // Counted before the call, so a failed evaluation is included.
    iw(grEvaluations) += count;
    return f_(&control_, &t, y, out, call_.rpar, call_.ipar) == 0;
}

// Fills J column by column and raises the evaluation state to 2. It needs a valid fy_ and
// overwrites ft_, so run() calls it only in a state below 2, where no df/dt is kept.
bool Grk4tStep::jacobian()
{
    const int64_t n = n_;
    if (slot(call_.info, infoJacobian) == 0 || jac_ == nullptr) {
        // Displaced f values in the ft block, which holds nothing valid yet.
        for (int32_t j = 0; j < n_; ++j) {
            const double yj = call_.y[j];
            // The displacement points away from zero and is at least kMinDelta: y = -2 gives d =
            // -2e-7, y = 0 gives about +1e-9. Without the lower bound a zero component would lead
            // to a division by zero.
            const double d = signOf(std::max(std::fabs(1e-7 * yj), kMinDelta), yj == 0 ? 1.0 : yj);
            call_.y[j] = yj + d;
            const int32_t rc = f_(&control_, call_.t, call_.y, ft_, call_.rpar, call_.ipar);
            // Restored before the return code is looked at, so that the caller's Y is intact even
            // when F fails.
            call_.y[j] = yj;
            if (rc != 0)
                return false;
            double* column = j_ + j * n;
            for (int32_t i = 0; i < n_; ++i)
                column[i] = (ft_[i] - fy_[i]) / d;
        }
        iw(grEvaluations) += n_;
    } else {
        // J is cleared first, so JAC need only store the nonzero elements, and it gets a copy of
        // Y, so changes it makes there do not reach the solution.
        std::fill(j_, j_ + n * n, 0.0);
        std::copy(call_.y, call_.y + n, ft_);
        if (jac_(&control_, call_.t, ft_, j_, &n_, call_.rpar, call_.ipar) != 0)
            return false;
    }
    ++iw(grJacobians);
    iw(grEvaluated) = 2;
    return true;
}

// Picks the first planned step of a call: the size stored by the last accepted step, else the
// caller's H0, else an estimate from J. The last case needs J to be evaluated already.
double Grk4tStep::initialStep()
{
    if (dw(grNextH) != 0)
        return dw(grNextH);
    if (slot(call_.info, infoInitialStep) == 1)
        return signOf(slot(call_.rinfo, rinfoInitialStep), direction());
    // Largest column sum and largest row sum of |J|.
    const int64_t n = n_;
    double norm1 = 0, normInf = 0;
    for (int64_t j = 0; j < n; ++j) {
        double s = 0;
        for (int64_t i = 0; i < n; ++i)
            s += std::fabs(j_[i + j * n]);
        norm1 = std::max(norm1, s);
    }
    for (int64_t i = 0; i < n; ++i) {
        double s = 0;
        for (int64_t j = 0; j < n; ++j)
            s += std::fabs(j_[i + j * n]);
        normInf = std::max(normInf, s);
    }
    const double tmax = std::max(std::fabs(*call_.t), std::fabs(*call_.tout));
    const double tclose = 1e-12 * tmax;
    // The square root bounds the spectral norm of J, so the step is about one fastest time scale,
    // at most tmax/100 and at least 1e-11 tmax. With T = 0, TOUT = 10 and norms 50 and 200, the
    // root is 100 and h0 = 0.01. tmax is not zero here: T = TOUT = 0 has already left run()
    // through the Euler branch.
    const double h0 = std::max(10 * tclose, 1 / std::max(100 / tmax, std::sqrt(norm1 * normInf)));
    return signOf(h0, direction());
}

// Computes k1 to k4 for one attempt. On entry m_ holds the LU factors for this h and ft_ holds h
// df/dt, not df/dt. T and Y stay unchanged, so a rejected attempt needs no restoring of either.
bool Grk4tStep::stages(double h)
{
    const int32_t job = 0;
    int32_t* pivots = &iw(grPivots);
    const double g = 1 / kGamma;
    for (int32_t i = 0; i < n_; ++i)
        k1_[i] = fy_[i] * g + ft_[i];
    dgesl_(m_, &n_, &n_, pivots, k1_, &job);

    // k3_ is scratch space for the stage state here and in stage 3, until its own right-hand side
    // is written.
    for (int32_t i = 0; i < n_; ++i)
        k3_[i] = call_.y[i] + kA21 * k1_[i];
    // Count 0, because the counter is raised by a fixed 3 at the end, after both evaluations have
    // succeeded.
    if (!evaluate(*call_.t + kC2 * h, k3_, k2_, 0))
        return false;
    // The stage vectors are increments of the size h f; division by h brings them to the scale of
    // f on the right-hand side.
    for (int32_t i = 0; i < n_; ++i)
        k2_[i] = k2_[i] * g + kC21 * k1_[i] / h + kD2 * ft_[i];
    dgesl_(m_, &n_, &n_, pivots, k2_, &job);

    for (int32_t i = 0; i < n_; ++i)
        k3_[i] = call_.y[i] + kA31 * k1_[i] + kA32 * k2_[i];
    if (!evaluate(*call_.t + kC3 * h, k3_, k4_, 0))
        return false;
    for (int32_t i = 0; i < n_; ++i) {
        k4_[i] *= g; // f3/gamma, shared by stages 3 and 4
        k3_[i] = k4_[i] + (kC31 * k1_[i] + kC32 * k2_[i]) / h + kD3 * ft_[i];
    }
    dgesl_(m_, &n_, &n_, pivots, k3_, &job);

    for (int32_t i = 0; i < n_; ++i)
        k4_[i] = k4_[i] + (kC41 * k1_[i] + kC42 * k2_[i] + kC43 * k3_[i]) / h + kD4 * ft_[i];
    dgesl_(m_, &n_, &n_, pivots, k4_, &job);
    // The published count: three evaluations per step (stage 4 reuses f3).
    iw(grEvaluations) += 3;
    return true;
}

// Forms the root mean square of the error components divided by their weights rtol |y| + atol,
// with Y still at the start of the step. An error of at most 1 passes.
bool Grk4tStep::errorNorm(double* err)
{
    const bool vector = slot(call_.info, infoVectorTolerances) == 1;
    const double wfloor = std::sqrt(1e-7) * 1e-7;
    double wmax = 0, rmax = 0;
    int32_t imax = 1;
    bool finite = true;
    // First pass: weights, the largest scaled component; second: the sum
    // of squares scaled by it.
    for (int32_t i = 0; i < n_; ++i) {
        const double w = (vector ? call_.rtol[i] : call_.rtol[0]) * std::fabs(call_.y[i]) +
                         (vector ? call_.atol[i] : call_.atol[0]);
        if (w == 0) {
            slot(call_.istat, istatLargestError) = i + 1;
            // Nothing is kept as valid, so a later continuation evaluates fy and J again.
            iw(grEvaluated) = 0;
            *call_.idid = ididErrorTestImpossible;
            return false;
        }
        wmax = std::max(wmax, w);
        const double e = kE1 * k1_[i] + kE2 * k2_[i] + kE3 * k3_[i] + kE4 * k4_[i];
        const double r = std::fabs(e / w);
        if (!std::isfinite(r))
            finite = false;
        else if (r > rmax) {
            rmax = r;
            imax = i + 1;
        }
    }
    slot(call_.istat, istatLargestError) = imax;
    double sum = 0;
    if (finite && rmax > 0)
        for (int32_t i = 0; i < n_; ++i) {
            const double w = (vector ? call_.rtol[i] : call_.rtol[0]) * std::fabs(call_.y[i]) +
                             (vector ? call_.atol[i] : call_.atol[0]);
            // Dividing by the largest ratio keeps the squares from overflowing. Ratios 3 and 4
            // give sum = 0.5625 + 1, and 4 sqrt(1.5625 / 2) = 3.54, the same as sqrt(25 / 2).
            const double r = (kE1 * k1_[i] + kE2 * k2_[i] + kE3 * k3_[i] + kE4 * k4_[i]) / w / rmax;
            sum += r * r;
        }
    *err = finite ? rmax * std::sqrt(sum / n_) : std::numeric_limits<double>::quiet_NaN();
    // Weights of NaN states count nothing; the NaN error rejects the step.
    if (wmax > 0 && wmax < wfloor) {
        // A hair above the exact ratio, so that the raised weights are not
        // rounded back below the floor (which would repeat this return).
        const double factor = wfloor / wmax * (1 + 1e-14);
        // With scalar tolerances only the first elements belong to the caller's input, so only
        // those are scaled.
        const int32_t count = vector ? n_ : 1;
        for (int32_t i = 0; i < count; ++i) {
            call_.rtol[i] *= factor;
            call_.atol[i] *= factor;
        }
        slot(call_.rinfo, rinfoToleranceScale) = factor;
        *call_.idid = ididTolerancesTooSmall;
        return false;
    }
    return true;
}

void Grk4tStep::saveStart()
{
    dw(grSavedT) = *call_.t;
    // The saved Y takes the first n elements of M. This is allowed because the factors are no
    // longer needed at this point and M is rebuilt from J for every attempt.
    std::copy(call_.y, call_.y + n_, m_);
}

// Asks F about a step event at the current T and Y. The request and the answer share one field: it
// is set to 1 before the call, and a 1 still there afterwards means an event. The output goes to
// k1_, so Y must already have been updated from the stages.
bool Grk4tStep::stepEventQuery(bool* pending)
{
    *pending = false;
    if (slot(call_.info, infoStepEvents) != 1)
        return true;
    control_.stepEventQuery = 1;
    if (f_(&control_, call_.t, call_.y, k1_, call_.rpar, call_.ipar) != 0)
        return false;
    *pending = control_.stepEventQuery == 1;
    return true;
}

// Every return of run() passes through here, so that the control record is written back to IDUM,
// from where the next call's constructor loads it.
int32_t Grk4tStep::finish(int32_t result)
{
    iw(grControl) = control_.level;
    iw(grControl + 1) = control_.callerFlag;
    iw(grControl + 2) = control_.stepEventQuery;
    if (result != 0)
        integratorServices().trace("RPDOR2", 6);
    return result;
}

// The outer loop advances one accepted step per pass; the inner loop repeats attempts from the
// same start point with new sizes. The evaluation state in IDUM decides what is computed again: 0
// after an accepted step that stands, 3 after a rejection or an output-only step.
int32_t Grk4tStep::run()
{
    if (slot(call_.info, infoStart) == 0) {
        *call_.idid = ididNone;
        // TOUT equal to T counts as forward. The loop below also clears the undo flag, so a new
        // problem cannot restore values saved by an earlier one.
        dw(grDirection) = *call_.tout - *call_.t < 0 ? -1 : 1;
        dw(grNextH) = 0;
        for (int32_t k = grSteps; k <= grEvaluated; ++k)
            iw(k) = 0;
    }
    const double tclose = 1e-12 * std::max(std::fabs(*call_.t), std::fabs(*call_.tout));
    double hplan = 0; // no step size chosen in this call yet
    int32_t steps = 0;
    // Must come before any use of T or Y: the stored fy and J belong to the saved start point, not
    // to the output values the caller received.
    if (iw(grUndoPending) == 1) {
        *call_.t = dw(grSavedT);
        std::copy(m_, m_ + n_, call_.y);
        iw(grUndoPending) = 0;
        control_.callerFlag = control_.stepEventQuery = 0;
    }
    for (;;) {
        if (iw(grEvaluated) < 1) {
            control_.callerFlag = control_.stepEventQuery = 0;
            if (!evaluate(*call_.t, call_.y, fy_))
                return finish(irErrorExit);
            iw(grEvaluated) = 1;
        }
        // For T = 99 and TOUT = 100, tclose is 1e-10. The evaluation state is left as it is,
        // because fy (and J, if present) remain valid at the point saved here.
        if (std::fabs(*call_.tout - *call_.t) <= tclose) {
            // Too close to step: Euler to TOUT, undone at the next call.
            saveStart();
            const double dt = *call_.tout - *call_.t;
            for (int32_t i = 0; i < n_; ++i)
                call_.y[i] += dt * fy_[i];
            *call_.t = *call_.tout;
            iw(grUndoPending) = 1;
            slot(call_.rinfo, rinfoLastStep) = 0;
            slot(call_.rinfo, rinfoNextStep) = dw(grNextH);
            slot(call_.rinfo, rinfoTime) = *call_.tout;
            bool pending = false;
            if (!stepEventQuery(&pending))
                return finish(irErrorExit);
            *call_.idid = pending ? ididStepEvent : ididToutReached;
            return finish(irNormal);
        }
        if (iw(grEvaluated) < 2 && !jacobian())
            return finish(irErrorExit);
        // Placed after the Jacobian because initialStep() may read its norms. Later passes keep
        // the size derived from the last accepted step.
        if (hplan == 0)
            hplan = initialStep();

        // Attempts until one is accepted.
        double h = 0, fac = 1;
        bool cut = false;
        for (;;) {
            if (steps > kStepLimit) {
                *call_.idid = ididTooMuchWork;
                return finish(irNormal);
            }
            // A tenth of the step is lost in rounding, so further reduction is pointless. This
            // also ends the retries that steps does not count: rejections before the first
            // accepted step and singular matrices.
            if (*call_.t + 0.1 * hplan == *call_.t) {
                *call_.idid = ididErrorTestFailures;
                return finish(irNormal);
            }
            if (slot(call_.info, infoMaxStep) == 1 &&
                std::fabs(hplan) > std::fabs(slot(call_.rinfo, rinfoMaxStep)))
                hplan = signOf(slot(call_.rinfo, rinfoMaxStep), direction());
            if (slot(call_.info, infoStopTime) == 1) {
                const double tstop = slot(call_.rinfo, rinfoTstop);
                // A step past TSTOP is cut to land on it; if two steps would pass it, the
                // remainder is halved, which avoids a tiny last step. With T = 0 and TSTOP = 1, a
                // plan of 1.2 becomes 1 and a plan of 0.7 becomes 0.5.
                if (passes(*call_.t + hplan, tstop))
                    hplan = tstop - *call_.t;
                else if (passes(*call_.t + 2 * hplan, tstop))
                    hplan = (tstop - *call_.t) / 2;
            }
            // hplan keeps the size wanted without TOUT, while h is the size taken; their ratio
            // later decides whether the step stands and what the next size is. A plan that equals
            // the remainder is not a cut.
            cut = std::fabs(hplan) > std::fabs(*call_.tout - *call_.t);
            h = cut ? *call_.tout - *call_.t : hplan;

            const int64_t n = n_;
            const double diagonal = 1 / (kGamma * h);
            // J itself is left untouched, since a retry with another h needs it again.
            for (int64_t k = 0; k < n * n; ++k)
                m_[k] = -j_[k];
            for (int64_t i = 0; i < n; ++i)
                m_[i + i * n] += diagonal;
            int32_t zero = 0;
            dgefa_(m_, &n_, &n_, &iw(grPivots), &zero);
            ++iw(grFactors);
            // A zero pivot means M is singular for this h. A smaller step raises the diagonal by a
            // third. The retry starts before ft_ is scaled, so a df/dt kept in state 3 is still
            // valid.
            if (zero > 0) {
                hplan = 0.75 * h;
                continue;
            }

            if (iw(grEvaluated) < 3) {
                // e is a fraction of h, chosen so that T moves by at least about 1e-9: h = 0.1
                // gives e = 1e-7, h = 0.001 gives e = 1e-6. Dividing by e instead of e h yields h
                // df/dt directly. For backward integration e and h are both negative, so T is
                // displaced upwards.
                const double e = signOf(std::max(std::fabs(kMinDelta / h), 1e-7), direction());
                if (!evaluate(*call_.t + e * h, call_.y, k1_))
                    return finish(irErrorExit);
                for (int32_t i = 0; i < n_; ++i)
                    ft_[i] = (k1_[i] - fy_[i]) / e; // h df/dt
            } else {
                for (int32_t i = 0; i < n_; ++i)
                    ft_[i] *= h;
                // State 2 while ft_ carries the factor h: if the call returns from this attempt,
                // the next one forms df/dt again instead of using the scaled values.
                iw(grEvaluated) = 2;
            }
            if (!stages(h))
                return finish(irErrorExit);

            double err = 0;
            if (!errorNorm(&err))
                return finish(irNormal);
            const bool finite = std::isfinite(err);
            // fac divides the step: err = 16 gives 2 / 0.9 = 2.22, a smaller step; err = 0.0016
            // gives 0.22, raised to 0.4, so growth stops at 2.5 times. An accepted cut step keeps
            // the unlimited value, because it is only compared with the plan below.
            fac = finite ? std::pow(err, 0.25) / 0.9 : 2.5;
            if (!(cut && err <= 1)) {
                fac = std::min(std::max(fac, 0.4), 2.5);
                if (iw(grNoGrowth) == 1)
                    fac = std::max(fac, 1.0);
            }
            // A nonzero stored step size shows that some step was accepted before. Failed attempts
            // at finding the first step size are therefore counted neither as steps nor as
            // rejections.
            if (err <= 1 || dw(grNextH) != 0) {
                ++steps;
                ++iw(grSteps);
            }
            if (err <= 1)
                break;
            // Rejected (a NaN error too): df/dt back to itself for the retry.
            if (dw(grNextH) != 0)
                ++iw(grRejected);
            iw(grNoGrowth) = 1;
            for (int32_t i = 0; i < n_; ++i)
                ft_[i] /= h;
            iw(grEvaluated) = 3;
            hplan = h / fac;
        }

        // Accepted.
        slot(call_.rinfo, rinfoLastStep) = h;
        slot(call_.rinfo, rinfoTime) = *call_.t + h;
        bool undo = false;
        // An uncut step always takes this branch, as h equals hplan. With a plan of 1, a remainder
        // of 0.3 is a real step, while 0.1 gives output values only. The IDID set here is
        // provisional and is returned only if the step ends the call at TOUT.
        if (std::fabs(h) > 0.2 * std::fabs(hplan)) {
            iw(grNoGrowth) = 0;
            *call_.idid = ididTstopReached;
        } else {
            // A very short final step: output values only.
            saveStart();
            for (int32_t i = 0; i < n_; ++i)
                ft_[i] /= h;
            iw(grUndoPending) = 1;
            iw(grEvaluated) = 3;
            *call_.idid = ididToutReached;
            undo = true;
        }
        if (!cut) {
            *call_.t += h;
            hplan = h / fac;
            dw(grNextH) = hplan;
        } else {
            *call_.t = *call_.tout;
            dw(grNextH) = hplan;
            // |h| / fac is the size the error of the cut step supports; if it is below the plan,
            // it replaces it, but not below plan / 2.5. With plan 1, h = 0.1 and fac = 0.5 the
            // next size is max(0.4, 0.2) = 0.4. A zero fac fails the comparison, so there is no
            // division by zero.
            if (std::fabs(h) < std::fabs(hplan) * fac)
                dw(grNextH) = signOf(std::max(std::fabs(hplan) / 2.5, std::fabs(h) / fac), direction());
            if (std::fabs(h) < 0.8 * std::fabs(hplan))
                ++iw(grShortened);
        }
        slot(call_.rinfo, rinfoNextStep) = dw(grNextH);
        for (int32_t i = 0; i < n_; ++i)
            call_.y[i] += kB1 * k1_[i] + kB2 * k2_[i] + kB3 * k3_[i] + kB4 * k4_[i];
        if (!undo)
            iw(grEvaluated) = 0;

        bool pending = false;
        if (!stepEventQuery(&pending))
            return finish(irErrorExit);
        if (pending) {
            *call_.idid = ididStepEvent;
            return finish(irNormal);
        }
        // Both counts run since the start of the problem, not since this call. 11 shortened steps
        // out of 12 trigger this (11 > 10.8), 11 out of 13 do not.
        if (iw(grShortened) > 10 && iw(grShortened) > 0.9 * iw(grSteps)) {
            *call_.idid = ididInefficient;
            return finish(irNormal);
        }
        // The slack of 1e-14 accepts an uncut step that misses TOUT by rounding. A step cut to
        // TOUT has T set to it exactly.
        if ((*call_.t - *call_.tout) * direction() + 1e-14 > 0)
            return finish(irNormal);
        if (slot(call_.info, infoEveryStep) == 1) {
            *call_.idid = ididStepTaken;
            return finish(irNormal);
        }
    }
}

} // namespace

extern "C" {

int32_t RPDOR2(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               int32_t* idum, double* rpar, int32_t* ipar, OdeJacobianFunction jac)
{
    // The braced list selects the overload that takes a call record, so this is not a recursive
    // call.
    return RPDOR2(f,
                  {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, nullptr, idum,
                   nullptr, rpar, ipar},
                  jac);
}

int32_t RPDOR1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
               OdeJacobianFunction jac)
{
    return RPDOR1(
        f,
        {neq, t, y, nullptr, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        jac);
}

} // extern "C"

int32_t RPDOR2(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac)
{
    return Grk4tStep(f, call, jac).run();
}

// The order of the checks matters: n is checked before the lengths that depend on it, and the
// lengths before IDUM and DUM are read. Input errors return before anything in the work arrays
// changes.
int32_t RPDOR1(RhsFunction f, const IntegratorCall& c, OdeJacobianFunction jac)
{
    if (slot(c.info, infoStart) == -1)
        return message(integMsgInfo1MinusOne);
    for (const InfoSlot k : {infoStart, infoVectorTolerances, infoEveryStep, infoStopTime, infoJacobian,
                             infoMaxStep, infoInitialStep, infoStepEvents})
        if (slot(c.info, k) != 0 && slot(c.info, k) != 1)
            return message(integMsgInfoNotZeroOrOne);
    const int32_t n = *c.neq;
    if (n < 1)
        return message(integMsgNeqNotPositive, {}, {n});
    // Clamps the needed length for the message only; the comparisons use 64 bits. For n = 40000
    // the real work length is 3200240003, beyond a 32-bit integer.
    const auto fit = [](int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX)); };
    const int64_t needDum = grk4tRealWorkLength(n), needIdum = grk4tIntegerWorkLength(n);
    if (*c.ldum < needDum)
        return message(integMsgRealWorkTooShort, {}, {fit(needDum), *c.ldum});
    if (*c.lidum < needIdum)
        return message(integMsgIntegerWorkTooShort, {}, {fit(needIdum), *c.lidum});
    const int32_t count = slot(c.info, infoVectorTolerances) == 1 ? n : 1;
    for (int32_t i = 0; i < count; ++i) {
        if (c.rtol[i] < 0)
            return message(integMsgRtolNegative);
        if (c.atol[i] < 0)
            return message(integMsgAtolNegative);
        if (c.rtol[i] == 0 && c.atol[i] == 0)
            return message(integMsgWeightNotPositive);
    }
    const bool first = slot(c.info, infoStart) == 0;
    if (!first && c.idum[grInitialised - 1] != 1)
        return message(integMsgNotInitialised);
    const double t0 = *c.t, t1 = *c.tout;
    if (!std::isfinite(t0) || !std::isfinite(t1))
        return message(integMsgToutBeforeT, {t1, t0});
    const double tstop = slot(c.rinfo, rinfoTstop), hmax = slot(c.rinfo, rinfoMaxStep),
                 h0 = slot(c.rinfo, rinfoInitialStep);
    // Negative when TSTOP lies before TOUT as seen from T: 0, 10 and 8 give 10 * (-2) and are
    // refused, while TSTOP = TOUT gives 0 and is accepted.
    if (slot(c.info, infoStopTime) == 1 && (!std::isfinite(tstop) || (t1 - t0) * (tstop - t1) < 0))
        return message(integMsgTstopBeforeTout, {tstop, t1});
    if (slot(c.info, infoMaxStep) == 1 && (hmax == 0 || std::isnan(hmax)))
        return message(integMsgHmaxNegative, {hmax});
    if (first && slot(c.info, infoInitialStep) == 1 && (h0 == 0 || !std::isfinite(h0)))
        return message(integMsgH0Zero);
    // On a first call this element has not been set yet, so it is used only in the continuation
    // checks.
    const double direction = c.dum[grDirection - 1];
    if (slot(c.info, infoStopTime) == 1 &&
        (first ? (tstop - t0) * (t1 - t0) < 0 : (tstop - t0) * direction < 0))
        return message(integMsgTstopBeforeT, {tstop, t0});
    // TOUT equal to T gives 0 and is allowed on a continuation.
    if (!first && (t1 - t0) * direction < 0)
        return message(integMsgDirectionChanged, {t1});

    // Set only after all checks, so a refused first call does not mark the problem as set up.
    if (first)
        c.idum[grInitialised - 1] = 1;
    if (RPDOR2(f, c, jac) != 0) {
        integratorServices().trace("RPDOR1", 6);
        return irErrorExit;
    }
    // After a non-positive IDID the -1 makes the next call stop at the first check until the
    // caller changes infoStart.
    slot(c.info, infoStart) = *c.idid > 0 ? 1 : -1;
    slot(c.istat, istatFunctionCalls) = c.idum[grEvaluations - 1];
    slot(c.istat, istatJacobians) = c.idum[grJacobians - 1];
    slot(c.istat, istatFactorisations) = c.idum[grFactors - 1];
    // Counted steps include rejected ones, so the difference is the number of accepted steps: 12
    // counted with 2 rejected gives 10.
    slot(c.istat, istatSteps) = c.idum[grSteps - 1] - c.idum[grRejected - 1];
    slot(c.istat, istatErrorTestFailures) = c.idum[grRejected - 1];
    return irNormal;
}
