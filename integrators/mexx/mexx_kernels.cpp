// The numerical kernels of MEXX: the weighted norm, one row of the
// extrapolation table, the half-explicit Euler and midpoint steps with their
// simplified Newton iteration for the multipliers, the projection onto the
// constraints and the difference Jacobian.
//
// The half-explicit step y_c = y_a + s f(t_b, y_b) determines the
// multipliers of y_b so that y_c satisfies g_v(t_c, y_c) = 0; the derivative
// of that condition with respect to the multipliers is s*Gv*Fl = s*M, with M
// factored once per step by the projection.
#include <algorithm>
#include <cmath>

#include "integrators/linalg/linpack.h"
#include "integrators/mexx/mexx_impl.h"

MexxState& mexxState() { return contextArea<MexxState>(integratorServices().area(kMexxArea)); }

double mexxNorm(const MexxProblem& p, const double* v)
{
    return mexxWeightedRms(p, [v](int32_t i) { return v[i]; });
}

// Control, job and time are handed over as local copies, so a callback that writes to them changes
// nothing for the next call. Any nonzero return counts as failure. The difference Jacobian passes
// counted = false, which keeps its calls out of the evaluation count.
bool mexxEvaluate(const MexxProblem& p, MexxJob job, double t, const double* y, double* out, bool counted)
{
    IntegratorControl control{0, 0, 0};
    if (counted)
        ++p.s->evaluations;
    return p.f(&control, &job, &t, y, out, p.call.rpar, p.call.ipar) == 0;
}

// From the second iteration the ratio of successive corrections gives th, and th/(1-th)*dn
// estimates the error still left. The first iteration has no ratio and relies on the rate the
// caller put in.
MexxRateTest::Result MexxRateTest::next(double dn)
{
    ++iteration;
    if (iteration >= 2) {
        const double th = dn / dnold;
        // Exponent 13 in the second iteration, one less in each later one.
        const double e = 15 - iteration;
        // Diverged when the iterations still allowed could not reach the tolerance: at iteration 2
        // with th = 0.5 the factor is 0.5^13/0.5 = 0.00024, so dn may be about 41 for a tolerance
        // of 0.01. At iteration 14 the exponent is 1 and this test equals the convergence test
        // below, which bounds the callers' endless loops. The negated comparisons also send NaN
        // here.
        if (!(th < 1) || !(std::pow(th, e) / (1 - th) * dn <= tolerance))
            return Diverged;
        rate = th / (1 - th);
    }
    if (rate * dn <= tolerance)
        return Converged;
    dnold = std::max(dn, kMexxUround); // NaN stays NaN and fails the next test
    return Continue;
}

MexxOutcome mexxHalfStep(const MexxProblem& p, const double* ya, double* yb, double tb, double s, double tc,
                         double* yc, double* out)
{
    MexxState& st = *p.s;
    const int32_t nx = p.nx, nl = p.nl;
    // The rate of the previous half step seeds this one, made more cautious: 0.01 becomes 0.025.
    // The floor keeps a zero rate from accepting any first correction unseen.
    st.theta = std::pow(std::max(st.theta, kMexxUround), 0.8);
    // The multipliers of y_a are the first guess for those of y_b. The Euler start passes the same
    // array twice and has them already.
    if (ya != yb)
        std::copy(ya + nx, ya + nx + nl, yb + nx);
    if (!mexxEvaluate(p, {1, 0, 0}, tb, yb, out, true))
        return MexxOutcome::Failed;
    for (int32_t i = 0; i < nx; ++i)
        yc[i] = ya[i] + s * out[i];
    if (nl == 0)
        return MexxOutcome::Done;
    MexxRateTest test{st.theta, 0.01};
    const int32_t job = 0;
    // The constraint residuals lie behind the nx derivatives in out, and the solve below
    // overwrites them with the multiplier correction.
    double* r = out + nx;
    for (;;) {
        if (!mexxEvaluate(p, {0, 1, 0}, tc, yc, out, true))
            return MexxOutcome::Failed;
        dgesl_(p.m, &p.nl, &p.nl, p.pivots, r, &job);
        for (int32_t l = 0; l < nl; ++l)
            yb[nx + l] -= r[l] / s;
        if (!mexxEvaluate(p, {2, 0, 0}, tb, yb, out, true))
            return MexxOutcome::Failed;
        // corr = y_a + s f - y_c; y_c += corr.
        const double dn = mexxWeightedRms(p, [&](int32_t i) {
            const double corr = ya[i] + s * out[i] - yc[i];
            yc[i] += corr;
            return corr;
        });
        const MexxRateTest::Result result = test.next(dn);
        st.theta = test.rate;
        if (result == MexxRateTest::Converged)
            return MexxOutcome::Done;
        if (result == MexxRateTest::Diverged) {
            ++st.multiplierFailures;
            return MexxOutcome::Reject;
        }
    }
}

