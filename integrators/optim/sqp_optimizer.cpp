// SQP optimiser: RPMMOS (function kinds, smooth maximum, difference
// gradients, mode translation), RPSLS1 (work space and bounds), sqpStep (the
// reverse-communication iteration) and its kernels.
//
// Work of RPMMOS: xl, xu copies (n each), c (nf), g (n+1), a (la x (n+1)),
// three vectors of condition values for the differences (nf each), then
// RPSLS1's work.  Work of RPSLS1: factor array ((n+1)^2), D, penalties (m),
// s, v, lo, hi, then the subproblem: RPLLSQ's w, y, e and f, g2.  The saved
// point, the Lagrangian gradients and the update vectors of sqpStep live in
// e between two subproblems.  Integer work of RPMMOS: the function of each
// condition (nf), then the subproblem's integers.
#include "integrators/optim/sqp_optimizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "integrators/integrator_interface.h"
#include "integrators/linalg/scaled_norm.h"
#include "integrators/optim/least_squares.h"

namespace {

// State of the one running optimisation, kept in the run-time context.
struct OptimizerState {
    // sqpStep
    int32_t iterationLimit = 0;
    // Set on each entry to sqpStep and cleared once the iteration is counted, so a restart with a
    // fresh Hessian inside the same call is not counted twice.
    int32_t newIteration = 0;
    // Cleared at the start of a run and not after a successful step, so the second direction that
    // fails to descend ends the run, however far apart the two are.
    int32_t restartCount = 0;
    int32_t lineSearchCount = 0;
    // Factor relative to the previous trial step, not to the full step.
    double alpha = 0;
    double dd = 0;     // directional derivative of the merit function
    double phi0 = 0;   // merit value at the start of the line search
    double fstart = 0; // objective at the start of the line search
    double penaltyAveraging = 0.5;
    double delta = 1;                // 1 - extra variable of the augmented subproblem
    int32_t subproblemVariables = 0; // n, or n + 1 after the augmented form
    // Start of the upper-bound multipliers in the subproblem work. It is m + n, or m + n + 1 after
    // the augmented form, which has one more lower bound.
    int64_t upperMultiplierOffset = 0;
    // difference quotients
    int32_t diffIndex = 0;
    double diffRelStep = 0;
    double diffStep = 0;
    // The undisplaced coordinate, put back by assignment so that no rounding from adding and
    // subtracting the step remains in x.
    double diffSaved = 0;
    // RPMMOS
    int32_t objectives = 0, equalities = 0, inequalities = 0;
    int32_t coreMode = 0;
    // The caller's limit arrives in *iter, which RPMMOS sets to 0 at once; it is kept here until
    // the first gradient is complete and the core starts.
    int32_t savedIterationLimit = 0;
    int32_t iterationsBefore = 0;
    // 0 when no difference is pending, 1 when x is displaced forwards, 2 when it is displaced
    // backwards (central differences).
    int32_t diffState = 0;
    double Fbase = 0, Fdisplaced = 0, Fminus = 0;
    // The objective at the core's own point. It has to outlive the calls in which f belongs to a
    // displaced point.
    double coreF = 0;
};

// The optimiser's state, in the run's area for the optimiser.
OptimizerState& state() { return contextArea<OptimizerState>(integratorServices().area(kOptimizerArea)); }

// Name of the iteration step in messages and traces.
constexpr const char* kStepName = "RPSQPS";

int32_t fail(OptimizerError number, const char* text, const char* routine)
{
    integratorServices().optimizerError(number, text, static_cast<int32_t>(std::strlen(text)));
    integratorServices().trace(routine, 6);
    return 1;
}

struct Mat {
    double* p;
    int32_t ld;
    double& operator()(int32_t i, int32_t j) const { return p[(static_cast<int64_t>(j) - 1) * ld + (i - 1)]; }
};

double norm2(int32_t n, const double* x) { return scaled_norm2_byval(n, x, 1); }

// Violation of condition k (1-based): |c| for equalities, max(-c, 0) after.
double violation(int32_t k, int32_t me, const double* c)
{
    return k <= me ? std::fabs(c[k - 1]) : std::max(-c[k - 1], 0.0);
}

double differenceStep(const double* x, const double* typ, int32_t j, double eta)
{
    // typ holds reciprocals of typical sizes, so 1 / typ is the least magnitude assumed for x(j).
    // With eta = 1e-6 and typ = 1, x = 3 gives a step of 3e-6 and x = 0 still gives 1e-6.
    return eta * std::max(std::fabs(x[j - 1]), 1.0 / typ[j - 1]);
}

void displace(double* x, const double* typ, int32_t j, double eta)
{
    OptimizerState& st = state();
    st.diffIndex = j;
    st.diffSaved = x[j - 1];
    st.diffStep = differenceStep(x, typ, j, eta);
    x[j - 1] = st.diffSaved + st.diffStep;
}

} // namespace

