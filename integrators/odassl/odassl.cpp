// The ODASSL entries RPDAC1 and odasslrt_, its step RPDAC2, the corrector
// RPDAC3 and the iteration matrix RPDAC4.
//
// The entries run the DASSL driver with ODASSL's layout and checks, and the
// step is the DASSL step on the NY unknowns with this file's corrector: the
// Newton system below solves, for the residual (r1, r2) of the NY equations
// and the NC constraints,
//     F delta = r1 + Gc^T lambda,   Gc delta = r2,
// by w = F^-1 r1, lambda = Sc^-1 (r2 - Gc w), delta = F^-1 (r1 + Gc^T lambda)
// with the Schur complement Sc = Gc F^-1 Gc^T.  The step's state lives in
// each problem's DUM and IDUM, so the two entries never share it; only the
// count of singular matrices in a row lives in the run.
#include <algorithm>
#include <cmath>

#include "integrators/linalg/linpack.h"
#include "integrators/odassl/odassl_impl.h"

namespace {

inline int32_t& iw(int32_t* iwm, int32_t k) { return iwm[k - 1]; }

// |a| with the sign of b (positive when b is zero).
inline double signOf(double a, double b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }

// The blocks of WM for NEQ residuals and NY unknowns.
struct Blocks {
    int32_t neq, ny, nc;
    double* perturbed; // NEQ
    double* f;         // NY x NY
    double* gc;        // NC x NY
    double* ht;        // NY x NC
    double* rowNorms;  // NEQ
    double* sc;        // NC x NC
    int32_t* fPivots;
    int32_t* scPivots;

    Blocks(int32_t neqIn, int32_t nyIn, double* wm, int32_t* iwm) : neq(neqIn), ny(nyIn), nc(neqIn - nyIn)
    {
        const int64_t n = ny, c = nc;
        perturbed = wm;
        f = perturbed + neq;
        gc = f + n * n;
        ht = gc + c * n;
        rowNorms = ht + n * c;
        sc = rowNorms + neq;
        fPivots = iwm + (odPivots - 1);
        scPivots = fPivots + ny;
    }
    double& F(int32_t i, int32_t j) const { return f[static_cast<int64_t>(j - 1) * ny + (i - 1)]; }
    double& G(int32_t l, int32_t j) const { return gc[static_cast<int64_t>(j - 1) * nc + (l - 1)]; }
    double* htColumn(int32_t l) const { return ht + static_cast<int64_t>(l - 1) * ny; }
    double& S(int32_t l, int32_t m) const { return sc[static_cast<int64_t>(m - 1) * nc + (l - 1)]; }
};

// Divides the rows FIRST..LAST of the matrix (the F rows up to NY, the
// constraint rows behind) by their Euclidean norms over the NY columns and
// keeps the norms.  False when a norm is below UROUND (a singular matrix).
bool equilibrate(const Blocks& b, int32_t first, int32_t last, double uround)
{
    for (int32_t i = first; i <= last; ++i) {
        const bool constraint = i > b.ny;
        auto at = [&](int32_t j) -> double& { return constraint ? b.G(i - b.ny, j) : b.F(i, j); };
        double sum = 0;
        for (int32_t j = 1; j <= b.ny; ++j)
            sum += at(j) * at(j);
        const double rn = std::sqrt(sum);
        b.rowNorms[i - 1] = rn;
        if (!(rn >= uround))
            return false;
        for (int32_t j = 1; j <= b.ny; ++j)
            at(j) /= rn;
    }
    return true;
}

} // namespace

OdasslArea& odasslArea() { return contextArea<OdasslArea>(integratorServices().area(kOdasslArea)); }

