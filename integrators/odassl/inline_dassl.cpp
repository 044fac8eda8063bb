// Inline DASSL: idassl_ on the DASSL driver and step, with the corrector in
// derivative form for the first NA unknowns (the Newton system below), the
// model's own corrector through the inline residual (infoInline = 1), and the
// model-side corrector service daInlineCorrector.
//
// The step stores CJR = 1/CJ where DASSL stores CJ (DUM(5), DUM(6)).  Where a
// DASSL routine expects CJ (a Jacobian routine for band matrices, the
// initial-value step) the value passed is 1/CJR, and the other way round.
#include <algorithm>
#include <cmath>

#include "integrators/dassl/dassl_impl.h"
#include "integrators/linalg/linpack.h"
#include "integrators/odassl/inline_dassl.h"

namespace {

inline int32_t& iw(int32_t* iwm, int32_t k) { return iwm[k - 1]; }

// |a| with the sign of b (positive when b is zero).
inline double signOf(double a, double b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }

// What daInlineCorrector keeps between its returns.
struct CorrectorState {
    int32_t iterations = 0, residuals = 0, matrices = 0;
    int32_t column = 0; // column of the matrix being evaluated (0: none)
    double saved = 0, factor = 0;
    double pnorm = 0, oldnrm = 0, cjr = 0;
};

struct InlineArea {
    InlineRecord record;
    CorrectorState corrector;
};

InlineArea& inlineArea() { return contextArea<InlineArea>(integratorServices().area(kInlineDasslArea)); }

// The iteration matrix of inline DASSL for the leading coefficient CJR:
// dense differences in Y without column groups or retries, columns of the
// state-form unknowns (beyond NA) divided by CJR and 1/CJR off the diagonal.
// Other matrix types are DASSL's, with CJ = 1/CJR (a Jacobian routine gets
// CJR for a dense matrix).
int32_t inlineMatrix(const DaCorrectorArgs& a, int32_t na, double cjr, int32_t* ier, int32_t* ires)
{
    const int32_t n = *a.neq;
    const int32_t mtype = iw(a.iwm, daMTYPE);
    if (mtype != 2) {
        const double cj = mtype == 1 ? cjr : 1.0 / cjr;
        return RPDAZ8(a.neq, a.x, a.y, a.yprime, a.delta, &cj, a.h, ier, a.wt, a.e, a.wm, a.iwm, a.control,
                      a.res, ires, a.uround, a.jac, a.rpar, a.ipar, a.ntemp);
    }
    const double squr = std::sqrt(*a.uround);
    *ier = 0;
    *ires = 0;
    integratorServices().jacobianColumn(1);
    for (int32_t i = 1; i <= n; ++i) {
        const double hyp = *a.h * a.yprime[i - 1];
        double del =
            signOf(squr * std::max({std::fabs(a.y[i - 1]), std::fabs(hyp), std::fabs(a.wt[i - 1])}), hyp);
        const double ysave = a.y[i - 1];
        a.y[i - 1] += del;
        del = a.y[i - 1] - ysave;
        *ires = 0;
        const int32_t rc = a.res(a.control, a.x, a.y, a.yprime, a.e, ires, a.rpar, a.ipar);
        a.y[i - 1] = ysave;
        if (rc == 1 || *ires < 0) {
            integratorServices().jacobianColumn(0);
            if (rc == 1)
                integratorServices().trace("RPDAZ8", 6);
            return rc;
        }
        const double scale = i <= na ? del : cjr * del;
        double* col = a.wm + static_cast<int64_t>(i - 1) * n;
        for (int32_t l = 0; l < n; ++l)
            col[l] = (a.e[l] - a.delta[l]) / scale;
        col[i - 1] -= 1.0 / cjr;
    }
    integratorServices().jacobianColumn(0);
    int32_t* pivots = a.iwm + (daPivots - 1);
    dgefa_(a.wm, a.neq, a.neq, pivots, ier);
    return 0;
}

// The Newton system of inline DASSL.  In the step (reciprocal) the CJ given
// is CJR, the residual is damped by 2/(CJOLD/CJR + 1)/CJR and the first NA
// corrections move YPRIME; in the initial-value step only the matrix is
// inline DASSL's, for CJR = 1/CJ.
class InlineSystem final : public DaNewtonSystem {
public:
    InlineSystem(int32_t na, bool reciprocal) : na_(na), reciprocal_(reciprocal) {}