int64_t rpmmosWorkLength(int64_t n, int64_t nf) { return n * (5 * n + 4 * nf + 29) + 11 * nf + 24; }
int64_t rpmmosIworkLength(int64_t n, int64_t nf) { return 2 * nf + 2 * n + 2; }

int64_t rpsls1WorkLength(int64_t m, int64_t me, int64_t n)
{
    const int64_t np1 = n + 1, mineq = m + 2 * np1, u = mineq - me;
    // In order: the subproblem's w, y, e together with f, the factor array, the five vectors D, s,
    // v, lo and hi, the penalties, and g2. The sizes must match the split in RPSLS1; n + 1
    // variables are counted because the augmented subproblem needs them.
    return (np1 + 1) * (u + 2) + 2 * u + np1 + (np1 + 1) * mineq + np1 * np1 + 5 * np1 + m +
           std::max(me * np1, np1);
}

extern "C" {

void axpy_into(const int32_t* n, const double* a, const double* x, const int32_t* incx, const double* y,
               const int32_t* incy, double* z, const int32_t* incz)
{
    for (int64_t i = 0; i < *n; ++i)
        z[i * *incz] = *a * x[i * *incx] + y[i * *incy];
}

void ldl_rank_two_update(const int32_t* n, const int32_t* ld, double* L, double* d, double* z1, double* z2)
{
    // Replaces L D L' by L D L' + z1 z1' - z2 z2'. L is read and written strictly below the
    // diagonal, its unit diagonal is implied, and the upper triangle of the array is left alone.
    // z1 and z2 are destroyed.
    const int32_t nn = *n;
    Mat Lm{L, *ld};
    // Positive part: + z1 z1'.
    double t = 1.0;
    // Adding before subtracting keeps the intermediate matrix positive definite. For n = 1, d = 4
    // and z1 = 2: tn = 1 + 4 / 4 = 2 and dn = 4 * 2 / 1 = 8, which is 4 + 2 * 2.
    for (int32_t k = 1; k <= nn; ++k) {
        const double zk = z1[k - 1];
        const double tn = t + zk * zk / d[k - 1];
        const double dn = d[k - 1] * tn / t;
        if (k < nn) {
            const double beta = zk / (d[k - 1] * tn);
            // Both branches compute the same column. When the diagonal grows more than fourfold,
            // the first form would subtract nearly equal numbers, so the second scales the old
            // element by t / tn instead.
            if (tn / t <= 4.0) {
                for (int32_t r = k + 1; r <= nn; ++r) {
                    z1[r - 1] -= zk * Lm(r, k);
                    Lm(r, k) += beta * z1[r - 1];
                }
            } else {
                const double ratio = t / tn;
                for (int32_t r = k + 1; r <= nn; ++r) {
                    const double l = Lm(r, k);
                    Lm(r, k) = beta * z1[r - 1] + ratio * l;
                    z1[r - 1] -= zk * l;
                }
            }
        }
        d[k - 1] = dn;
        t = tn;
    }
    // Negative part: - z2 z2', through L p = z2.
    double sum = 0.0;
    for (int32_t k = 1; k <= nn; ++k) {
        double p = z2[k - 1];
        for (int32_t j = 1; j < k; ++j)
            p -= Lm(k, j) * z2[j - 1];
        z2[k - 1] = p; // z2 now holds p
        sum += p * p / d[k - 1];
    }
    // 1 - sum would be zero or negative if the subtraction made the matrix singular or indefinite.
    // The floor keeps t, and with it the new D, positive.
    t = std::max(1.0 - sum, 2.22e-14);
    // Runs from the last column upwards, t growing back towards 1. For d = 8 and z2 = 2: sum =
    // 0.5, t = 0.5, t2 = 1 and dn = 8 * 0.5 / 1 = 4, which is 8 - 2 * 2.
    for (int32_t k = nn; k >= 1; --k) {
        const double p = z2[k - 1];
        const double t2 = t + p * p / d[k - 1];
        const double dn = d[k - 1] * t / t2;
        const double beta = -p / (d[k - 1] * t);
        for (int32_t r = k + 1; r <= nn; ++r) {
            // The old element is needed twice: for the new column and for z2, which gathers the
            // contributions of the columns already passed.
            const double old = Lm(r, k);
            Lm(r, k) = old + beta * z2[r - 1];
            z2[r - 1] += p * old;
        }
        d[k - 1] = dn;
        t = t2;
    }
}

void forward_difference_gradient(double* x, const int32_t* n, const double* Fbase, const double* F,
                                 const double* c0, const double* c1, const int32_t* m, const double* typ,
                                 const double* relstep, double* g, double* a, int32_t* stateWord)
{
    OptimizerState& st = state();
    // Without a given step the relative step is sqrt(1e-14) * 10 = 1e-6.
    const double eta = *relstep > 0.0 ? *relstep : std::sqrt(1e-14) * 10.0;
    // One variable is handled per call. The first call displaces x(1) and returns; each later call
    // takes the values at the displaced point, restores that variable and displaces the next.
    // State 0 on return means the gradient is complete and x is restored.
    if (*stateWord == 0) {
        displace(x, typ, 1, eta);
        *stateWord = 1;
        return;
    }
    const int32_t j = st.diffIndex;
    const double h = st.diffStep;
    x[j - 1] = st.diffSaved;
    g[j - 1] = (*F - *Fbase) / h;
    // The leading dimension must agree with la in RPMMOS, which is at least 1 even without
    // conditions.
    Mat A{a, std::max(*m, 1)};
    for (int32_t i = 1; i <= *m; ++i)
        A(i, j) = (c1[i - 1] - c0[i - 1]) / h;
    if (j == *n) {
        *stateWord = 0;
        return;
    }
    displace(x, typ, j + 1, eta);
}

void central_difference_gradient(double* x, const int32_t* n, const double* Fminus, const double* Fplus,
                                 const double* cminus, const double* cplus, const int32_t* m,
                                 const double* typ, const double* relstep, double* g, double* a,
                                 int32_t* stateWord)
{
    OptimizerState& st = state();
    // The default is the cube root of 1e-14, about 2.2e-5. Central differences have a smaller
    // truncation error than forward ones and so allow a larger step.
    const double eta = *relstep > 0.0 ? *relstep : std::cbrt(1e-14);
    if (*stateWord == 0) {
        displace(x, typ, 1, eta);
        *stateWord = 1;
        return;
    }
    // The values at the forward point have been delivered; the same variable now goes to the other
    // side of its saved value. Each variable thus takes two evaluations, and the value at x itself
    // is not used.
    if (*stateWord == 1) {
        x[st.diffIndex - 1] = st.diffSaved - st.diffStep;
        *stateWord = 2;
        return;
    }
    const int32_t j = st.diffIndex;
    const double h = st.diffStep;
    x[j - 1] = st.diffSaved;
    g[j - 1] = (*Fplus - *Fminus) / (2.0 * h);
    Mat A{a, std::max(*m, 1)};
    for (int32_t i = 1; i <= *m; ++i)
        A(i, j) = (cplus[i - 1] - cminus[i - 1]) / (2.0 * h);
    if (j == *n) {
        *stateWord = 0;
        return;
    }
    displace(x, typ, j + 1, eta);
    *stateWord = 1;
}

} // extern "C"

