// The iteration matrix P = I - H*EL0*J of the Newton corrector of LSODE and
// LSODAR, dense or banded, with J from the model's JAC or by differences of
// F, and its LU factors.
//
// The difference forms first evaluate F at the unperturbed point (the model
// may keep state of its own between calls), not counted in NFE, and raise
// the model's in-Jacobian flag during the perturbed calls.  LSODAR also
// measures the norm of J for its switch test and may perturb the model's
// column groups together.
#include <algorithm>
#include <cmath>

#include "integrators/linalg/column_groups.h"
#include "integrators/linalg/linpack.h"
#include "integrators/odepack/odepack_impl.h"

namespace {

enum class Variant { Lsode, Lsodar };

// Clears the in-Jacobian flag on every way out.
struct InJacobianFlag {
    bool raised = false;
    void raise()
    {
        integratorServices().jacobianColumn(1);
        raised = true;
    }
    ~InJacobianFlag()
    {
        if (raised)
            integratorServices().jacobianColumn(0);
    }
};

// The increment scale R0 of the difference forms, from f at the point.
double incrementScale(const LsProblem& p, Variant v)
{
    const LsodeState& s = lsodeState();
    const double fac = v == Variant::Lsodar ? lsMaxNorm(s.n, p.savf, p.ewt) : lsRmsNorm(s.n, p.savf, p.ewt);
    const double r0 = 1000 * std::fabs(s.h) * s.uround * s.n * fac;
    return r0 == 0 || !std::isfinite(r0) ? 1 : r0;
}

// Dense differences one column at a time, or by the model's column groups
// (LSODAR).  Returns 1 when F failed.
int32_t denseDifferences(const LsProblem& p, double* ftem, double hl0, double r0, Variant v)
{
    LsodeState& s = lsodeState();
    const int32_t n = s.n;
    double* a = p.wm + 2;
    const double srur = p.wm[0];
    ColumnGroups& groups = modelColumnGroups();
    if (v == Variant::Lsodar && columnGroupsUsable(groups, n)) {
        std::fill(a, a + static_cast<int64_t>(n) * n, 0.0);
        double* ysave = groups.save.data();
        std::copy_n(p.y, n, ysave);
        size_t pos = 0;
        for (int32_t grp = 0; grp < groups.count; ++grp) {
            const int32_t count = groups.lists[pos++];
            const int32_t* cols = groups.lists.data() + pos;
            pos += static_cast<size_t>(count);
            for (int32_t k = 0; k < count; ++k) {
                const int32_t j = cols[k] - 1;
                p.y[j] += std::max(srur * std::fabs(p.y[j]), r0 / p.ewt[j]);
            }
            if (p.f(p.control, &s.tn, p.y, ftem, p.rpar, p.ipar) == 1)
                return 1;
            const std::vector<int32_t>& rows = groups.rows[static_cast<size_t>(grp)];
            for (int32_t i = 0; i < n; ++i) {
                const int32_t j = rows[static_cast<size_t>(i)] - 1;
                if (j >= 0)
                    a[i + static_cast<int64_t>(j) * n] = (ftem[i] - p.savf[i]) * (-hl0 / (p.y[j] - ysave[j]));
            }
            for (int32_t k = 0; k < count; ++k)
                p.y[cols[k] - 1] = ysave[cols[k] - 1];
            ++s.nfe;
        }
        return 0;
    }
    for (int32_t j = 0; j < n; ++j) {
        const double yj = p.y[j];
        const double r = std::max(srur * std::fabs(yj), r0 / p.ewt[j]);
        p.y[j] += r;
        const double fac = -hl0 / r;
        if (p.f(p.control, &s.tn, p.y, ftem, p.rpar, p.ipar) == 1)
            return 1;
        double* col = a + static_cast<int64_t>(j) * n;
        for (int32_t i = 0; i < n; ++i)
            col[i] = (ftem[i] - p.savf[i]) * fac;
        p.y[j] = yj;
    }
    s.nfe += n;
    return 0;
}

// Band differences: every MBAND-th column perturbed together.  Returns 1
// when F failed.
int32_t bandDifferences(const LsProblem& p, double* ftem, double hl0, double r0)
{
    LsodeState& s = lsodeState();
    const int32_t n = s.n, ml = p.iwm[lsML - 1], mu = p.iwm[lsMU - 1];
    const int32_t mband = ml + mu + 1, mba = std::min(mband, n), meb1 = mband + ml - 1;
    const double srur = p.wm[0];
    for (int32_t j = 1; j <= mba; ++j) {
        for (int32_t i = j; i <= n; i += mband) {
            const double yi = p.y[i - 1];
            p.y[i - 1] += std::max(srur * std::fabs(yi), r0 / p.ewt[i - 1]);
        }
        if (p.f(p.control, &s.tn, p.y, ftem, p.rpar, p.ipar) == 1)
            return 1;
        for (int32_t jj = j; jj <= n; jj += mband) {
            p.y[jj - 1] = p.yh[jj - 1];
            const double yjj = p.y[jj - 1];
            const double r = std::max(srur * std::fabs(yjj), r0 / p.ewt[jj - 1]);
            const double fac = -hl0 / r;
            const int64_t ii = static_cast<int64_t>(jj) * meb1 - ml + 2; // WM(ii + i) is (i, jj)
            for (int32_t i = std::max(jj - mu, 1); i <= std::min(jj + ml, n); ++i)
                p.wm[ii + i - 1] = (ftem[i - 1] - p.savf[i - 1]) * fac;
        }
    }
    s.nfe += mba;
    return 0;
}

int32_t prepare(const LsProblem& p, double* ftem, Variant v)
{
    LsodeState& s = lsodeState();
    const int32_t n = s.n;
    ++s.nje;
    s.ierpj = 0;
    s.jcur = 1;
    const double hl0 = s.h * s.el0;
    const bool band = s.miter == 4 || s.miter == 5;
    const int32_t ml = band ? p.iwm[lsML - 1] : 0, mu = band ? p.iwm[lsMU - 1] : 0;
    const int32_t meband = 2 * ml + mu + 1;
    const int64_t lenp = band ? static_cast<int64_t>(meband) * n : static_cast<int64_t>(n) * n;
    double* a = p.wm + 2;
    InJacobianFlag flag;

    if (s.miter == 1 || s.miter == 4) {
        std::fill(a, a + lenp, 0.0);
        const int32_t nrow = band ? meband : n;
        if (p.jac(p.control, &s.tn, p.y, band ? a + ml : a, &nrow, p.rpar, p.ipar) == 1)
            return 1;
        for (int64_t i = 0; i < lenp; ++i)
            a[i] *= -hl0;
    } else {
        // The extra evaluation at the unperturbed point.
        if (p.f(p.control, &s.tn, p.y, p.savf, p.rpar, p.ipar) == 1)
            return 1;
        flag.raise();
        const double r0 = incrementScale(p, v);
        if (band) {
            if (bandDifferences(p, ftem, hl0, r0) == 1)
                return 1;
        } else if (denseDifferences(p, ftem, hl0, r0, v) == 1) {
            return 1;
        }
    }
    if (v == Variant::Lsodar) {
        const double norm =
            band ? lsodarBandNorm(n, a + ml, meband, ml, mu, p.ewt) : lsodarMatrixNorm(n, a, p.ewt);
        s.pdnorm = norm / std::fabs(hl0);
    }
    int32_t info = 0;
    if (band) {
        for (int32_t i = 0; i < n; ++i)
            a[ml + mu + static_cast<int64_t>(i) * meband] += 1;
        dgbfa_(a, &meband, &s.n, &ml, &mu, p.iwm + (lsPivots - 1), &info);
    } else {
        for (int32_t i = 0; i < n; ++i)
            a[i + static_cast<int64_t>(i) * n] += 1;
        dgefa_(a, &s.n, &s.n, p.iwm + (lsPivots - 1), &info);
    }
    if (info != 0)
        s.ierpj = 1;
    return 0;
}

} // namespace

int32_t lsPrepareJacobian(const LsProblem& p, double* ftem) { return prepare(p, ftem, Variant::Lsode); }

int32_t lsodarPrepareJacobian(const LsProblem& p, double* ftem) { return prepare(p, ftem, Variant::Lsodar); }