// Rows must be computed in the order k = 1, 2, ..., because the extrapolation combines row k with
// what the previous call left in rows 1 to k-1.
MexxOutcome mexxTableRow(const MexxProblem& p, int32_t k, double t, const double* y, double h)
{
    MexxState& st = *p.s;
    const int32_t nx = p.nx, nl = p.nl, width = 2 * nx + nl;
    const int32_t nj = kMexxSubsteps[k];
    const double hj = h / nj;
    double* ya = p.v[0];
    double* yb = p.v[1];
    double* yc = p.v[2];
    double* out = p.v[3];
    std::copy(y, y + nx + nl, yb);
    // Each row starts without a known rate: after the power 0.8 it is 10000, so the first
    // correction passes only if its norm is at most 1e-6.
    st.theta = 100000;
    // The Euler start, then nj midpoint steps.
    MexxOutcome o = mexxHalfStep(p, yb, yb, t, hj, t + hj, yc, out);
    if (o != MexxOutcome::Done)
        return o;
    double tb = t, tc = t + hj;
    // The last step goes one substep beyond T + H on purpose. With nj = 2 it ends with y_a at t +
    // h/2, y_b at t + h and y_c at t + 3h/2, the three states the smoothing needs.
    for (int32_t step = 1; step <= nj; ++step) {
        // The buffers rotate without copying; the oldest state gives its storage to the new y_c.
        double* oldA = ya;
        ya = yb;
        yb = yc;
        yc = oldA;
        const double ta = tb;
        tb = tc;
        tc = ta + 2 * hj;
        o = mexxHalfStep(p, ya, yb, tb, 2 * hj, tc, yc, out);
        if (o != MexxOutcome::Done)
            return o;
        // Early stability check on the coarse rows: a second difference more than twice the first
        // means h is too large. NaN is rejected as well.
        if (step == 1 && k <= 2) {
            const double del1 = mexxWeightedRms(p, [&](int32_t i) { return yb[i] - ya[i]; });
            const double del2 = mexxWeightedRms(p, [&](int32_t i) { return yc[i] - 2 * yb[i] + ya[i]; });
            if (!(del2 <= 2 * del1))
                return MexxOutcome::Reject;
        }
    }
    // Smoothed states, the multipliers of y_b and f(t_b, y_b) at T + H.
    for (int32_t i = 0; i < nx; ++i) {
        p.tabAt(k, 1 + i) = (ya[i] + 2 * yb[i] + yc[i]) / 4;
        p.tabAt(k, 1 + nx + nl + i) = out[i];
    }
    for (int32_t l = 0; l < nl; ++l)
        p.tabAt(k, 1 + nx + l) = yb[nx + l];
    // Extrapolation in h^2, done in place from row k down to row 1. With 4 substeps against 2 the
    // divisor is 3, so a new 1.0 and an old 0.7 give 1.1. Afterwards row 1 holds the highest order
    // and row 2 the next lower one, and their difference is the error estimate.
    for (int32_t j = k; j >= 2; --j) {
        const double ratio = static_cast<double>(nj) / kMexxSubsteps[j - 1];
        const double divisor = ratio * ratio - 1;
        for (int32_t c = 1; c <= width; ++c)
            p.tabAt(j - 1, c) = p.tabAt(j, c) + (p.tabAt(j, c) - p.tabAt(j - 1, c)) / divisor;
    }
    if (k < 2)
        return MexxOutcome::Done;
    for (int32_t i = 0; i < nx; ++i)
        p.scal[i] =
            std::max({std::fabs(p.tabAt(1, 1 + i)), std::fabs(p.tabAt(k, 1 + i)), p.atolAt(i) / p.rtolAt(i)});
    st.err = mexxWeightedRms(p, [&](int32_t i) { return p.tabAt(1, 1 + i) - p.tabAt(2, 1 + i); });
    // A NaN error never passes: the attempt is rejected.
    if (!std::isfinite(st.err) || (k > 2 && st.err >= st.errold))
        return MexxOutcome::Reject;
    // The floor lets a small error rise again without rejection: after 0.1 the next row may still
    // reach just under 0.8.
    st.errold = std::max(st.err, 0.8);
    const double expo = 1.0 / (2 * k - 2);
    const double facmin = std::pow(0.1, expo);
    // For k = 3 and err = 12.8 the fourth root of 16 is 2, so fac = 2/0.93 = 2.15 and the
    // suggested step is h/2.15. The bounds limit growth to a factor of 1.78 and reduction to 7.1
    // for this k.
    const double fac = std::min(4 / facmin, std::max(facmin, std::pow(st.err / 0.8, expo) / 0.93));
    st.hh[k] = std::min(h / fac, st.hmax);
    st.w[k] = st.a[k] / st.hh[k];
    return MexxOutcome::Done;
}

