// The numerical work behind the DASSL entries: one BDF step in fixed-leading-
// coefficient form with its Newton corrector, error test, order and step-size
// selection and failure recovery (RPDAZ5); the iteration matrix
// dG/dY + CJ*dG/dYPRIME by a Jacobian routine or by finite differences, dense
// or banded (RPDAZ8); and consistent initial derivatives by one implicit
// Euler step (RPDAZ3).
//
// The step itself is daStep, shared with ODASSL and inline DASSL: a
// DaStepVariant brings its corrector and its rules for singular matrices and
// residual failures, a DaNewtonSystem the matrix, the solve and the update of
// the corrector; RPDAZ5 is daStep with DASSL's own.
//
// All state between steps lives in the caller's arrays; the locals of one
// RPDAZ5 call (failure counts, error estimates, convergence data) do not
// survive it.  A callback that returns 1 has reported its failure already:
// each routine then traces its own name and returns 1 at once.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "integrators/dassl/dassl_impl.h"
#include "integrators/linalg/column_groups.h"
#include "integrators/linalg/linpack.h"

namespace {

// IWM slots are numbered from 1, like the da... constants, so the shift by one is kept in this one
// place.
inline int32_t& iw(int32_t* iwm, int32_t k) { return iwm[k - 1]; }

// Column j (from 1) of the NEQ x (MAXORD+1) difference array.
inline double* column(double* phi, int32_t neq, int32_t j) { return phi + static_cast<int64_t>(j - 1) * neq; }

inline double norm(int32_t neq, const double* v, const double* wt, double* rpar, int32_t* ipar)
{
    return daWeightedNorm(&neq, v, wt, rpar, ipar);
}

// |a| with the sign of b (positive when b is zero).
inline double signOf(double a, double b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }

// Returning 1 lets a caller pass the failure on and record its own name in one statement, as
// RPDAZ5, RPDAZ8 and the initial value routine do.
int32_t trace(const char* name)
{
    integratorServices().trace(name, 6);
    return 1;
}

// The corrector of a step, and the one of the initial derivatives (more
// iterations, a new matrix every five, fixed damping, no sum of corrections).
constexpr DaCorrectorRule kStepCorrector{4, 0, 100, 0, true};
// Without an earlier step there is no convergence rate to trust. The very large starting rate
// means that the first correction passes the rate test only when its norm is about 3.3e-7 or less;
// otherwise a second one has to show a measured rate.
constexpr DaCorrectorRule kInitialCorrector{10, 5, 1000000, 0.75, false};

} // namespace

// E is handed over as scratch for perturbed residuals and DELTA as the unperturbed one, so DELTA
// must hold the residual at the current Y and YPRIME when this is called.
int32_t DaNewtonSystem::build(const DaCorrectorArgs& a, const double* cj, int32_t* ier, int32_t* ires) const
{
    return RPDAZ8(a.neq, a.x, a.y, a.yprime, a.delta, cj, a.h, ier, a.wt, a.e, a.wm, a.iwm, a.control, a.res,
                  ires, a.uround, a.jac, a.rpar, a.ipar, a.ntemp);
}

// The factored matrix may belong to an older CJ; this factor makes up for the difference. With CJ
// = 1.5*CJOLD it is 2/2.5 = 0.8, and with an unchanged CJ it is 1. A null cjold selects the fixed
// factor of the rule.
double DaNewtonSystem::damping(double cj, const double* cjold, double fixedDamping) const
{
    return cjold != nullptr ? 2.0 / (1.0 + cj / *cjold) : fixedDamping;
}

void DaNewtonSystem::solve(const DaCorrectorArgs& a) const { daSolveLinear(a.neq, a.delta, a.wm, a.iwm); }

// Moving YPRIME by CJ times the change of Y keeps both on the same difference formula. With
// accumulate set, E ends up as the corrected Y minus the predictor, which is what the error test
// and the update of PHI work with.
void DaNewtonSystem::apply(const DaCorrectorArgs& a, double cj, bool accumulate) const
{
    for (int32_t i = 0; i < *a.neq; ++i) {
        a.y[i] -= a.delta[i];
        if (accumulate)
            a.e[i] -= a.delta[i];
        a.yprime[i] -= cj * a.delta[i];
    }
}

namespace {
// Used by daCorrector whenever the arguments carry no system of their own; one constant object
// serves all calls.
const DaNewtonSystem kDasslSystem;
} // namespace

