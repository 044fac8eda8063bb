// The small routines that LSODE and LSODAR share: the state accessor, the
// method coefficients, the error weights, the norms, the linear solve and
// the interpolation of the Nordsieck history.
//
// The norms let a NaN through on purpose: a running maximum that skipped a
// NaN component would let a corrector "converge" on a NaN vector, so the
// step routine sees NaN and counts it as a failed test.
#include <algorithm>
#include <cmath>

#include "integrators/linalg/linpack.h"
#include "integrators/odepack/odepack_impl.h"

// The state is looked up in the run's area on each call, so lsSolve and RPDOZ3 work on whatever n,
// miter, nq and h the current run holds, and need those set beforehand.
LsodeState& lsodeState() { return contextArea<LsodeState>(integratorServices().area(kLsodeArea)); }

// Row nq - 1 of both tables serves order nq. The coefficients come from a polynomial p that gains
// one factor per order, so the orders must be run through upwards. METH 1 fills orders 1 to 12;
// any other value fills orders 1 to 5 and leaves the remaining rows untouched.
void lsCoefficients(int32_t meth, double elco[12][13], double tesco[12][3])
{
    double pc[13] = {};
    pc[0] = 1;
    if (meth == 1) {
        elco[0][0] = 1;
        elco[0][1] = 1;
        tesco[0][0] = 0;
        tesco[0][1] = 2;
        // Set by hand because the loop writes column 0 only from row 2 on, and column 2 only up to
        // row 10.
        tesco[1][0] = 1;
        tesco[11][2] = 0;
        double rqfac = 1;
        for (int32_t nq = 2; nq <= 12; ++nq) {
            // p(x) := p(x)*(x + nq - 1); PC(i) is pc[i - 1].
            const double rq1fac = rqfac;
            // Now 1/nq!, while rq1fac keeps 1/(nq - 1)!; both are used below.
            rqfac /= nq;
            const double fnqm1 = nq - 1;
            pc[nq - 1] = 0;
            // Runs downwards so that pc[i - 2] is still the coefficient of the previous order.
            for (int32_t i = nq; i >= 2; --i)
                pc[i - 1] = pc[i - 2] + fnqm1 * pc[i - 1];
            pc[0] = fnqm1 * pc[0];
            // Integrals from -1 to 0 of p(x) and x*p(x).
            double pint = pc[0], xpin = pc[0] / 2, tsign = 1;
            for (int32_t i = 2; i <= nq; ++i) {
                tsign = -tsign;
                pint += tsign * pc[i - 1] / i;
                xpin += tsign * pc[i - 1] / (i + 1);
            }
            // For order 2, p = x + 1 gives pint = 1/2 and xpin = 1/6, hence el = (1/2, 1, 1/2) and
            // ragq = 1/(1/2 * 1/6) = 12.
            double* el = elco[nq - 1];
            el[0] = pint * rq1fac;
            el[1] = 1;
            for (int32_t i = 2; i <= nq; ++i)
                el[i] = rq1fac * pc[i - 1] / i;
            const double ragq = 1 / (rqfac * xpin);
            tesco[nq - 1][1] = ragq;
            if (nq < 12)
                tesco[nq][0] = ragq * rqfac / (nq + 1);
            tesco[nq - 2][2] = ragq;
        }
        return;
    }
    double rq1fac = 1;
    for (int32_t nq = 1; nq <= 5; ++nq) {
        // p(x) := p(x)*(x + nq).
        const double fnq = nq;
        pc[nq] = 0;
        for (int32_t i = nq + 1; i >= 2; --i)
            pc[i - 1] = pc[i - 2] + fnq * pc[i - 1];
        pc[0] = fnq * pc[0];
        // Scaled so that el[1] is 1: for order 2, p = (x + 1)(x + 2) has coefficients 2, 3, 1, so
        // el = (2/3, 1, 1/3) and the row of tesco is 1, 4.5, 6.
        double* el = elco[nq - 1];
        for (int32_t i = 1; i <= nq + 1; ++i)
            el[i - 1] = pc[i - 1] / pc[1];
        el[1] = 1;
        tesco[nq - 1][0] = rq1fac;
        tesco[nq - 1][1] = (nq + 1) / el[0];
        tesco[nq - 1][2] = (nq + 2) / el[0];
        rq1fac /= fnq;
    }
}

// Yields the tolerances themselves, whereas the norms below multiply by their weights, so the
// values must be inverted before they serve there. An entry is 0 where both its terms vanish.
void lsErrorWeights(int32_t n, int32_t itol, const double* rtol, const double* atol, const double* ycur,
                    double* ewt)
{
    const bool rtolVector = itol == 3 || itol == 4, atolVector = itol == 2 || itol == 4;
    for (int32_t i = 0; i < n; ++i)
        ewt[i] = rtol[rtolVector ? i : 0] * std::fabs(ycur[i]) + atol[atolVector ? i : 0];
}

double lsRmsNorm(int32_t n, const double* v, const double* w)
{
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += (v[i] * w[i]) * (v[i] * w[i]);
    return std::sqrt(sum / n);
}