// Only the blocks the projection reads are filled: rows 1 to nx of the multiplier columns and the
// constraint rows of the state columns. Y is perturbed in place, so it must not lie in work
// vectors 1 or 2.
bool mexxJacobian(const MexxProblem& p, double t, double* y)
{
    const int32_t nx = p.nx, nl = p.nl, nd = p.nd;
    double* outb = p.v[1];
    double* outp = p.v[2];
    // Without constraints the Jacobian has no block to fill.
    if (nd == nx)
        return true;
    if (!mexxEvaluate(p, {1, 1, 1}, t, y, outb, false))
        return false;
    const auto column = [&](int32_t j, MexxJob job, int32_t first, int32_t last) {
        const double before = y[j - 1];
        y[j - 1] = before + std::sqrt(kMexxUround * std::max(std::fabs(before), 1e-5));
        // The increment is taken back from the stored sum, so the quotient divides by the change
        // that rounding really left in y.
        const double del = y[j - 1] - before;
        const bool ok = mexxEvaluate(p, job, t, y, outp, false);
        y[j - 1] = before;
        if (!ok)
            return false;
        double* pdj = p.pd + static_cast<int64_t>(j - 1) * nd;
        for (int32_t i = first; i <= last; ++i)
            pdj[i - 1] = (outp[i - 1] - outb[i - 1]) / del;
        return true;
    };
    integratorServices().jacobianColumn(1);
    bool ok = true;
    for (int32_t j = nx + 1; ok && j <= nx + nl; ++j)
        ok = column(j, {2, 0, 0}, 1, nx);
    for (int32_t j = 1; ok && j <= nx; ++j)
        ok = column(j, {0, 1, 1}, nx + 1, nd);
    // Reached after a failed column too, so the column mark is always cleared.
    integratorServices().jacobianColumn(0);
    return ok;
}

namespace {

// M = Gv*Fl, from the Jacobian blocks of PD.
void multiplierMatrix(const MexxProblem& p)
{
    const int32_t nx = p.nx, nl = p.nl;
    const int64_t nd = p.nd;
    for (int32_t c = 0; c < nl; ++c)
        for (int32_t r = 0; r < nl; ++r) {
            double sum = 0;
            for (int32_t i = 0; i < nx; ++i)
                sum += p.pd[(nx + r) + i * nd] * p.pd[i + (nx + c) * nd];
            p.m[r + static_cast<int64_t>(c) * nl] = sum;
        }
}

bool factor(double* a, const int32_t* n, int32_t* pivots)
{
    if (*n == 0)
        return true;
    int32_t zero = 0;
    dgefa_(a, n, n, pivots, &zero);
    return zero == 0;
}

} // namespace