// Modified Newton iteration. Each pass evaluates the residual into DELTA, rebuilds the matrix if
// JCALC is -1, turns DELTA into a correction by the solve and applies it to Y and YPRIME. Y and
// YPRIME are left changed on failure too, so a caller that tries again has to set them up anew. S
// carries the convergence rate from one call to the next.
DaCorrector daCorrector(const DaCorrectorArgs& a, const DaCorrectorRule& rule, double* cj, double* cjold,
                        double* s, int32_t* jcalc, double refNorm, int32_t* ier, int32_t* ires, int32_t* nsf)
{
    const DaNewtonSystem& system = a.system != nullptr ? *a.system : kDasslSystem;
    const int32_t n = *a.neq;
    int32_t m = 0;
    double oldnrm = 0;
    for (;;) {
        ++iw(a.iwm, daNRE);
        *ires = 0;
        // The residual has to come before the matrix: difference matrices subtract this DELTA as
        // their base value.
        if (a.res(a.control, a.x, a.y, a.yprime, a.delta, ires, a.rpar, a.ipar) == 1)
            return DaCorrector::CallbackFailed;
        if (*ires < 0 || (rule.anyIresFails && *ires != 0))
            return DaCorrector::Failed;
        // JCALC is -1 for a matrix that is due and 0 once it has been built here. daStep later
        // turns 0 into 1, so that 0 tells it the matrix is fresh from the current attempt.
        if (*jcalc == -1) {
            ++iw(a.iwm, daNJE);
            *jcalc = 0;
            if (system.build(a, cj, ier, ires) == 1)
                return DaCorrector::CallbackFailed;
            // Remembers the CJ the matrix was built with; damping and the ratio test in daStep
            // compare later values with it.
            if (cjold != nullptr)
                *cjold = *cj;
            *s = rule.rateAfterMatrix;
            // A nonzero IER means the factorization met a zero pivot. NSF is cleared below only
            // after a good matrix, so it counts singular matrices in a row.
            if (*ires < 0 || (rule.anyIresFails && *ires != 0) || *ier != 0)
                return DaCorrector::Failed;
            *nsf = 0;
        }
        // Must follow the matrix build, because the difference routines use E as their residual
        // buffer and would leave their last values in the sum.
        if (m == 0 && rule.accumulate)
            for (int32_t i = 0; i < n; ++i)
                a.e[i] = 0;
        // The solve is linear, so scaling the residual scales the correction by the same factor.
        // The system says how many entries of DELTA take part.
        const double damping = system.damping(*cj, cjold, rule.fixedDamping);
        const int32_t rows = system.rows(a);
        for (int32_t i = 0; i < rows; ++i)
            a.delta[i] *= damping;
        system.solve(a);
        system.apply(a, *cj, rule.accumulate);
        const double delnrm = norm(n, a.delta, a.wt, a.rpar, a.ipar);
        // A NaN or infinite correction would slip through the comparisons below, so it ends the
        // iteration here.
        if (!std::isfinite(delnrm))
            return DaCorrector::Diverged;
        // A correction at the rounding level of the reference norm cannot be improved, whatever
        // the rate says.
        if (delnrm <= 100 * *a.uround * refNorm)
            return DaCorrector::Converged;
        if (m == 0) {
            oldnrm = delnrm;
        } else {
            // The m-th root of the ratio of the corrections (the ratio
            // itself after one correction, where pow has nothing to do).
            const double ratio = delnrm / oldnrm;
            // Example: a first correction of norm 0.1 and a second of 0.02 give rate 0.2 and S =
            // 0.2/0.8 = 0.25. If the third is 0.001, the ratio to the first is 0.01 and its square
            // root gives rate 0.1.
            const double rate = m == 1 ? ratio : std::pow(ratio, 1.0 / m);
            if (rate > 0.9)
                return DaCorrector::Diverged;
            *s = rate / (1.0 - rate);
        }
        // S times the last correction estimates the error still left. On the first pass S is the
        // value from an earlier step: with S = 1 a correction of 0.3 is accepted at once, while
        // after a reset to 100 it must be 0.0033 or less.
        if (*s * delnrm <= 0.33)
            return DaCorrector::Converged;
        if (++m >= rule.maxIterations)
            return DaCorrector::Diverged;
        // The flag takes effect on the next pass, after the new residual. With a limit of 10 and a
        // matrix every 5, the second matrix is built for the sixth correction.
        if (rule.newMatrixEvery > 0 && m % rule.newMatrixEvery == 0)
            *jcalc = -1;
    }
}

// ---------------------------------------------------------------------------
// The step of every variant
// ---------------------------------------------------------------------------