    int32_t build(const DaCorrectorArgs& a, const double* cj, int32_t* ier, int32_t* ires) const override
    {
        return inlineMatrix(a, na_, reciprocal_ ? *cj : 1.0 / *cj, ier, ires);
    }
    double damping(double cj, const double* cjold, double fixedDamping) const override
    {
        if (!reciprocal_)
            return DaNewtonSystem::damping(cj, cjold, fixedDamping);
        const double temp1 = cjold != nullptr ? 2.0 / (*cjold / cj + 1.0) : fixedDamping;
        return temp1 / cj;
    }
    void apply(const DaCorrectorArgs& a, double cj, bool accumulate) const override
    {
        if (!reciprocal_) {
            DaNewtonSystem::apply(a, cj, accumulate);
            return;
        }
        for (int32_t i = 0; i < *a.neq; ++i) {
            if (i < na_) {
                a.yprime[i] -= a.delta[i];
                a.delta[i] *= cj;
            }
            a.y[i] -= a.delta[i];
            if (accumulate)
                a.e[i] -= a.delta[i];
        }
    }

private:
    int32_t na_;
    bool reciprocal_;
};

constexpr DaCorrectorRule kInlineCorrector{4, 0, 100, 0, true};

double weightedNorm(int32_t n, const double* v, const double* wt)
{
    return daWeightedNorm(&n, v, wt, nullptr, nullptr);
}

// The step of inline DASSL: the integrator's corrector in derivative form
// or the model's (infoInline = 1); singular matrices counted in the record.
class InlineStep final : public DaStepVariant {
public:
    InlineStep(const DaStepCall& call, int32_t na, InlineResidualFunction resi, double* area, int32_t larea)
        : call_(call), na_(na), modelCorrects_(slot(call.step.info, infoInline) == 1), resi_(resi),
          area_(area), larea_(larea), system_(na, true)
    {
        reciprocalCj = true;
        notifiesAccepted = false;
    }

    void correct(const DaStepArgs& a, double pnorm, DaAttempt* at) override
    {
        InlineRecord& rec = inlineArea().record;
        if (!modelCorrects_) {
            const DaCorrectorArgs args{a.x,       a.y,      a.yprime,  &a.n,         call_.control, call_.res,
                                       call_.jac, a.h,      a.wt,      a.rpar,       a.ipar,        a.delta,
                                       a.e,       call_.wm, call_.iwm, call_.uround, call_.ntemp,   &system_};
            at->outcome = daCorrector(args, kInlineCorrector, a.cj, a.cjold, a.s, a.jcalc, pnorm, &at->ier,
                                      &at->ires, &rec.singularFailures);
            return;
        }
        publish(a, rec);
        const double cjr = *a.cj;
        for (int32_t i = 0; i < na_; ++i)
            area_[rec.stateBase - 1 + i] = a.y[i] - cjr * a.yprime[i];
        area_[rec.cjrElement - 1] = cjr;
        double* weights = area_ + (rec.weightBlock - 1);
        double* corrections = area_ + (rec.correctionBlock - 1);
        for (int32_t i = 0; i < a.n; ++i) {
            weights[i] = a.wt[i];
            a.e[i] = a.y[i];
            corrections[i] = 0;
        }
        ++iw(call_.iwm, daNRE);
        at->ires = 0;
        if (resi_(call_.control, a.x, a.y, a.yprime, area_, &larea_, &at->ires, a.rpar, a.ipar) == 1) {
            at->outcome = DaCorrector::CallbackFailed;
            return;
        }
        if (at->ires < 0) {
            at->outcome = DaCorrector::Failed;
            return;
        }
        *a.cjold = rec.cjold;
        *a.s = rec.s;
        *a.jcalc = rec.jcalc;
        for (int32_t i = 0; i < a.n; ++i)
            a.e[i] = corrections[i] != 0 ? corrections[i] : a.y[i] - a.e[i];
        if (rec.status < 1) {
            at->outcome = DaCorrector::Converged;
        } else if (rec.status == 1) {
            at->outcome = DaCorrector::Diverged;
        } else {
            at->outcome = DaCorrector::Failed;
            at->ier = rec.status == 2 ? 1 : 0;
        }
    }