namespace {

// The Lagrangian gradient gl(1..n) with the multipliers of the last
// subproblem (in the subproblem work: conditions, lower, upper bounds).
void lagrangianGradient(int32_t m, int32_t la, int32_t n, const double* g, const double* a,
                        const SqpArrays& ar, double* gl)
{
    // Computes g - A'lambda - lower + upper. ar.sub must still hold the multipliers of the last
    // subproblem, and the upper ones are found through the saved offset because their position
    // depends on the form that was solved.
    const OptimizerState& st = state();
    const double* lambda = ar.sub;
    const double* lower = ar.sub + m;
    const double* upper = ar.sub + st.upperMultiplierOffset;
    Mat A{const_cast<double*>(a), la};
    for (int32_t i = 1; i <= n; ++i) {
        double v = g[i - 1] - lower[i - 1] + upper[i - 1];
        for (int32_t k = 1; k <= m; ++k)
            v -= A(k, i) * lambda[k - 1];
        gl[i - 1] = v;
    }
}

// Identity Hessian, no penalties: the start and the restart after a
// direction that does not descend.
void resetHessian(int32_t m, int32_t n, const double* g, const SqpArrays& ar)
{
    const int32_t np1 = n + 1;
    std::fill(ar.mu, ar.mu + m, 0.0);
    std::fill(ar.factor, ar.factor + static_cast<int64_t>(np1) * np1, 0.0);
    Mat R{ar.factor, np1};
    for (int32_t i = 1; i <= n; ++i)
        R(i, i) = 1.0;
    // Weight of the extra variable t in the augmented subproblem: it adds (1000 t)^2 / 2 to the
    // objective, so conditions are relaxed only as far as needed. The quasi-Newton update works on
    // the leading n rows and columns and leaves this entry as it is.
    R(np1, np1) = 1000.0;
    std::fill(ar.D, ar.D + np1, 1.0);
    // With R equal to the identity the solution of R'v = g is g itself.
    std::copy(g, g + n, ar.v);
    ar.v[n] = 0.0;
}

// v := solution of R'v = g (forward substitution), v(n+1) = 0.
void transformGradient(int32_t n, const double* g, const SqpArrays& ar)
{
    // This v makes ||R s + v||^2 / 2 equal to s'R'R s / 2 + g's plus a constant, the form RPLLSQ
    // minimises.
    const int32_t np1 = n + 1;
    Mat R{ar.factor, np1};
    for (int32_t i = 1; i <= n; ++i) {
        double s = g[i - 1];
        for (int32_t k = 1; k < i; ++k)
            s -= R(k, i) * ar.v[k - 1];
        ar.v[i - 1] = s / R(i, i);
    }
    ar.v[n] = 0.0;
}

} // namespace