int32_t daStep(const DaStepArgs& a, DaStepVariant& variant)
{
    // Takes one step from X to X+H, retrying inside with smaller H or lower K. Returns 1 when a
    // callback failed; otherwise 0 with the outcome in IDID. On success PHI, K and H are ready for
    // the next step, and H may already differ from HOLD, the size just used. After a failed
    // attempt X, PHI and PSI are put back before anything else happens.
    const int32_t n = a.n;
    const int32_t maxord = iw(a.iwm, daMXORD);
    double* phi = a.phi;
    double* e = a.e;
    double* delta = a.delta;
    double *alpha = a.alpha, *beta = a.beta, *gamma = a.gamma, *psi = a.psi, *sigma = a.sigma;
    double* h = a.h;

    // Start of a problem.
    if (slot(a.info, infoStart) == 0) {
        iw(a.iwm, daNETF) = 0;
        iw(a.iwm, daNCFN) = 0;
        *a.k = 1;
        *a.kold = 0;
        *a.hold = 0;
        // Marks the problem as started, so later calls keep the order, step history and matrix
        // data held in the caller's arrays.
        slot(a.info, infoStart) = 1;
        // The first coefficient pass reads PSI(1) as the previous step size; setting it to H makes
        // BETA(2) = 1, so PHI(2) is not rescaled on the first step.
        psi[0] = *h;
        *a.cjold = variant.reciprocalCj ? *h : 1.0 / *h;
        *a.cj = *a.cjold;
        *a.s = 100;
        *a.jcalc = -1;
        *a.iphase = 0;
        *a.ns = 0;
    }
    assert(*a.k >= 1 && *a.k <= maxord && maxord <= 5); // PHI has MAXORD+1 columns
    // Failures are counted over the whole step, not per attempt: NEF for the error test, NCF for
    // the corrector.
    int32_t nef = 0, ncf = 0;
    variant.beginStep();
    const double xold = *a.x;

    // An attempt leaves the loop by an accepted step, a callback failure or giving up. A failure
    // that may be retried comes back here with new H and possibly new K, and the coefficients are
    // formed again.
    for (;;) { // one attempt with the current H and K
        const int32_t kk = *a.k, kp1 = kk + 1, kp2 = kk + 2;

        // Coefficients of the variable-step formulas.
        if (*h != *a.hold || kk != *a.kold)
            *a.ns = 0;
        *a.ns = std::min(*a.ns + 1, *a.kold + 2);
        // NS counts the steps taken with the present H and K, up to KOLD+2. BETA(1) to BETA(NS)
        // are 1 by then, so the rescaling of PHI can start at column NS+1.
        const int32_t nsp1 = *a.ns + 1;
        // Once NS has passed K+1 the coefficients have settled for this H and K, and the values
        // from the previous step still hold.
        if (kp1 >= *a.ns) {
            beta[0] = 1;
            alpha[0] = 1;
            double temp1 = *h;
            gamma[0] = 0;
            sigma[0] = 1;
            // On the first step with K = 1 this gives PSI = (H, 2H), BETA(2) = 1, ALPHA(2) = 1/2,
            // SIGMA(2) = 1/2 and GAMMA(2) = 1/H. temp2 must be read before PSI(i-1) is
            // overwritten, since it is the old value that the next sum needs.
            for (int32_t i = 2; i <= kp1; ++i) {
                const double temp2 = psi[i - 2];
                psi[i - 2] = temp1;
                beta[i - 1] = beta[i - 2] * psi[i - 2] / temp2;
                temp1 = temp2 + *h;
                alpha[i - 1] = *h / temp1;
                sigma[i - 1] = (i - 1) * sigma[i - 2] * alpha[i - 1];
                gamma[i - 1] = gamma[i - 2] + alpha[i - 2] / *h;
            }
            psi[kp1 - 1] = temp1;
        }
        // ALPHAS is minus the sum of 1/i up to K and fixes the leading coefficient: -1 for K = 1,
        // so CJ = 1/H, and -1.5 for K = 2, so CJ = 1.5/H.
        double alphas = 0, alpha0 = 0;
        for (int32_t i = 1; i <= kk; ++i) {
            alphas -= 1.0 / i;
            alpha0 -= alpha[i - 1];
        }
        const double cjlast = *a.cj;
        *a.cj = variant.reciprocalCj ? -*h / alphas : -alphas / *h;
        // Factor from the correction norm to the error that is tested. For the first step with K =
        // 1 both candidates are 0.5, so a correction norm up to 2 passes.
        const double ck = std::max(std::fabs(alpha[kp1 - 1] + alphas - alpha0), alpha[kp1 - 1]);
        // The bounds are 0.6 and 1/0.6, about 1.67. Within them the old matrix is kept and damping
        // corrects for the changed CJ; outside them a new one is ordered. When a variant stores
        // 1/CJ, the quotient is turned round to mean the same.
        const double lowRatio = (1.0 - 0.25) / (1.0 + 0.25), highRatio = 1.0 / lowRatio;
        const double ratio = variant.reciprocalCj ? *a.cjold / *a.cj : *a.cj / *a.cjold;
        if (ratio < lowRatio || ratio > highRatio)
            *a.jcalc = -1;
        // A rate measured with another CJ says nothing about this one; 100 forces the corrector to
        // measure it again or to meet a very small first correction.
        if (*a.cj != cjlast)
            *a.s = 100;
        // Brings the differences to the new step spacing, in place. The failure branch divides by
        // the same BETA, so NS and BETA must stay untouched until then.
        for (int32_t j = nsp1; j <= kp1; ++j) {
            double* pj = column(phi, n, j);
            for (int32_t i = 0; i < n; ++i)
                pj[i] *= beta[j - 1];
        }
        *a.x += *h;

        // Predictor and corrector; a divergence with an old matrix repeats
        // both once with a new matrix.
        DaAttempt attempt;
        // The predictor is formed again on a repeat because the failed corrector has already moved
        // Y and YPRIME. PHI is not touched by the corrector.
        for (;;) {
            // Element by element over the differences: the same sums in the
            // same order as column by column, with one loop instead of K+1.
            for (int32_t i = 0; i < n; ++i) {
                double yi = phi[i], ypi = 0;
                for (int32_t j = 2; j <= kp1; ++j) {
                    const double pji = column(phi, n, j)[i];
                    yi += pji;
                    ypi += gamma[j - 1] * pji;
                }
                a.y[i] = yi;
                a.yprime[i] = ypi;
            }
            // Norm of the predictor, the scale for the corrector's rounding level test.
            const double pnorm = norm(n, a.y, a.wt, a.rpar, a.ipar);
            attempt = DaAttempt{};
            variant.correct(a, pnorm, &attempt);
            if (attempt.outcome == DaCorrector::CallbackFailed)
                return 1;
            if (attempt.outcome != DaCorrector::Diverged)
                break;
            // Zero means this attempt already built its matrix, so another one would change
            // nothing and the divergence becomes a failure. A value of 1 means an older matrix was
            // used, and one repeat with a new one follows.
            if (*a.jcalc == 0) {
                attempt.outcome = DaCorrector::Failed;
                break;
            }
            *a.jcalc = -1;
        }
        if (attempt.outcome == DaCorrector::Converged)
            variant.converged(a, &attempt);
        *a.jcalc = 1;
        const bool convgd = attempt.outcome == DaCorrector::Converged;

        // Error test, with the estimates at orders K-1 and K-2 for the order choice.
        double erkm1 = 0, terkm1 = 0, terk = 0, est = 0;
        int32_t knew = kk;
        bool errorTestPassed = false;
        if (convgd) {
            double enorm = norm(n, e, a.wt, a.rpar, a.ipar);
            // Infinity makes the error test fail and drives the step factor to its lower limit,
            // where a NaN would spoil the comparisons.
            if (!std::isfinite(enorm))
                enorm = HUGE_VAL;
            // ERK and its lower order partners estimate the error at their order. The TERK values
            // are those estimates multiplied by order plus one, which makes different orders
            // comparable.
            const double erk = sigma[kp1 - 1] * enorm;
            terk = (kk + 1) * erk;
            est = erk;
            {
                const double err = ck * enorm, scale = ck / std::sqrt(static_cast<double>(n));
                const int32_t flag = 1;
                integratorServices().errorStatistics(&n, a.wt, e, &err, &scale, &flag);
            }
            // PHI(K+1) + E is the difference that would have been the correction at order K-1;
            // adding PHI(K) gives the one for K-2. DELTA is free as scratch once the corrector is
            // done.
            if (kk > 1) {
                const double* pk1 = column(phi, n, kp1);
                for (int32_t i = 0; i < n; ++i)
                    delta[i] = pk1[i] + e[i];
                erkm1 = sigma[kk - 1] * norm(n, delta, a.wt, a.rpar, a.ipar);
                terkm1 = kk * erkm1;
                // With K = 2 there is no order K-2 to look at, so the drop to order 1 asks for a
                // clear gain of a factor two. From K = 3 on both lower estimates must be no larger
                // than the present one.
                if (kk <= 2) {
                    if (terkm1 <= 0.5 * terk) {
                        knew = kk - 1;
                        est = erkm1;
                    }
                } else {
                    const double* pk = column(phi, n, kk);
                    for (int32_t i = 0; i < n; ++i)
                        delta[i] = pk[i] + delta[i];
                    const double erkm2 = sigma[kk - 2] * norm(n, delta, a.wt, a.rpar, a.ipar);
                    const double terkm2 = (kk - 1) * erkm2;
                    if (std::max(terkm1, terkm2) <= terk) {
                        knew = kk - 1;
                        est = erkm1;
                    }
                }
            }
            // Tests the error at the order used; KNEW and EST only steer what comes next, whether
            // the step passes or not.
            errorTestPassed = ck * enorm <= 1.0;
        }

        if (errorTestPassed) {
            // The step is accepted.
            if (variant.notifiesAccepted)
                integratorServices().stepAccepted(a.x);
            *a.idid = ididStepTaken;
            ++iw(a.iwm, daNST);
            const int32_t kdiff = kk - *a.kold;
            *a.kold = kk;
            *a.hold = *h;
            if (a.hused != nullptr)
                *a.hused = *h;

            // The initial phase ends for good at the first sign that a lower order would do, at
            // the highest order, or after any failed attempt.
            if (knew == kk - 1 || kk == maxord)
                *a.iphase = 1;
            if (*a.iphase == 0) {
                // Initial phase: raise the order and double the step.
                *a.k = kk + 1;
                *h *= 2;
            } else {
                if (knew == kk - 1) {
                    *a.k = kk - 1;
                    // Order K+1 is not considered right after a raise, at the highest order, or
                    // before NS exceeds K+1. The last condition also ensures that PHI(K+2) holds
                    // the correction of the previous step at this H and K.
                    est = erkm1;
                } else if (!(kk == maxord || kp1 >= *a.ns || kdiff == 1)) {
                    const double* pk2 = column(phi, n, kp2);
                    for (int32_t i = 0; i < n; ++i)
                        delta[i] = e[i] - pk2[i];
                    // The change of the correction from one step to the next estimates the error
                    // term of order K+1.
                    const double terkp1 = norm(n, delta, a.wt, a.rpar, a.ipar);
                    const double erkp1 = terkp1 / (kk + 2);
                    bool raise = false, lower = false;
                    if (kk == 1) {
                        // From order 1 the raise needs the new term below half of the present one.
                        // Above that, lowering is looked at first and a raise needs a plain
                        // decrease.
                        raise = !(terkp1 >= 0.5 * terk);
                    } else if (terkm1 <= std::min(terk, terkp1)) {
                        lower = true;
                    } else {
                        raise = !(terkp1 >= terk || kk == maxord);
                    }
                    if (lower) {
                        *a.k = kk - 1;
                        est = erkm1;
                    } else if (raise) {
                        *a.k = kk + 1;
                        est = erkp1;
                    }
                }
                // Step factor for an error of about one half, with the new order in the exponent.
                // For K = 1: EST = 0.1 gives r = 2.24 and H doubles; EST = 0.2 gives 1.58 and H
                // stays, which spares a new matrix; EST = 0.5 gives just under 1 and H is cut to
                // 0.9 of its size.
                const double r = std::pow(2 * est + 0.0001, -1.0 / (*a.k + 1));
                if (r >= 2) {
                    *h *= 2;
                } else if (r <= 1) {
                    *h *= std::max(0.5, std::min(0.9, r));
                }
            }

            // Update the differences with the order of the step just taken.
            if (kk != maxord) {
                // Keeps this step's correction for the order K+1 estimate of the next step. Below
                // the highest order column K+2 exists, as PHI has MAXORD+1 columns.
                double* pk2 = column(phi, n, kp2);
                for (int32_t i = 0; i < n; ++i)
                    pk2[i] = e[i];
            }
            // PHI(j) += PHI(j+1) from j = K down, after PHI(K+1) += E: element
            // by element, each sum as column by column.
            for (int32_t i = 0; i < n; ++i) {
                double* pk1 = column(phi, n, kp1);
                double next = pk1[i] + e[i];
                pk1[i] = next;
                for (int32_t j = kk; j >= 1; --j) {
                    double* pj = column(phi, n, j);
                    next = pj[i] + next;
                    pj[i] = next;
                }
            }
            return 0;
        }

        // Failure: restore X, PHI and PSI, then shrink the step or give up.
        *a.iphase = 1;
        *a.x = xold;
        // Undoes the rescaling before the predictor. The bounds are those of this attempt, which
        // is why K and NS must not change earlier.
        for (int32_t j = nsp1; j <= kp1; ++j) {
            double* pj = column(phi, n, j);
            for (int32_t i = 0; i < n; ++i)
                pj[i] /= beta[j - 1];
        }
        // Each PSI(i) was formed as the old PSI(i-1) plus H, so subtracting H gives the old values
        // back. *h must still be the H of the failed attempt here.
        for (int32_t i = 2; i <= kp1; ++i)
            psi[i - 2] = psi[i - 1] - *h;

        bool retry = false;
        if (!convgd) {
            ++iw(a.iwm, daNCFN);
            if (attempt.ier != 0) {
                *h *= 0.25;
                // singularEndsStep counts as it answers, so it has to be called exactly once per
                // singular matrix and must stand first in the condition.
                retry = !variant.singularEndsStep() && std::fabs(*h) >= *a.hmin;
                if (!retry)
                    *a.idid = ididSingularMatrix;
            } else if (variant.residualEndsStep(attempt.ires)) {
                *a.idid = ididResidualMinusTwo;
            } else {
                ++ncf;
                *h *= 0.25;
                // The tenth corrector failure ends the step even if H is still above HMIN. The
                // codes set below go from general to specific, and a later one replaces an earlier
                // one.
                retry = ncf < 10 && std::fabs(*h) >= *a.hmin;
                if (!retry) {
                    *a.idid = ididCorrectorFailures;
                    if (attempt.ires < 0)
                        *a.idid = ididResidualMinusOne;
                    if (nef >= 3)
                        *a.idid = ididCorrectorAfterErrorTest;
                }
            }
        } else {
            ++iw(a.iwm, daNETF);
            ++nef;
            // The first failure trusts the estimate: with EST = 2 and new order 1, r =
            // 0.9/sqrt(4.0001) = 0.45. The second takes a plain quarter of H, and from the third
            // on the order drops to 1 as well, because the history no longer predicts the solution
            // well.
            if (nef == 1) {
                *a.k = knew;
                const double r = 0.9 * std::pow(2 * est + 0.0001, -1.0 / (*a.k + 1));
                *h *= std::max(0.25, std::min(0.9, r));
            } else if (nef == 2) {
                *a.k = knew;
                *h *= 0.25;
            } else {
                *a.k = 1;
                *h *= 0.25;
            }
            // Error test failures have no limit of their own; the loop ends because H is cut on
            // each of them and finally falls below HMIN.
            retry = std::fabs(*h) >= *a.hmin;
            if (!retry)
                *a.idid = ididErrorTestFailures;
        }
        if (!retry) {
            // Y and YPRIME still hold values of the failed attempt; interpolating at the restored
            // X gives the caller the solution at the start of the step.
            const int32_t kr = *a.k;
            daInterpolate(a.x, a.x, a.y, a.yprime, &n, &kr, phi, psi);
            return 0;
        }
    }
}