    void converged(const DaStepArgs& a, DaAttempt* at) override
    {
        if (!modelCorrects_ && *call_.nonneg != 0) {
            for (int32_t i = 0; i < a.n; ++i)
                a.delta[i] = std::min(a.y[i], 0.0);
            if (weightedNorm(a.n, a.delta, a.wt) > 0.33) {
                at->outcome = DaCorrector::Failed;
                return;
            }
        }
        // The state-form unknowns moved by E: their derivatives follow as
        // the derivative-form ones do (YPRIME change = Y change / CJR).
        for (int32_t i = na_; i < a.n; ++i)
            a.yprime[i] += a.e[i] / *a.cj;
    }
    void beginStep() override { inlineArea().record.singularFailures = 0; }
    bool singularEndsStep() override { return ++inlineArea().record.singularFailures >= 3; }

private:
    // The record before a pass of the model's corrector.
    void publish(const DaStepArgs& a, InlineRecord& rec) const
    {
        double alphas = 0;
        for (int32_t i = 1; i <= *a.k; ++i)
            alphas -= 1.0 / i;
        rec.uround = *call_.uround;
        rec.neq = a.n;
        rec.na = na_;
        rec.maxIterations = 4;
        rec.ntemp = *call_.ntemp;
        rec.stateBase = 1;
        rec.cjrElement = 1 + na_;
        rec.weightBlock = na_ + 2;
        rec.correctionBlock = na_ + 2 + a.n;
        rec.block5 = na_ + 2 + 2 * a.n;
        rec.block6 = na_ + 2 + 3 * a.n;
        rec.cjold = *a.cjold;
        rec.s = *a.s;
        rec.h = *a.h;
        rec.alphas = alphas;
        rec.jcalc = *a.jcalc;
        rec.status = -1;
    }

    const DaStepCall& call_;
    int32_t na_;
    bool modelCorrects_;
    InlineResidualFunction resi_;
    double* area_;
    int32_t larea_;
    InlineSystem system_;
};

class InlineEntry final : public DaEntryVariant {
public:
    InlineEntry(const int32_t* sizes, InlineResidualFunction resi) : na_(sizes[1]), resi_(resi)
    {
        kind = Kind::Inline;
        ny = sizes[0];
        iphaseWord = daIPHASE;
        jcalcWord = daJCALC;
        lenpdWord = daLENPD;
        areaLength = 5 * static_cast<int64_t>(sizes[0]) + 1;
    }
    int32_t step(const DaStepCall& call) override
    {
        InlineStep variant(call, na_, resi_, area, static_cast<int32_t>(areaLength));
        if (daStep(call.step, variant) == 1) {
            integratorServices().trace("RPDAZ5", 6);
            return 1;
        }
        return 0;
    }
    int32_t initialValues(const DaStepCall& call, const double* hmin) override
    {
        const DaStepArgs& s = call.step;
        const InlineSystem system(na_, false);
        if (daInitialValues(s.x, s.y, s.yprime, &s.n, call.control, call.res, call.jac, s.h, s.wt, s.idid,
                            s.rpar, s.ipar, s.phi, s.delta, s.e, call.wm, call.iwm, hmin, call.uround,
                            call.nonneg, call.ntemp, &system) == 1) {
            integratorServices().trace("RPDAZ3", 6);
            return 1;
        }
        return 0;
    }

private:
    int32_t na_;
    InlineResidualFunction resi_;
};

} // namespace