extern "C" {

int32_t RPDAC4(const int32_t* neq, const int32_t* ny, const double* x, double* y, double* yprime,
               const double* delta, const double* cj, const double* h, const double* wt, double* wm,
               int32_t* iwm, IntegratorControl* control, ResidualFunction res, int32_t* ires,
               const double* uround, const int32_t* info12, int32_t* ier, double* rpar, int32_t* ipar)
{
    const Blocks b(*neq, *ny, wm, iwm);
    const double squr = std::sqrt(*uround);
    *ier = 0;
    *ires = 0;
    integratorServices().jacobianColumn(1);
    for (int32_t j = 1; j <= b.ny; ++j) {
        const double hyp = *h * yprime[j - 1];
        double del =
            signOf(squr * std::max({std::fabs(y[j - 1]), std::fabs(hyp), std::fabs(wt[j - 1])}), hyp);
        const double ysave = y[j - 1];
        y[j - 1] += del;
        del = y[j - 1] - ysave;
        *ires = 0;
        const int32_t rc = res(control, x, y, yprime, b.perturbed, ires, rpar, ipar);
        y[j - 1] = ysave;
        if (rc == 1) {
            integratorServices().jacobianColumn(0);
            integratorServices().trace("RPDAC4", 6);
            return 1;
        }
        if (*ires != 0) {
            integratorServices().jacobianColumn(0);
            return 0;
        }
        for (int32_t k = 1; k <= b.ny; ++k)
            b.F(k, j) = (b.perturbed[k - 1] - delta[k - 1]) / del;
        b.F(j, j) -= *cj;
        for (int32_t l = 1; l <= b.nc; ++l)
            b.G(l, j) = (b.perturbed[b.ny + l - 1] - delta[b.ny + l - 1]) / del;
    }
    integratorServices().jacobianColumn(0);

    if (*info12 == 1 && !equilibrate(b, iw(iwm, odRowFirst), iw(iwm, odRowLast), *uround)) {
        *ier = 1;
        return 0;
    }
    dgefa_(b.f, &b.ny, &b.ny, b.fPivots, ier);
    if (*ier != 0 || b.nc == 0)
        return 0;
    // Ht := F^-1 Gc^T, then Sc := Gc Ht.
    static const int32_t job = 0;
    for (int32_t l = 1; l <= b.nc; ++l) {
        double* col = b.htColumn(l);
        for (int32_t j = 1; j <= b.ny; ++j)
            col[j - 1] = b.G(l, j);
        dgesl_(b.f, &b.ny, &b.ny, b.fPivots, col, &job);
    }
    for (int32_t m = 1; m <= b.nc; ++m) {
        const double* col = b.htColumn(m);
        for (int32_t l = 1; l <= b.nc; ++l) {
            double sum = 0;
            for (int32_t j = 1; j <= b.ny; ++j)
                sum += b.G(l, j) * col[j - 1];
            b.S(l, m) = sum;
        }
    }
    int32_t scInfo = 0;
    dgefa_(b.sc, &b.nc, &b.nc, b.scPivots, &scInfo);
    if (scInfo != 0)
        *ier = b.ny + scInfo;
    return 0;
}

} // extern "C"

namespace {

// ODASSL's Newton system: RPDAC4 with the run's count of singular matrices
// in a row, and the equilibrated projection solve.
class OdasslSystem final : public DaNewtonSystem {
public:
    OdasslSystem(int32_t neq, int32_t ny, const int32_t* info12) : neq_(neq), ny_(ny), info12_(*info12) {}

    int32_t build(const DaCorrectorArgs& a, const double* cj, int32_t* ier, int32_t* ires) const override
    {
        if (RPDAC4(&neq_, &ny_, a.x, a.y, a.yprime, a.delta, cj, a.h, a.wt, a.wm, a.iwm, a.control, a.res,
                   ires, a.uround, &info12_, ier, a.rpar, a.ipar) == 1)
            return 1;
        if (*ires == 0) {
            int32_t& count = odasslArea().consecutiveSingularCount;
            count = *ier != 0 ? count + 1 : 0;
        }
        return 0;
    }

    int32_t rows(const DaCorrectorArgs&) const override { return neq_; }

    void solve(const DaCorrectorArgs& a) const override
    {
        const Blocks b(neq_, ny_, a.wm, a.iwm);
        static const int32_t job = 0;
        double* r1 = a.delta;
        double* r2 = a.delta + ny_;
        if (info12_ == 1)
            for (int32_t i = iw(a.iwm, odRowFirst); i <= iw(a.iwm, odRowLast); ++i)
                a.delta[i - 1] /= b.rowNorms[i - 1];
        if (b.nc > 0) {
            double* w = b.perturbed;
            for (int32_t j = 0; j < ny_; ++j)
                w[j] = r1[j];
            dgesl_(b.f, &b.ny, &b.ny, b.fPivots, w, &job);
            for (int32_t l = 1; l <= b.nc; ++l) {
                double sum = 0;
                for (int32_t j = 1; j <= ny_; ++j)
                    sum += b.G(l, j) * w[j - 1];
                r2[l - 1] -= sum;
            }
            dgesl_(b.sc, &b.nc, &b.nc, b.scPivots, r2, &job); // lambda
            for (int32_t j = 1; j <= ny_; ++j) {
                double sum = 0;
                for (int32_t l = 1; l <= b.nc; ++l)
                    sum += b.G(l, j) * r2[l - 1];
                r1[j - 1] += sum;
            }
        }
        dgesl_(b.f, &b.ny, &b.ny, b.fPivots, r1, &job);
    }

private:
    int32_t neq_, ny_, info12_;
};

// The corrector of a step: no rate estimate carries over from an earlier
// attempt, and a residual with any IRES other than 0 fails it.
constexpr DaCorrectorRule kOdasslCorrector{4, 0, 100, 0, true, true};

class OdasslStep final : public DaStepVariant {
public:
    OdasslStep(const DaStepCall& call, const int32_t* neq) : call_(call), neq_(neq)
    {
        notifiesAccepted = false;
    }