int32_t sqpStep(int32_t m, int32_t me, int32_t la, int32_t n, double* x, const double* xl, const double* xu,
                double f, const double* c, double* g, double* a, double acc, int32_t* iter, int32_t* mode,
                const SqpArrays& ar, int32_t* jw)
{
    OptimizerState& st = state();
    const int32_t np1 = n + 1;
    Mat R{ar.factor, np1};
    Mat A{a, la};
    // Vectors kept in e between two subproblems.
    double* x0 = ar.e;
    double* glOld = ar.e + n;
    double* gl = ar.e + 2 * static_cast<int64_t>(n);
    double* Rs = ar.e + 3 * static_cast<int64_t>(n);
    // The five vectors take 5n + 1 elements of e, which has (n + 1)(m + 2n + 2). Even for n = 1
    // and m = 0 that is 6 of 8.
    double* Bs = Rs + np1;
    st.newIteration = 1;

    auto penaltyTerm = [&]() {
        double sum = 0.0;
        for (int32_t k = 1; k <= m; ++k)
            sum += ar.mu[k - 1] * violation(k, me, c);
        return sum;
    };
    auto totalViolation = [&]() {
        double sum = 0.0;
        for (int32_t k = 1; k <= m; ++k)
            sum += violation(k, me, c);
        return sum;
    };
    // Steps 8 and 10: the next trial point of the line search.
    auto trialPoint = [&]() {
        ++st.lineSearchCount;
        // dd and s are scaled in place, so the factors multiply up: 0.5 followed by 0.4 leaves 0.2
        // of the full step. dd therefore belongs to the current s, while x is rebuilt from the
        // saved start point rather than from the last trial.
        st.dd *= st.alpha;
        for (int32_t i = 0; i < n; ++i) {
            ar.s[i] *= st.alpha;
            x[i] = x0[i] + ar.s[i];
        }
        *mode = 1;
        return 0;
    };

    if (*mode == 0) {
        st.iterationLimit = *iter;
        *iter = 0;
        st.restartCount = 0;
        st.penaltyAveraging = 0.5;
        resetHessian(m, n, g, ar);
    } else if (*mode == 1) {
        // Back with f and c at a trial point.
        const double phi = f + penaltyTerm();
        const double diff = phi - st.phi0;
        // Accepts the point if the merit function fell by at least a tenth of the predicted
        // amount. The sixth trial point is accepted in any case, which bounds the evaluations per
        // iteration.
        if (!(diff <= 0.1 * st.dd) && st.lineSearchCount <= 5) {
            // Minimiser of the parabola through the start value, its slope and the new value, but
            // at least 0.1. For dd = -1 and diff = 1 it gives -1 / (2 * -2) = 0.25.
            st.alpha = std::max(st.dd / (2.0 * (st.dd - diff)), 0.1);
            return trialPoint();
        }
        *mode = -1;
        const double viol = totalViolation();
        // Ends the run if the conditions hold to acc and either the objective or the norm of x has
        // hardly changed over the step. Otherwise mode -1 asks the caller for new gradients.
        if (viol < acc && (std::fabs(f - st.fstart) < acc * std::fabs(f) ||
                           std::fabs(norm2(n, x0) - norm2(n, x)) < acc * norm2(n, x))) {
            *mode = 0;
            ++*iter;
        }
        return 0;
    } else {
        // Back with g and a: damped BFGS update of the LDL' factors.
        lagrangianGradient(m, la, n, g, a, ar, gl);
        // Both gradients use the multipliers of the same subproblem, so y is the change due to the
        // move in x alone.
        for (int32_t i = 0; i < n; ++i)
            gl[i] -= glOld[i]; // gl now holds y
        double* y = gl;
        // B = R'R, so B s is formed in two triangular products. The squared length of the
        // intermediate R s is s'B s.
        for (int32_t i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int32_t k = i; k <= n; ++k)
                s += R(i, k) * ar.s[k - 1];
            Rs[i - 1] = s;
        }
        for (int32_t i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int32_t k = 1; k <= i; ++k)
                s += R(k, i) * Rs[k - 1];
            Bs[i - 1] = s;
        }
        double h1 = 0.0, h2 = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            h1 += Rs[i] * Rs[i];
            h2 += ar.s[i] * y[i];
        }
        *mode = 7;
        if (h1 == 0.0)
            return fail(optErrLdlDivisionByZero, "Division by zero in LDL update.", kStepName);
        // Damping: y is mixed with B s until s'y = 0.2 s'B s, which keeps the updated matrix
        // positive definite. For h1 = 10 and h2 = -6, theta = 8 / 16 = 0.5 and the new s'y is 0.5
        // * -6 + 0.5 * 10 = 2.
        if (0.2 * h1 > h2) {
            const double theta = (h1 - 0.2 * h1) / (h1 - h2);
            h2 = 0.2 * h1;
            for (int32_t i = 0; i < n; ++i)
                y[i] = theta * y[i] + (1.0 - theta) * Bs[i];
        }
        // The scaling turns the BFGS formula B + y y' / s'y - B s (B s)' / s'B s into the plain
        // rank-two form that the update routine expects.
        const double sy = std::sqrt(1.0 / h2), sb = std::sqrt(1.0 / h1);
        for (int32_t i = 0; i < n; ++i) {
            y[i] *= sy;
            Bs[i] *= sb;
        }
        ldl_rank_two_update(&n, &np1, ar.factor, ar.D, y, Bs);
        // Rebuilds R = sqrt(D) L' in the upper triangle while L stays below the diagonal of the
        // same array. The diagonal belongs to R, since that of L is 1 and is not stored. RPLLSQ
        // reads the upper triangle and the diagonal only.
        for (int32_t i = 1; i <= n; ++i) {
            const double root = std::sqrt(ar.D[i - 1]);
            R(i, i) = root;
            for (int32_t k = i + 1; k <= n; ++k)
                R(i, k) = R(k, i) * root;
        }
        transformGradient(n, g, ar);
    }

    // A second pass happens only after the Hessian has been reset; every other path leaves the
    // function.
    for (;;) {
        // Step 3: a new iteration.
        if (st.newIteration) {
            ++*iter;
            st.newIteration = 0;
        }
        *mode = 8;
        if (*iter > st.iterationLimit)
            return fail(optErrIterationLimit, "Iteration count exceeded", kStepName);

        // Step 4: the quadratic subproblem, then once in its augmented form.
        for (int32_t i = 0; i < n; ++i) {
            // The unknown of the subproblem is the step, so the bounds are taken relative to the
            // current x.
            ar.lo[i] = xl[i] - x[i];
            ar.hi[i] = xu[i] - x[i];
        }
        std::fill(ar.s, ar.s + np1, 0.0);
        ar.s[n] = 1.0;
        st.delta = 1.0;
        int32_t nv = n;
        // The factor array keeps its leading dimension n + 1 although just n variables are solved
        // for here.
        int32_t status = RPLLSQ(&m, &me, &la, &nv, &np1, ar.factor, ar.v, a, c, ar.lo, ar.hi, ar.s, ar.e,
                                &ar.lde, ar.fsub, ar.g2, &ar.ldg2, ar.y, ar.sub, jw);
        if (status == 0) {
            *mode = 1;
        } else {
            const int32_t level = 2;
            integratorServices().stopHook(&level);
            // The extra variable relaxes every condition: coefficient -c of
            // an equality, max(-c, 0) of an inequality, so that it is
            // feasible at 1 with s = 0.
            for (int32_t k = 1; k <= m; ++k)
                A(k, np1) = k <= me ? -c[k - 1] : std::max(-c[k - 1], 0.0);
            // The extra variable t lies between 0, where the conditions are not relaxed, and 1,
            // where s = 0 satisfies them.
            ar.lo[n] = 0.0;
            ar.hi[n] = 1.0;
            nv = np1;
            std::fill(ar.s, ar.s + np1, 0.0);
            ar.s[n] = 1.0;
            status = RPLLSQ(&m, &me, &la, &nv, &np1, ar.factor, ar.v, a, c, ar.lo, ar.hi, ar.s, ar.e, &ar.lde,
                            ar.fsub, ar.g2, &ar.ldg2, ar.y, ar.sub, jw);
            // RPLLSQ has already reported the error, so this adds only the trace. mode keeps the 8
            // set above.
            if (status != 0) {
                integratorServices().trace(kStepName, 6);
                return 1;
            }
            // The share of the violation that the step removes to first order; t = 0.25 leaves
            // 0.75.
            st.delta = 1.0 - ar.s[n];
            *mode = 1;
        }
        st.subproblemVariables = nv;
        st.upperMultiplierOffset = static_cast<int64_t>(m) + nv;

        // Step 5.
        for (int32_t i = 0; i < n; ++i)
            ar.s[i] = std::min(std::max(ar.s[i], ar.lo[i]), ar.hi[i]);
        lagrangianGradient(m, la, n, g, a, ar, gl);
        // x0 and the old gradient live in e, which RPLLSQ uses as its matrix, so they can be
        // stored only once the subproblem is solved. They must then last until the next one.
        std::copy(x, x + n, x0);
        st.fstart = f;
        std::copy(gl, gl + n, glOld);

        // Step 6: convergence test, penalties.
        const double* lambda = ar.sub;
        const double* lower = ar.sub + m;
        const double* upper = ar.sub + st.upperMultiplierOffset;
        double gs = 0.0, lowTerm = 0.0, highTerm = 0.0, condTerm = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            gs += g[i] * ar.s[i];
            lowTerm += ar.lo[i] * lower[i];
            highTerm += ar.hi[i] * upper[i];
        }
        for (int32_t k = 1; k <= m; ++k) {
            condTerm += std::fabs(c[k - 1]) * std::fabs(lambda[k - 1]);
            const double l = std::fabs(lambda[k - 1]);
            // The penalty is at least the size of the multiplier but falls slowly: multiplier 1
            // with old penalty 5 gives max(1, 0.5 * 6) = 3, while multiplier 4 with old penalty 0
            // gives 4 at once.
            ar.mu[k - 1] = std::max(l, st.penaltyAveraging * (l + ar.mu[k - 1]));
        }
        // Sums the predicted change of the objective and the products of multipliers with their
        // conditions and bounds. These terms vanish at a solution, where the step is zero and a
        // nonzero multiplier belongs to an active condition.
        const double t = std::fabs(gs) + std::fabs(lowTerm) + std::fabs(highTerm) + condTerm;
        *mode = 0;
        if (t < acc && totalViolation() < acc)
            return 0;

        // Step 7: merit function and its directional derivative.
        const double penalty = penaltyTerm();
        // Must use the penalties just updated, because the trial points are compared with this
        // value under the same penalties.
        st.phi0 = f + penalty;
        // The penalty part falls in proportion to the violation removed: with gs = -1, penalty 4
        // and delta 0.75 the slope is -1 - 3 = -4.
        st.dd = gs - penalty * st.delta;
        *mode = 6;
        // The direction does not descend. The first time, the Hessian and the penalties are reset
        // and the subproblem is solved again at the same x; the second time, the run fails with
        // mode 6.
        if (st.dd >= 1e-6) {
            ++st.restartCount;
            if (st.restartCount < 2) {
                resetHessian(m, n, g, ar);
                continue;
            }
            return fail(optErrPositiveDirectionalDerivative, "Positive directional derivative.", kStepName);
        }

        // Step 8: start the line search.
        st.alpha = 1.0;
        // trialPoint raises the count to 1 and, with alpha = 1, tries the full step first.
        st.lineSearchCount = 0;
        return trialPoint();
    }
}