InlineRecord& inlineRecord() { return inlineArea().record; }

extern "C" {

int32_t idassl_(ResidualFunction res, InlineResidualFunction resi, const int32_t* sizes, double* t, double* y,
                double* yprime, const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo,
                int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
                const int32_t* lidum, double* rpar, int32_t* ipar, DaeJacobianFunction jac)
{
    return idassl_(
        res, resi, sizes,
        {sizes, t, y, yprime, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        jac);
}

} // extern "C"

int32_t idassl_(ResidualFunction res, InlineResidualFunction resi, const int32_t* sizes,
                const IntegratorCall& call, DaeJacobianFunction jac)
{
    InlineEntry variant(sizes, resi);
    IntegratorCall own = call;
    own.neq = &sizes[0];
    return daRunEntry({own, "RPDAA1", res, jac, nullptr, &variant});
}

// ---------------------------------------------------------------------------
// daInlineCorrector
// ---------------------------------------------------------------------------

namespace {

enum : int32_t { kEvaluate = 0, kConverged = 1, kFailed = -1 };
// Statuses of a failed corrector: no convergence, a singular matrix, a call
// it cannot serve (not converged for the step).
enum CorrectorFailure : int32_t { kNotConverging = 1, kSingularMatrix = 3, kBadCall = 4 };

struct CorrectorCall {
    int32_t* ido;
    int32_t n;
    const int32_t* map;
    double* x;
    double* f;
    double* pd;
    int32_t* ipvt;
    double* area;
    int32_t* result;
    InlineRecord& rec;
    CorrectorState& st;

    double* block(int32_t offset) const { return area + (offset - 1); }
    bool derivative(int32_t j) const { return map[j - 1] <= 0; }
    int32_t state(int32_t j) const { return std::abs(map[j - 1]); }
    // The state value that unknown j stands for.
    double stateValue(int32_t j) const
    {
        return derivative(j) ? area[state(j) - 1] + st.cjr * x[j - 1] : x[j - 1];
    }

    void finish(int32_t outcome, int32_t status) const
    {
        if (outcome != kEvaluate) {
            *ido = 0;
            rec.status = status;
        }
        result[icOutcome - 1] = outcome;
        result[icResiduals - 1] = st.residuals;
        result[icMatrices - 1] = st.matrices;
    }
    void fail(CorrectorFailure status) const { finish(kFailed, status); }

    // Moves unknown j for the next matrix column and asks for F there.
    void perturb(int32_t j) const
    {
        const double v = stateValue(j);
        const double k = derivative(j) ? rec.h * x[j - 1] : (area[state(j) - 1] - x[j - 1]) * rec.alphas;
        const double* w5 = block(rec.block5);
        double del =
            signOf(std::sqrt(rec.uround) * std::max({std::fabs(v), std::fabs(k), std::fabs(w5[j - 1])}), k);
        del = (v + del) - v;
        st.column = j;
        st.saved = x[j - 1];
        if (derivative(j)) {
            x[j - 1] += del / st.cjr;
            st.factor = 1.0 / del;
        } else {
            x[j - 1] += del;
            st.factor = 1.0 / (st.cjr * del);
        }
        *ido = 3;
        finish(kEvaluate, 0);
    }

    void newtonStep() const
    {
        static const int32_t job = 0;
        double* corrections = block(rec.correctionBlock);
        const double* w5 = block(rec.block5);
        if (st.iterations == 0)
            for (int32_t j = 1; j <= n; ++j)
                corrections[state(j) - 1] = 0;
        const double temp1 = 2.0 / (rec.cjold / st.cjr + 1.0);
        for (int32_t j = 0; j < n; ++j)
            f[j] = temp1 * f[j] / st.cjr;
        dgesl_(pd, &n, &n, ipvt, f, &job);
        for (int32_t j = 1; j <= n; ++j) {
            x[j - 1] -= f[j - 1];
            if (derivative(j))
                f[j - 1] *= st.cjr;
            corrections[state(j) - 1] -= f[j - 1];
        }
        const double delnrm = weightedNorm(n, f, w5);
        if (!std::isfinite(delnrm))
            return fail(kNotConverging);
        if (delnrm <= 100 * rec.uround * st.pnorm)
            return finish(kConverged, 0);
        if (st.iterations > 0) {
            const double rate = std::pow(delnrm / st.oldnrm, 1.0 / st.iterations);
            if (!(rate <= 0.9))
                return fail(kNotConverging);
            rec.s = rate / (1.0 - rate);
        } else {
            st.oldnrm = delnrm;
        }
        if (rec.s * delnrm <= 0.33)
            return finish(kConverged, 0);
        if (++st.iterations >= rec.maxIterations)
            return fail(kNotConverging);
        *ido = 4;
        finish(kEvaluate, 0);
    }
};

} // namespace

extern "C" void daInlineCorrector(int32_t* ido, const int32_t* n, const int32_t* map, double* x, double* f,
                                  double* pd, int32_t* ipvt, double* area, int32_t* result)
{
    InlineArea& ia = inlineArea();
    const CorrectorCall c{ido, *n, map, x, f, pd, ipvt, area, result, ia.record, ia.corrector};
    InlineRecord& rec = ia.record;
    CorrectorState& st = ia.corrector;

    if (*ido < 0) {
        st = CorrectorState{};
        // The unknowns must fit the record's blocks and map onto its states.
        if (c.n < 1 || c.n > rec.neq)
            return c.fail(kBadCall);
        for (int32_t j = 1; j <= c.n; ++j)
            if (c.state(j) < 1 || c.state(j) > rec.neq)
                return c.fail(kBadCall);
        st.cjr = area[rec.cjrElement - 1];
        double* w5 = c.block(rec.block5);
        const double* weights = c.block(rec.weightBlock);
        for (int32_t j = 1; j <= c.n; ++j) {
            w5[j - 1] = weights[c.state(j) - 1];
            f[j - 1] = c.stateValue(j);
        }
        st.pnorm = weightedNorm(c.n, f, w5);
        *ido = 1;
        return c.finish(kEvaluate, 0);
    }
    if (*ido == 3) {
        // F at the perturbed unknown: one column of the matrix.
        const double* f0 = c.block(rec.block6);
        const int32_t j = st.column;
        double* col = pd + static_cast<int64_t>(j - 1) * c.n;
        for (int32_t i = 0; i < c.n; ++i)
            col[i] = (f[i] - f0[i]) * st.factor;
        x[j - 1] = st.saved;
        if (j < c.n)
            return c.perturb(j + 1);
        st.column = 0;
        int32_t info = 0;
        dgefa_(pd, &c.n, &c.n, ipvt, &info);
        rec.cjold = st.cjr;
        ++st.matrices;
        rec.s = 100;
        if (info != 0)
            return c.fail(kSingularMatrix);
        rec.singularFailures = 0;
        for (int32_t i = 0; i < c.n; ++i)
            f[i] = f0[i];
        return c.newtonStep();
    }
    if (*ido != 1 && *ido != 4)
        return c.fail(kBadCall);
    // F at X.
    ++st.residuals;
    if (rec.jcalc == -1) {
        rec.jcalc = 0;
        double* f0 = c.block(rec.block6);
        for (int32_t i = 0; i < c.n; ++i)
            f0[i] = f[i];
        return c.perturb(1);
    }
    c.newtonStep();
}