namespace {

// DASSL's own step: the corrector of its iteration matrix, the
// nonnegativity constraint, singular matrices counted within the step.
class DasslStep final : public DaStepVariant {
public:
    // Keeps a reference to the arguments, so they must outlive this object; in RPDAZ5 both are
    // locals of the same call.
    DasslStep(const DaCorrectorArgs& args, const int32_t* nonneg) : args_(args), nonneg_(*nonneg) {}

    void correct(const DaStepArgs& a, double pnorm, DaAttempt* at) override
    {
        at->outcome = daCorrector(args_, kStepCorrector, a.cj, a.cjold, a.s, a.jcalc, pnorm, &at->ier,
                                  &at->ires, &nsf_);
    }
    void converged(const DaStepArgs& a, DaAttempt* at) override
    {
        // Negative components are tolerated while their weighted norm is at most 0.33. Larger ones
        // turn convergence into a failure, which daStep handles as a corrector failure with a
        // quarter of H.
        if (nonneg_ == 0)
            return;
        for (int32_t i = 0; i < a.n; ++i)
            a.delta[i] = std::min(a.y[i], 0.0);
        if (norm(a.n, a.delta, a.wt, a.rpar, a.ipar) > 0.33) {
            at->outcome = DaCorrector::Failed;
        } else {
            // DELTA holds the negative parts, so subtracting it raises E by their size: with Y =
            // -0.001, E grows by 0.001 and the first column of PHI comes out as zero in that
            // component.
            for (int32_t i = 0; i < a.n; ++i)
                a.e[i] -= a.delta[i];
        }
    }
    void beginStep() override { nsf_ = 0; }
    // The count runs over all attempts of one step and daCorrector clears it after a good
    // factorization, so the third singular matrix in a row ends the step.
    bool singularEndsStep() override { return ++nsf_ >= 3; }

private:
    const DaCorrectorArgs& args_;
    int32_t nonneg_;
    int32_t nsf_ = 0;
};

} // namespace