    void correct(const DaStepArgs&, double pnorm, DaAttempt* at) override
    {
        int32_t noncon = 0;
        at->outcome = RPDAC3(call_, neq_, pnorm, &noncon, &at->ier, &at->ires);
    }
    bool singularEndsStep() override { return odasslArea().consecutiveSingularCount >= 3; }
    bool residualEndsStep(int32_t ires) const override { return ires != 0; }

private:
    const DaStepCall& call_;
    const int32_t* neq_;
};

} // namespace

DaCorrector RPDAC3(const DaStepCall& call, const int32_t* neq, double ynorm, int32_t* noncon, int32_t* ier,
                   int32_t* ires)
{
    const DaStepArgs& s = call.step;
    const OdasslSystem system(*neq, s.n, &slot(s.info, infoEquilibrate));
    const DaCorrectorArgs args{s.x,      s.y,     s.yprime, &s.n,        call.control, call.res,
                               call.jac, s.h,     s.wt,     s.rpar,      s.ipar,       s.delta,
                               s.e,      call.wm, call.iwm, call.uround, call.ntemp,   &system};
    *s.s = 100;
    int32_t nsf = 0;
    *ier = 0;
    const DaCorrector outcome =
        daCorrector(args, kOdasslCorrector, s.cj, s.cjold, s.s, s.jcalc, ynorm, ier, ires, &nsf);
    if (outcome == DaCorrector::Converged)
        *noncon = 0;
    else if (*ier != 0)
        *noncon = odasslArea().consecutiveSingularCount >= 3 ? 3 : 2;
    else
        *noncon = 1;
    return outcome;
}

int32_t RPDAC2(const DaStepCall& call, const int32_t* neq)
{
    // A new problem does not inherit the singular matrices of the last one.
    if (slot(call.step.info, infoStart) == 0)
        odasslArea().consecutiveSingularCount = 0;
    OdasslStep variant(call, neq);
    if (daStep(call.step, variant) == 1) {
        integratorServices().trace("RPDAC2", 6);
        return 1;
    }
    return 0;
}

namespace {

class OdasslEntry final : public DaEntryVariant {
public:
    OdasslEntry(const int32_t* neq, const int32_t* nyIn, bool roots) : neq_(neq)
    {
        kind = Kind::Odassl;
        ny = *nyIn;
        iphaseWord = roots ? odIPHASERoots : odIPHASE;
        jcalcWord = roots ? odJCALCRoots : odJCALC;
        lenpdWord = roots ? odLENPDRoots : 0;
    }
    int32_t step(const DaStepCall& call) override { return RPDAC2(call, neq_); }
    int32_t initialValues(const DaStepCall&, const double*) override { return 0; }

private:
    const int32_t* neq_;
};

} // namespace

extern "C" {

int32_t RPDAC1(ResidualFunction res, const int32_t* neq, const int32_t* ny, double* t, double* y,
               double* yprime, const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo,
               int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
               const int32_t* lidum, double* rpar, int32_t* ipar, DaeJacobianFunction jac)
{
    return RPDAC1(
        res,
        {neq, t, y, yprime, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        ny, jac);
}

int32_t odasslrt_(ResidualFunction res, const int32_t* neq, const int32_t* ny, double* t, double* y,
                  double* yprime, const double* tout, int32_t* info, double* rtol, double* atol,
                  double* rinfo, int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum,
                  int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar, DaeJacobianFunction jac,
                  IndicatorFunction g, const int32_t* ng, int32_t* jroot, const int32_t* jcross)
{
    return odasslrt_(
        res,
        {neq, t, y, yprime, tout, info, rtol, atol, rinfo, istat, idid, dum, ldum, idum, lidum, rpar, ipar},
        ny, jac, g, ng, jroot, jcross);
}

} // extern "C"

int32_t RPDAC1(ResidualFunction res, const IntegratorCall& call, const int32_t* ny, DaeJacobianFunction jac)
{
    OdasslEntry variant(call.neq, ny, false);
    return daRunEntry({call, "RPDAC1", res, jac, nullptr, &variant});
}

int32_t odasslrt_(ResidualFunction res, const IntegratorCall& call, const int32_t* ny,
                  DaeJacobianFunction jac, IndicatorFunction g, const int32_t* ng, int32_t* jroot,
                  const int32_t* jcross)
{
    OdasslEntry variant(call.neq, ny, true);
    const DaIndicatorArgs roots{g, ng, jcross, jroot};
    // The root-finding entry reports itself under the DASSL name on an error exit.
    return daRunEntry({call, "RPDAB1", res, jac, &roots, &variant});
}