// On success M and the pivots are left factored for the multiplier solves of the half steps, so
// this must run before the table rows. The corrections go straight into y, which is therefore
// already changed when the iteration does not converge.
MexxOutcome mexxProject(const MexxProblem& p, double t, double* y)
{
    MexxState& st = *p.s;
    const int32_t nx = p.nx, nl = p.nl, npc = p.npc, nd = p.nd, nc = nl + npc;
    const int64_t ld = nd;
    const bool viaJac = slot(p.call.info, infoJacobian) == 1 && p.jac != nullptr;
    if (viaJac) {
        // The callback fills what it knows; the rest is zero.
        std::fill(p.pd, p.pd + ld * ld, 0.0);
        const int32_t code = 7;
        if (p.jac(&code, &t, y, p.pd, &p.nd, p.call.rpar, p.call.ipar) != 0)
            return MexxOutcome::Failed;
    } else if (!mexxJacobian(p, t, y)) {
        return MexxOutcome::Failed;
    }
    ++st.jacobians;
    // M must be formed now, because the branch with position constraints overwrites PD.
    multiplierMatrix(p);
    double* res = p.v[1];
    double* out = p.v[2];
    const int32_t job = 0;
    MexxRateTest test{100000, 0.1};
    if (npc == 0) {
        if (!factor(p.m, &p.nl, p.pivots))
            return MexxOutcome::Singular;
        for (;;) {
            if (!mexxEvaluate(p, {0, 1, 0}, t, y, out, true))
                return MexxOutcome::Failed;
            double* d = out + nx;
            // Without multipliers the correction is zero and the test below converges at once.
            if (nl > 0)
                dgesl_(p.m, &p.nl, &p.nl, p.pivots, d, &job);
            // corr = Fl*d; x -= corr.
            const double dn = mexxWeightedRms(p, [&](int32_t i) {
                double corr = 0;
                for (int32_t l = 0; l < nl; ++l)
                    corr += p.pd[i + (nx + l) * ld] * d[l];
                y[i] -= corr;
                return corr;
            });
            const MexxRateTest::Result r = test.next(dn);
            if (r == MexxRateTest::Converged)
                return MexxOutcome::Done;
            if (r == MexxRateTest::Diverged)
                return MexxOutcome::NotConverged;
        }
    }
    // The columns (Fl | Gp^T), then [I, (Fl | Gp^T); (Gv; Gp), 0] in PD.
    for (int32_t c = 0; c < nc; ++c)
        for (int32_t i = 0; i < nx; ++i)
            p.columns[i + static_cast<int64_t>(c) * nx] =
                c < nl ? p.pd[i + (nx + c) * ld] : p.pd[(nx + c) + i * ld];
    // The rows (Gv; Gp) below the first nx are already in place and fall through all branches. Fl
    // is overwritten here, which is why the columns were saved first.
    for (int32_t j = 0; j < nd; ++j)
        for (int32_t i = 0; i < nd; ++i) {
            double& e = p.pd[i + j * ld];
            if (i < nx && j < nx)
                e = i == j ? 1 : 0;
            else if (i < nx)
                e = p.columns[i + static_cast<int64_t>(j - nx) * nx];
            else if (j >= nx)
                e = 0;
        }
    if (!factor(p.pd, &p.nd, p.pivots))
        return MexxOutcome::Singular;
    double* x0 = p.v[3];
    double* mu = p.v[3] + nx;
    std::copy(y, y + nx, x0);
    std::fill(mu, mu + nc, 0.0);
    for (;;) {
        if (!mexxEvaluate(p, {0, 1, 1}, t, y, out, true))
            return MexxOutcome::Failed;
        // Residual of the nearest-point condition x - x0 + (Fl | Gp^T)*mu = 0; the constraint
        // values follow it in res. The matrix stays frozen during the iteration.
        for (int32_t i = 0; i < nx; ++i) {
            double sum = y[i] - x0[i];
            for (int32_t c = 0; c < nc; ++c)
                sum += p.columns[i + static_cast<int64_t>(c) * nx] * mu[c];
            res[i] = sum;
        }
        std::copy(out + nx, out + nd, res + nx);
        dgesl_(p.pd, &p.nd, &p.nd, p.pivots, res, &job);
        for (int32_t c = 0; c < nc; ++c)
            mu[c] -= res[nx + c];
        const double dn = mexxWeightedRms(p, [&](int32_t i) {
            y[i] -= res[i];
            return res[i];
        });
        const MexxRateTest::Result r = test.next(dn);
        if (r == MexxRateTest::Diverged)
            return MexxOutcome::NotConverged;
        if (r == MexxRateTest::Converged)
            break;
    }
    // The pivots were used for PD until here, so M is factored last; otherwise the half steps
    // would solve with pivots of another matrix.
    return factor(p.m, &p.nl, p.pivots) ? MexxOutcome::Done : MexxOutcome::Singular;
}