extern "C" {

// ---------------------------------------------------------------------------
// RPDAZ5: one step
// ---------------------------------------------------------------------------

int32_t RPDAZ5(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
               ResidualFunction res, DaeJacobianFunction jac, double* h, double* hused, double* wt,
               int32_t* info, int32_t* idid, double* rpar, int32_t* ipar, double* phi, double* delta,
               double* e, double* wm, int32_t* iwm, double* alpha, double* beta, double* gamma, double* psi,
               double* sigma, double* cj, double* cjold, double* hold, double* s, const double* hmin,
               const double* uround, int32_t* iphase, int32_t* jcalc, int32_t* k, int32_t* kold, int32_t* ns,
               const int32_t* nonneg, const int32_t* ntemp)
{
    const DaCorrectorArgs args{x,    y,    yprime, neq, control, res, jac,    h,     wt,
                               rpar, ipar, delta,  e,   wm,      iwm, uround, ntemp, daResidualSystem(info)};
    // A null system from daResidualSystem is fine here: daCorrector then takes DASSL's own.
    DasslStep variant(args, nonneg);
    const DaStepArgs step{x,    y,     yprime, *neq, h,    hused,  wt,    info,  idid, rpar,
                          ipar, phi,   delta,  e,    iwm,  alpha,  beta,  gamma, psi,  sigma,
                          cj,   cjold, hold,   s,    hmin, iphase, jcalc, k,     kold, ns};
    if (daStep(step, variant) == 1)
        return trace("RPDAZ5");
    return 0;
}

} // extern "C"

// ---------------------------------------------------------------------------
// RPDAZ8: iteration matrix
// ---------------------------------------------------------------------------