extern "C" {

int32_t RPSLS1(const int32_t* m, const int32_t* me, const int32_t* la, const int32_t* n, double* x,
               const double* xl, const double* xu, const double* f, const double* c, double* g, double* a,
               const double* acc, int32_t* iter, int32_t* mode, double* w, const int32_t* lw, int32_t* jw)
{
    const int32_t mm = *m, ne = *me, nn = *n, np1 = nn + 1;
    // Rows of the augmented subproblem: the m conditions and two bounds for each of n + 1
    // variables.
    const int64_t mineq = static_cast<int64_t>(mm) + 2 * np1;
    const int64_t u = mineq - ne;
    if (*mode == 0) {
        const int64_t need = rpsls1WorkLength(mm, ne, nn);
        // Checked on the first call only. mode returns the length needed, raised to at least 9 so
        // that it cannot be mistaken for a code of sqpStep, which go up to 8.
        if (*lw < need) {
            *mode = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(need, 9), INT32_MAX));
            const int32_t level = 0;
            integratorServices().stopHook(&level);
            return fail(optErrWorkTooSmall, "Working space W is too small", "RPSLS1");
        }
        std::fill(w, w + *lw, 0.0);
        for (int32_t i = 0; i < nn; ++i)
            x[i] = std::min(std::max(x[i], xl[i]), xu[i]);
    }
    // The pointers are rebuilt on every call while the contents of w carry the iteration from one
    // call to the next. The caller must therefore pass the same, untouched w with the same
    // dimensions.
    SqpArrays ar{};
    double* p = w;
    ar.factor = p;
    p += static_cast<int64_t>(np1) * np1;
    ar.D = p;
    p += np1;
    ar.mu = p;
    p += mm;
    ar.s = p;
    p += np1;
    ar.v = p;
    p += np1;
    ar.lo = p;
    p += np1;
    ar.hi = p;
    p += np1;
    ar.sub = p;
    p += (np1 + 1) * (u + 2) + 2 * u;
    ar.y = p;
    p += np1;
    ar.e = p;
    p += np1 * mineq;
    ar.fsub = p;
    p += mineq;
    ar.g2 = p;
    ar.lde = static_cast<int32_t>(mineq);
    ar.ldg2 = std::max(ne, 1);
    if (sqpStep(mm, ne, *la, nn, x, xl, xu, *f, c, g, a, *acc, iter, mode, ar, jw) != 0) {
        integratorServices().trace("RPSLS1", 6);
        return 1;
    }
    return 0;
}