double lsMaxNorm(int32_t n, const double* v, const double* w)
{
    double vm = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double e = std::fabs(v[i]) * w[i];
        // std::max(vm, e) would keep vm when e is NaN, so the NaN has to leave here.
        if (std::isnan(e))
            return e;
        vm = std::max(vm, e);
    }
    return vm;
}

// The largest weighted row sum, which is the matrix norm induced by lsMaxNorm with the same w. It
// needs the matrix before factoring overwrites it.
double lsodarMatrixNorm(int32_t n, const double* a, const double* w)
{
    double an = 0;
    for (int32_t i = 0; i < n; ++i) {
        double sum = 0;
        for (int32_t j = 0; j < n; ++j)
            sum += std::fabs(a[i + static_cast<int64_t>(j) * n]) / w[j];
        const double rowNorm = sum * w[i];
        if (std::isnan(rowNorm))
            return rowNorm;
        an = std::max(an, rowNorm);
    }
    return an;
}

double lsodarBandNorm(int32_t n, const double* a, int32_t nra, int32_t ml, int32_t mu, const double* w)
{
    double an = 0;
    for (int32_t i = 1; i <= n; ++i) {
        double sum = 0;
        // Element (i, j) sits in band row i - j + mu + 1 of column j; with mu = 1, element (2, 1)
        // is in row 3. A must therefore point past the ml fill-in rows on top.
        const int32_t i1 = i + mu + 1;
        for (int32_t j = std::max(i - ml, 1); j <= std::min(i + mu, n); ++j)
            sum += std::fabs(a[(i1 - j - 1) + static_cast<int64_t>(j - 1) * nra]) / w[j - 1];
        const double rowNorm = sum * w[i - 1];
        if (std::isnan(rowNorm))
            return rowNorm;
        an = std::max(an, rowNorm);
    }
    return an;
}

// Overwrites x with the solution, using the factors and pivots of the last matrix preparation;
// miter must not have changed since. For other miter values x stays as it is.
int32_t lsSolve(const double* wm, const int32_t* iwm, double* x)
{
    static const int32_t job = 0;
    LsodeState& s = lsodeState();
    s.iersl = 0;
    const int32_t* pivots = iwm + (lsPivots - 1);
    if (s.miter == 1 || s.miter == 2) {
        dgesl_(wm + 2, &s.n, &s.n, pivots, x, &job);
    } else if (s.miter == 4 || s.miter == 5) {
        const int32_t ml = iwm[lsML - 1], mu = iwm[lsMU - 1];
        const int32_t lda = 2 * ml + mu + 1;
        dgbsl_(wm + 2, &lda, &s.n, &ml, &mu, pivots, x, &job);
    }
    return 0;
}

extern "C" {

int32_t RPDOZ3(const double* tt, const int32_t* k, const double* yh, const int32_t* nyh, double* dky)
{
    const LsodeState& s = lsodeState();
    const int32_t kk = *k, nq = s.nq, n = s.n;
    if (kk < 0 || kk > nq) {
        const IntegratorMessage number = integMsgDerivativeOrderNotAllowed;
        const double reals[4] = {};
        const int32_t ints[4] = {kk, 0, 0, 0};
        integratorServices().message(number, reals, ints);
        integratorServices().trace("RPDOZ3", 6);
        return 1;
    }
    const double tol = 100 * s.uround * (std::fabs(s.tn) + std::fabs(s.hu));
    const double tp = s.tn - s.hu - tol;
    // Negated so that a NaN in tt is refused too. dky is not written on either error exit.
    if (!((*tt - tp) * (*tt - (s.tn + tol)) <= 0)) {
        const IntegratorMessage number = integMsgInterpolationOutsideStep;
        const double reals[4] = {*tt, tp, s.tn, 0};
        const int32_t ints[4] = {};
        integratorServices().message(number, reals, ints);
        integratorServices().trace("RPDOZ3", 6);
        return 1;
    }
    // Scaled by h, not hu, because the history columns carry powers of h.
    const double sfrac = (*tt - s.tn) / s.h;
    const auto column = [&](int32_t j) { return yh + static_cast<int64_t>(j - 1) * *nyh; };
    // j!/(j-K)! for the column of H^j/j! times the j-th derivative.
    const auto factor = [&](int32_t j) {
        double c = 1;
        // Empty for kk = 0, giving 1; for j = 3, kk = 2 it gives 2 * 3 = 6.
        for (int32_t jj = j - kk + 1; jj <= j; ++jj)
            c *= jj;
        return c;
    };
    double c = factor(nq);
    const double* top = column(nq + 1);
    for (int32_t i = 0; i < n; ++i)
        dky[i] = c * top[i];
    // Horner's scheme from the highest column down; skipped when kk = nq, where the top column
    // alone is the answer.
    for (int32_t j = nq - 1; j >= kk; --j) {
        c = factor(j);
        const double* col = column(j + 1);
        for (int32_t i = 0; i < n; ++i)
            dky[i] = c * col[i] + sfrac * dky[i];
    }
    if (kk > 0) {
        // Column j carries h^j but only j - kk powers went into sfrac, so h^kk is still to be
        // divided out.
        const double r = std::pow(s.h, -kk);
        for (int32_t i = 0; i < n; ++i)
            dky[i] *= r;
    }
    return 0;
}

} // extern "C"