namespace {

// Arguments common to the difference routines. DELTA is the residual at the unperturbed Y and
// YPRIME, E receives the perturbed ones, and Y and YPRIME are changed in place but restored before
// a routine returns.
struct MatrixArgs {
    int32_t n;
    const double* x;
    double* y;
    double* yprime;
    const double* delta;
    double cj, h;
    const double* wt;
    double* e;
    double* wm;
    IntegratorControl* control;
    ResidualFunction res;
    int32_t* ires;
    double squr;
    double* rpar;
    int32_t* ipar;
    bool implicit; // dG/dYPRIME is not -I: YPRIME moves by CJ times the increment of Y
};

// Dense differences one column at a time.  For a residual with dG/dYPRIME =
// -I only Y is perturbed and CJ is subtracted on the diagonal; an implicit
// residual has YPRIME perturbed by CJ times the increment as well, so that
// the column holds dG/dY + CJ*dG/dYPRIME.  A failing column is retried once
// with an increment from |Y| and |H*YPRIME| alone.  Returns 1 when RES
// returned 1; *ires < 0 when a column failed.
int32_t denseDifferences(const MatrixArgs& a)
{
    *a.ires = 0;
    for (int32_t i = 1; i <= a.n; ++i) {
        integratorServices().jacobianColumn(i);
        const double hyp = a.h * a.yprime[i - 1];
        const double u = std::max(std::fabs(a.y[i - 1]), std::fabs(hyp));
        const double w = std::fabs(a.wt[i - 1]);
        // The increment follows the direction in which Y is moving, so that the residual is probed
        // on the side the solution is heading for.
        double del = signOf(a.squr * std::max(u, w), hyp);
        const bool retryAllowed = w > u && u > 0;
        for (int32_t attempt = 0;; ++attempt) {
            const double ysave = a.y[i - 1], ypsave = a.yprime[i - 1];
            a.y[i - 1] += del;
            // Takes the increment that Y really received after rounding; dividing by the intended
            // one would add a relative error, which is large when the increment is tiny against Y.
            del = a.y[i - 1] - ysave;
            if (a.implicit)
                a.yprime[i - 1] += a.cj * del;
            *a.ires = 0;
            const int32_t rc = a.res(a.control, a.x, a.y, a.yprime, a.e, a.ires, a.rpar, a.ipar);
            // Restored before the result is looked at, so that the early returns leave Y and
            // YPRIME as they were.
            a.y[i - 1] = ysave;
            a.yprime[i - 1] = ypsave;
            if (rc == 1)
                return 1;
            if (*a.ires >= 0)
                break;
            // A retry makes sense only when the weight had set the increment, as it then becomes
            // smaller. With |Y| = 1e-6 and a weight of 1e-3 it shrinks by a factor of a thousand.
            if (!(retryAllowed && attempt == 0))
                return 0;
            del = signOf(a.squr * std::max(u, 1e-100), hyp);
        }
        double* pdcol = a.wm + static_cast<int64_t>(i - 1) * a.n;
        for (int32_t l = 0; l < a.n; ++l)
            pdcol[l] = (a.e[l] - a.delta[l]) / del;
        // The perturbation of Y alone gives dG/dY; with dG/dYPRIME = -I the missing term is -CJ on
        // the diagonal, and it saves perturbing YPRIME.
        if (!a.implicit)
            pdcol[i - 1] -= a.cj;
    }
    return 0;
}

// Dense differences by the model's column groups: one residual call per
// group, YPRIME perturbed with Y for an implicit residual as in
// denseDifferences.  Returns 1 when RES returned 1; *ires < 0 when a group
// failed.
int32_t groupDifferences(const MatrixArgs& a, ColumnGroups& groups)
{
    *a.ires = 0;
    const int64_t nn = static_cast<int64_t>(a.n) * a.n;
    for (int64_t i = 0; i < nn; ++i)
        a.wm[i] = 0;
    // The group's buffer must hold N values. All of Y is saved once, and the increments are later
    // recovered as differences from it.
    double* ysave = groups.save.data();
    for (int32_t i = 0; i < a.n; ++i)
        ysave[i] = a.y[i];
    std::vector<double> ypsave;
    if (a.implicit)
        ypsave.assign(a.yprime, a.yprime + a.n);
    integratorServices().jacobianColumn(1);
    size_t pos = 0;
    for (int32_t grp = 0; grp < groups.count; ++grp) {
        // The lists hold, group after group, a count followed by that many column numbers from 1:
        // 2, 1, 3 stands for a group of columns 1 and 3.
        const int32_t count = groups.lists[pos++];
        const int32_t* cols = groups.lists.data() + pos;
        pos += static_cast<size_t>(count);
        for (int32_t c = 0; c < count; ++c) {
            const int32_t q = cols[c] - 1;
            const double hyp = a.h * a.yprime[q];
            const double del = a.squr * std::max({std::fabs(a.y[q]), std::fabs(hyp), std::fabs(a.wt[q])});
            a.y[q] += signOf(del, hyp);
            if (a.implicit)
                a.yprime[q] += a.cj * (a.y[q] - ysave[q]);
        }
        *a.ires = 0;
        const int32_t rc = a.res(a.control, a.x, a.y, a.yprime, a.e, a.ires, a.rpar, a.ipar);
        if (rc != 1 && *a.ires >= 0) {
            // For each row the table names the column of this group that the row depends on, or a
            // number not above zero for none. Entries not named stay at the zero set above.
            const std::vector<int32_t>& rows = groups.rows[static_cast<size_t>(grp)];
            for (int32_t l = 0; l < a.n; ++l) {
                const int32_t q = rows[static_cast<size_t>(l)];
                if (q > 0)
                    a.wm[static_cast<int64_t>(q - 1) * a.n + l] =
                        (a.e[l] - a.delta[l]) / (a.y[q - 1] - ysave[q - 1]);
            }
        }
        for (int32_t c = 0; c < count; ++c) {
            const int32_t q = cols[c] - 1;
            a.y[q] = ysave[q];
            if (a.implicit)
                a.yprime[q] = ypsave[static_cast<size_t>(q)];
        }
        if (rc == 1)
            return 1;
        if (*a.ires < 0)
            return 0;
    }
    // Done after the last group, so a failure on the way leaves an incomplete matrix without it;
    // iterationMatrix then starts over with single columns.
    if (!a.implicit)
        for (int32_t i = 0; i < a.n; ++i)
            a.wm[static_cast<int64_t>(i) * a.n + i] -= a.cj;
    return 0;
}

// Banded differences: every MBAND-th column perturbed together, Y and YPRIME
// both; the saved values go to WM(NTEMP..).  Returns 1 when RES returned 1.
int32_t bandDifferences(const MatrixArgs& a, int32_t ml, int32_t mu, int32_t ntemp)
{
    // Columns MBAND apart share no row within the band. With ML = 1 and MU = 2, MBAND is 4 and
    // columns 1, 5, 9 and so on are perturbed in one residual call, so at most 4 calls cover any
    // N.
    const int32_t mband = ml + mu + 1;
    const int32_t mba = std::min(mband, a.n);
    const int32_t meband = mband + ml;
    // Largest number of columns in one pass. WM needs room for twice this from NTEMP on; for N =
    // 10 and MBAND = 4 it is 3, matching columns 1, 5 and 9.
    const int32_t msave = a.n / mband + 1;
    double* ysave = a.wm + (ntemp - 1);
    double* ypsave = ysave + msave;
    const int64_t lenpd = static_cast<int64_t>(meband) * a.n;
    for (int64_t i = 0; i < lenpd; ++i)
        a.wm[i] = 0;
    // Called before perturbing and again after restoring, and must give the same value both times;
    // that is why Y and YPRIME are put back before the second call. The sum and difference yield
    // the increment as rounded in Y.
    auto increment = [&](int32_t col) {
        const double hyp = a.h * a.yprime[col - 1];
        double del = signOf(
            a.squr * std::max({std::fabs(a.y[col - 1]), std::fabs(hyp), std::fabs(a.wt[col - 1])}), hyp);
        return (a.y[col - 1] + del) - a.y[col - 1];
    };
    *a.ires = 0;
    for (int32_t j = 1; j <= mba; ++j) {
        for (int32_t col = j, kk = 0; col <= a.n; col += mband, ++kk) {
            ysave[kk] = a.y[col - 1];
            ypsave[kk] = a.yprime[col - 1];
            const double del = increment(col);
            a.y[col - 1] += del;
            a.yprime[col - 1] += a.cj * del;
        }
        *a.ires = 0;
        const int32_t rc = a.res(a.control, a.x, a.y, a.yprime, a.e, a.ires, a.rpar, a.ipar);
        const bool ok = rc != 1 && *a.ires >= 0;
        for (int32_t col = j, kk = 0; col <= a.n; col += mband, ++kk) {
            a.y[col - 1] = ysave[kk];
            a.yprime[col - 1] = ypsave[kk];
            if (!ok)
                continue;
            const double del = increment(col);
            const int32_t i1 = std::max(1, col - mu), i2 = std::min(a.n, col + ml);
            double* pdcol = a.wm + static_cast<int64_t>(col - 1) * meband;
            // LINPACK band storage: the diagonal sits in row ML+MU+1 of each column, and the first
            // ML rows stay free for fill-in during the factorization. CJ is already contained, as
            // YPRIME moved too.
            for (int32_t i = i1; i <= i2; ++i)
                pdcol[i - col + mband - 1] = (a.e[i - 1] - a.delta[i - 1]) / del;
        }
        if (rc == 1)
            return 1;
        if (*a.ires < 0)
            return 0;
    }
    return 0;
}

// RPDAZ8, for a residual with dG/dYPRIME = -I or (implicit) any other.
int32_t iterationMatrix(const int32_t* neq, const double* x, double* y, double* yprime, const double* delta,
                        const double* cj, const double* h, int32_t* ier, const double* wt, double* e,
                        double* wm, int32_t* iwm, IntegratorControl* control, ResidualFunction res,
                        int32_t* ires, const double* uround, DaeJacobianFunction jac, double* rpar,
                        int32_t* ipar, const int32_t* ntemp, bool implicit)
{
    const int32_t n = *neq;
    const int32_t ml = iw(iwm, daML), mu = iw(iwm, daMU);
    int32_t* pivots = iwm + (daPivots - 1);
    *ier = 0;
    // Reports the start of a matrix to the services; the value 0 after the switch ends it, and it
    // is sent before the failure return so that the state does not linger.
    integratorServices().jacobianColumn(1);
    const MatrixArgs a{n,    x,    y,       yprime,  delta, *cj,  *h,
                       wt,   e,    wm,      control, res,   ires, std::sqrt(*uround),
                       rpar, ipar, implicit};
    int32_t rc = 0;
    switch (iw(iwm, daMTYPE)) {
    case 2: {
        ColumnGroups& groups = modelColumnGroups();
        if (columnGroupsUsable(groups, n)) {
            rc = groupDifferences(a, groups);
            // A failure of a whole group may come from a single column, so the slower routine with
            // its smaller second increment gets a chance before the step is cut.
            if (rc == 0 && *ires < 0)
                rc = denseDifferences(a);
        } else {
            rc = denseDifferences(a);
        }
        // Factored in place: from here on WM holds the LU factors and the pivots lie in IWM, both
        // for daSolveLinear. An incomplete matrix is not factored, and *ires < 0 tells the
        // corrector why.
        if (rc == 0 && *ires >= 0)
            dgefa_(wm, neq, neq, pivots, ier);
        break;
    }
    case 3:
        break;
    case 4: {
        const int32_t lda = 2 * ml + mu + 1;
        const int64_t lenpd = static_cast<int64_t>(lda) * n;
        for (int64_t i = 0; i < lenpd; ++i)
            wm[i] = 0;
        // The user's routine fills in nonzero entries, so WM is cleared first; LDA includes the ML
        // extra rows for fill-in.
        rc = jac(control, x, y, yprime, wm, neq, cj, rpar, ipar);
        if (rc != 1)
            dgbfa_(wm, &lda, neq, &ml, &mu, pivots, ier);
        break;
    }
    case 5: {
        rc = bandDifferences(a, ml, mu, *ntemp);
        const int32_t lda = 2 * ml + mu + 1;
        if (rc == 0 && *ires >= 0)
            dgbfa_(wm, &lda, neq, &ml, &mu, pivots, ier);
        break;
    }
    default: { // 1 and anything outside 1..5: dense from JAC
        const int64_t nn = static_cast<int64_t>(n) * n;
        for (int64_t i = 0; i < nn; ++i)
            wm[i] = 0;
        rc = jac(control, x, y, yprime, wm, neq, cj, rpar, ipar);
        if (rc != 1)
            dgefa_(wm, neq, neq, pivots, ier);
        break;
    }
    }
    integratorServices().jacobianColumn(0);
    if (rc == 1)
        return trace("RPDAZ8");
    return 0;
}

// DASSL's Newton system for an implicit residual: only the matrix differs.
class ImplicitResidualSystem final : public DaNewtonSystem {
public:
    int32_t build(const DaCorrectorArgs& a, const double* cj, int32_t* ier, int32_t* ires) const override
    {
        // Passes implicit = true, so dense differences move YPRIME along with Y; solve, damping
        // and update are inherited.
        return iterationMatrix(a.neq, a.x, a.y, a.yprime, a.delta, cj, a.h, ier, a.wt, a.e, a.wm, a.iwm,
                               a.control, a.res, ires, a.uround, a.jac, a.rpar, a.ipar, a.ntemp, true);
    }
};

const ImplicitResidualSystem kImplicitResidualSystem;

} // namespace