int32_t RPMMOS(double* x, const int32_t* n, const double* f, const int32_t* nf, const int32_t* kind,
               const double* acc, int32_t* iter, const double* relstep, double* typ, const double* xl,
               const double* xu, const int32_t* gradmode, const int32_t* /*quiet*/, int32_t* mode, double* w,
               int32_t* iw)
{
    if (*mode < 0 || *mode > 3) {
        fail(optErrBadMode, "Invalide value for MODE", "RPMMOS");
        *mode = 4;
        return 1;
    }
    OptimizerState& st = state();
    const int32_t nn = *n, nfun = *nf;
    // Kept now because mode is overwritten on the way out. Entering with 3 means that f was
    // evaluated for the gradient and not at a line-search point.
    const bool enteredDisplaced = *mode == 3;
    if (*mode == 0) {
        st = OptimizerState{};
        // A first element that is not positive selects ones for the whole vector; the others are
        // not examined.
        if (typ[0] <= 0.0)
            std::fill(typ, typ + nn, 1.0);
        int32_t count = 0;
        // Lists the equalities (kind 2) before the inequalities (kind 1), as the core expects. For
        // kind = 0, 1, 2, 1 the list is 3, 2, 4.
        for (int32_t want : {2, 1}) {
            for (int32_t i = 1; i <= nfun; ++i)
                if (kind[i - 1] == want)
                    iw[count++] = i;
        }
        for (int32_t i = 0; i < nfun; ++i) {
            st.objectives += kind[i] == 0;
            st.equalities += kind[i] == 2;
            st.inequalities += kind[i] == 1;
        }
        if (st.objectives == 0) {
            fail(optErrNoObjective, "At least one function has to be minimized", "RPMMOS");
            *mode = 4;
            return 1;
        }
        st.coreMode = 0;
        st.savedIterationLimit = *iter;
        *iter = 0;
        st.diffState = 0;
    }
    const int32_t me = st.equalities;
    const int32_t m = st.equalities + st.inequalities;
    const int32_t la = std::max(m, 1);
    const int32_t* conditionOf = iw;
    int32_t* jw = iw + nfun;

    // Split of the work array.
    double* wxl = w;
    double* wxu = wxl + nn;
    double* c = wxu + nn;
    double* g = c + nfun;
    double* a = g + nn + 1;
    double* cbase = a + static_cast<int64_t>(la) * (nn + 1);
    double* cdisp = cbase + nfun;
    double* cminus = cdisp + nfun;
    double* core = cminus + nfun;
    // The core gets what the total length leaves after the pieces above. The clamp keeps the
    // 64-bit count within the 32-bit argument of RPSLS1.
    const int64_t coreLength = rpmmosWorkLength(nn, nfun) - (core - w);
    const int32_t lw = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(coreLength, 0), INT32_MAX));
    if (*mode == 0) {
        // The core works with these copies, so bounds the caller changes later in the run have no
        // effect.
        std::copy(xl, xl + nn, wxl);
        std::copy(xu, xu + nn, wxu);
        std::fill(g, g + nn + 1, 0.0);
        std::fill(a, a + static_cast<int64_t>(la) * (nn + 1), 0.0);
    }

    // The objective: the value of the one function, or the smooth maximum.
    double F;
    {
        // Subtracting the largest value M makes every exponent at most 0, so exp cannot overflow.
        // Two objectives both equal to 1 give 1 + log(2) / 20, about 1.035; the excess over M is
        // at most log(count) / 20.
        double M = -HUGE_VAL;
        for (int32_t i = 0; i < nfun; ++i)
            if (kind[i] == 0)
                M = std::max(M, f[i]);
        if (st.objectives == 1) {
            F = M;
        } else {
            double sum = 0.0;
            for (int32_t i = 0; i < nfun; ++i)
                if (kind[i] == 0)
                    sum += std::exp(20.0 * (f[i] - M));
            F = M + std::log(sum) / 20.0;
        }
    }

    // Values at x for the core (not those of a displaced point).
    if (st.coreMode != -1 && !enteredDisplaced) {
        // The core's values are kept while differences are being formed. A condition is 1 - f, so
        // an inequality asks for f <= 1 and an equality for f = 1.
        st.coreF = F;
        for (int32_t k = 1; k <= m; ++k)
            c[k - 1] = 1.0 - f[conditionOf[k - 1] - 1];
    }

    // Gradients by differences (the stored condition values are -f).
    if (st.coreMode != 1) {
        // Stores -f without the 1 of the core's condition values; the constant drops out of the
        // differences.
        auto record = [&](double& Fslot, double* cslot) {
            Fslot = F;
            for (int32_t k = 1; k <= m; ++k)
                cslot[k - 1] = -f[conditionOf[k - 1] - 1];
        };
        if (*gradmode == 1) {
            // Forward differences need the values at x as their base, so the first call of a
            // gradient records them before x is displaced.
            if (st.diffState == 0)
                record(st.Fbase, cbase);
            else
                record(st.Fdisplaced, cdisp);
            forward_difference_gradient(x, n, &st.Fbase, &st.Fdisplaced, cbase, cdisp, &m, typ, relstep, g, a,
                                        &st.diffState);
            if (st.diffState == 1) {
                *mode = 3;
                return 0;
            }
        } else {
            // In state 0 there is nothing to record: central differences do not use the values at
            // x, and the call below just displaces the first variable.
            if (st.diffState == 2)
                record(st.Fminus, cminus);
            else if (st.diffState == 1)
                record(st.Fdisplaced, cdisp);
            central_difference_gradient(x, n, &st.Fminus, &st.Fdisplaced, cminus, cdisp, &m, typ, relstep, g,
                                        a, &st.diffState);
            if (st.diffState != 0) {
                *mode = 3;
                return 0;
            }
        }
    }

    // Taken before *iter is replaced by the limit, so that the comparison after the core call sees
    // the old count.
    st.iterationsBefore = *iter;
    if (st.coreMode == 0)
        *iter = st.savedIterationLimit;
    if (RPSLS1(&m, &me, &la, n, x, wxl, wxu, &st.coreF, c, g, a, acc, iter, &st.coreMode, core, &lw, jw) !=
        0) {
        integratorServices().trace("RPMMOS", 6);
        *mode = 4;
        return 1;
    }
    // The core wants f at a new x. An unchanged count means another trial point of the same line
    // search (mode 2), a higher one the first point of a new iteration (mode 1).
    if (st.coreMode == 1) {
        *mode = *iter == st.iterationsBefore ? 2 : 1;
    } else if (st.coreMode == -1) {
        // Central differences displace x at once, so the caller's next evaluation already counts.
        // For forward differences x is returned undisplaced and that evaluation becomes the base.
        if (*gradmode != 1)
            central_difference_gradient(x, n, &st.Fminus, &st.Fdisplaced, cminus, cdisp, &m, typ, relstep, g,
                                        a, &st.diffState);
        *mode = 3;
    } else {
        *mode = 4;
    }
    // A finished run also leaves mode at 4; the return value 0 distinguishes it from a failure,
    // which returns 1.
    return 0;
}

} // extern "C"