const DaNewtonSystem* daResidualSystem(const int32_t* info)
{
    // The result points to a constant object with static lifetime or is null; the caller does not
    // own it.
    return slot(info, infoImplicitResidual) == 1 ? &kImplicitResidualSystem : nullptr;
}

extern "C" {

int32_t RPDAZ8(const int32_t* neq, const double* x, double* y, double* yprime, const double* delta,
               const double* cj, const double* h, int32_t* ier, const double* wt, double* e, double* wm,
               int32_t* iwm, IntegratorControl* control, ResidualFunction res, int32_t* ires,
               const double* uround, DaeJacobianFunction jac, double* rpar, int32_t* ipar,
               const int32_t* ntemp)
{
    return iterationMatrix(neq, x, y, yprime, delta, cj, h, ier, wt, e, wm, iwm, control, res, ires, uround,
                           jac, rpar, ipar, ntemp, false);
}

// ---------------------------------------------------------------------------
// RPDAZ3: consistent initial values
// ---------------------------------------------------------------------------

int32_t RPDAZ3(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
               ResidualFunction res, DaeJacobianFunction jac, double* h, double* wt, int32_t* idid,
               double* rpar, int32_t* ipar, double* phi, double* delta, double* e, double* wm, int32_t* iwm,
               const double* hmin, const double* uround, const int32_t* nonneg, const int32_t* ntemp)
{
    // The null system makes daCorrector use DASSL's own matrix, solve and update.
    return daInitialValues(x, y, yprime, neq, control, res, jac, h, wt, idid, rpar, ipar, phi, delta, e, wm,
                           iwm, hmin, uround, nonneg, ntemp, nullptr);
}

} // extern "C"

int32_t daInitialValues(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
                        ResidualFunction res, DaeJacobianFunction jac, double* h, double* wt, int32_t* idid,
                        double* rpar, int32_t* ipar, double* phi, double* delta, double* e, double* wm,
                        int32_t* iwm, const double* hmin, const double* uround, const int32_t* nonneg,
                        const int32_t* ntemp, const DaNewtonSystem* system)
{
    // Solves for Y and YPRIME at X+H with YPRIME tied to Y by implicit Euler, cutting H on
    // failure. On success X, Y and YPRIME stand at the end of that small step; when it gives up
    // they are back at the start and IDID says so.
    const int32_t n = *neq;
    *idid = ididStepTaken;
    int32_t nef = 0, ncf = 0, nsf = 0;
    const double xold = *x;
    const double ynorm = norm(n, y, wt, rpar, ipar);
    double* phi1 = column(phi, n, 1);
    double* phi2 = column(phi, n, 2);
    // The first two columns of PHI keep the starting values for the error measure and for the
    // restore, so PHI needs at least two columns and must not hold anything of value yet.
    for (int32_t i = 0; i < n; ++i) {
        phi1[i] = y[i];
        phi2[i] = yprime[i];
    }

    for (;;) { // one implicit Euler step of size H
        double cj = 1.0 / *h;
        *x += *h;
        // Euler predictor; the corrector then changes YPRIME by CJ = 1/H times the change of Y,
        // which keeps Y - Y0 = H*YPRIME.
        for (int32_t i = 0; i < n; ++i)
            y[i] += *h * yprime[i];
        // A matrix is built in each attempt, since H and with it CJ have changed.
        int32_t jcalc = -1, ier = 0, ires = 0;
        double s = 0;
        const DaCorrectorArgs args{x,    y,    yprime, neq, control, res, jac,    h,     wt,
                                   rpar, ipar, delta,  e,   wm,      iwm, uround, ntemp, system};
        const DaCorrector outcome =
            daCorrector(args, kInitialCorrector, &cj, nullptr, &s, &jcalc, ynorm, &ier, &ires, &nsf);
        if (outcome == DaCorrector::CallbackFailed)
            return trace("RPDAZ3");
        bool convgd = outcome == DaCorrector::Converged;

        if (convgd && *nonneg != 0) {
            for (int32_t i = 0; i < n; ++i)
                delta[i] = std::min(y[i], 0.0);
            if (norm(n, delta, wt, rpar, ipar) > 0.33) {
                convgd = false;
            } else {
                // The clipped components become zero, and YPRIME moves by CJ times the same amount
                // to stay consistent with them.
                for (int32_t i = 0; i < n; ++i) {
                    y[i] -= delta[i];
                    yprime[i] -= cj * delta[i];
                }
            }
        }

        double err = 0;
        if (convgd) {
            // The measure is the whole change of Y over the step, so it is accepted only if Y
            // moves by no more than one weighted unit. E is overwritten, as the corrector here
            // leaves no sum in it.
            for (int32_t i = 0; i < n; ++i)
                e[i] = y[i] - phi1[i];
            err = norm(n, e, wt, rpar, ipar);
            if (!std::isfinite(err))
                err = HUGE_VAL;
            const double scale = 1.0 / std::sqrt(static_cast<double>(n));
            const int32_t flag = 1;
            integratorServices().errorStatistics(neq, wt, e, &err, &scale, &flag);
            if (err <= 1)
                return 0;
        }

        // Failure: back to the start, smaller H or give up.
        *x = xold;
        for (int32_t i = 0; i < n; ++i) {
            y[i] = phi1[i];
            yprime[i] = phi2[i];
        }
        bool again = false;
        // Limits are three singular matrices in a row, ten corrector failures or ten error
        // failures, and in each case H not below HMIN. A residual code below -1 ends the attempts
        // at once, with H unchanged.
        if (!convgd) {
            if (ier != 0) {
                ++nsf;
                *h *= 0.25;
                again = nsf < 3 && std::fabs(*h) >= *hmin;
            } else if (ires >= -1) {
                ++ncf;
                *h *= 0.25;
                again = ncf < 10 && std::fabs(*h) >= *hmin;
            }
        } else {
            ++nef;
            // The error is taken as proportional to H: an error of 2 gives a factor 0.9/4.0001 =
            // 0.225. An infinite error gives 0, which the lower limit raises to 0.1.
            const double r = 0.9 / (2 * err + 0.0001);
            *h *= std::max(0.1, std::min(0.5, r));
            again = std::fabs(*h) >= *hmin && nef < 10;
        }
        if (!again) {
            *idid = ididInitialDerivatives;
            return 0;
        }
    }
}
