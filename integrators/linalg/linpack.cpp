// Dense and banded LU with partial pivoting in the LINPACK storage layout,
// and the two unit-stride kernels of the dense routines.  The elimination
// order is fixed (column by column, the same BLAS calls at the same places) so
// that every caller gets bit-identical factors and solutions.  The dense
// routines use the kernels inline: a call per column costs more than the
// arithmetic on small systems, and each element still sees the same
// operations in the same order.
//
// Indexing: the routines are written with 1-based indices as in their
// documentation; A(i, j) and ABD(i, j) below map them onto the column-major
// arrays.  Offsets are computed in 64 bits.
#include "integrators/linalg/linpack.h"

#include "integrators/linalg/blas.h"

namespace {

constexpr int32_t kOne = 1;

inline double* at(double* a, int32_t lda, int32_t i, int32_t j)
{
    return a + (static_cast<int64_t>(j) - 1) * lda + (i - 1);
}
inline const double* at(const double* a, int32_t lda, int32_t i, int32_t j)
{
    return a + (static_cast<int64_t>(j) - 1) * lda + (i - 1);
}

// y(i) := a*x(i) + y(i), i = 1..n; y is left alone when a is zero (even where
// x is not finite).
inline void axpy(int32_t n, double a, const double* x, double* y)
{
    if (a == 0.0)
        return;
    for (int32_t i = 0; i < n; ++i)
        y[i] = a * x[i] + y[i];
}

// The sum of x(i)*y(i), i = 1..n, added up from the first element.
inline double dot(int32_t n, const double* x, const double* y)
{
    double sum = 0.0;
    for (int32_t i = 0; i < n; ++i)
        sum += x[i] * y[i];
    return sum;
}

} // namespace

extern "C" {

void axpy_unit_stride(const int32_t* n, const double* a, const double* x, double* y) { axpy(*n, *a, x, y); }

double dot_unit_stride(const int32_t* n, const double* x, const double* y) { return dot(*n, x, y); }

void dgefa_(double* a, const int32_t* lda, const int32_t* n, int32_t* ipvt, int32_t* info)
{
    const int32_t ld = *lda;
    const int32_t nn = *n;
    *info = 0;
    for (int32_t k = 1; k <= nn - 1; ++k) {
        const int32_t len = nn - k + 1;
        const int32_t l = k - 1 + idamax_(&len, at(a, ld, k, k), &kOne);
        ipvt[k - 1] = l;
        if (*at(a, ld, l, k) == 0.0) {
            *info = k;
            continue;
        }
        if (l != k) {
            const double t = *at(a, ld, l, k);
            *at(a, ld, l, k) = *at(a, ld, k, k);
            *at(a, ld, k, k) = t;
        }
        const double t = -1.0 / *at(a, ld, k, k);
        const int32_t below = nn - k;
        dscal_(&below, &t, at(a, ld, k + 1, k), &kOne);
        for (int32_t j = k + 1; j <= nn; ++j) {
            const double tj = *at(a, ld, l, j);
            if (l != k) {
                *at(a, ld, l, j) = *at(a, ld, k, j);
                *at(a, ld, k, j) = tj;
            }
            axpy(below, tj, at(a, ld, k + 1, k), at(a, ld, k + 1, j));
        }
    }
    if (nn >= 1) {
        ipvt[nn - 1] = nn;
        if (*at(a, ld, nn, nn) == 0.0)
            *info = nn;
    }
}

void dgesl_(const double* a, const int32_t* lda, const int32_t* n, const int32_t* ipvt, double* b,
            const int32_t* job)
{
    const int32_t ld = *lda;
    const int32_t nn = *n;
    if (*job == 0) {
        // Forward elimination with L, then back substitution with U.
        for (int32_t k = 1; k <= nn - 1; ++k) {
            const int32_t l = ipvt[k - 1];
            const double t = b[l - 1];
            if (l != k) {
                b[l - 1] = b[k - 1];
                b[k - 1] = t;
            }
            const int32_t below = nn - k;
            axpy(below, t, at(a, ld, k + 1, k), &b[k]);
        }
        for (int32_t k = nn; k >= 1; --k) {
            b[k - 1] /= *at(a, ld, k, k);
            axpy(k - 1, -b[k - 1], at(a, ld, 1, k), b);
        }
        return;
    }
    // trans(U)*y = b, then trans(L)*x = y.
    for (int32_t k = 1; k <= nn; ++k) {
        const double t = dot(k - 1, at(a, ld, 1, k), b);
        b[k - 1] = (b[k - 1] - t) / *at(a, ld, k, k);
    }
    for (int32_t k = nn - 1; k >= 1; --k) {
        b[k - 1] += dot(nn - k, at(a, ld, k + 1, k), &b[k]);
        const int32_t l = ipvt[k - 1];
        if (l != k) {
            const double t = b[l - 1];
            b[l - 1] = b[k - 1];
            b[k - 1] = t;
        }
    }
}

void dgbfa_(double* abd, const int32_t* lda, const int32_t* n, const int32_t* ml, const int32_t* mu,
            int32_t* ipvt, int32_t* info)
{
    const int32_t ld = *lda;
    const int32_t nn = *n;
    const int32_t nml = *ml;
    const int32_t nmu = *mu;
    const int32_t m = nml + nmu + 1;
    *info = 0;

    // Zero the fill-in rows of the first columns.
    const int32_t j0 = nmu + 2;
    const int32_t j1 = (nn < m ? nn : m) - 1;
    for (int32_t jz = j0; jz <= j1; ++jz) {
        for (int32_t i = m + 1 - jz; i <= nml; ++i)
            *at(abd, ld, i, jz) = 0.0;
    }
    int32_t jz = j1;
    int32_t ju = 0;

    for (int32_t k = 1; k <= nn - 1; ++k) {
        ++jz;
        if (jz <= nn && nml >= 1) {
            for (int32_t i = 1; i <= nml; ++i)
                *at(abd, ld, i, jz) = 0.0;
        }
        const int32_t lm = nml < nn - k ? nml : nn - k;
        const int32_t len = lm + 1;
        int32_t l = m - 1 + idamax_(&len, at(abd, ld, m, k), &kOne);
        ipvt[k - 1] = l + k - m;
        if (*at(abd, ld, l, k) == 0.0) {
            *info = k;
            continue;
        }
        if (l != m) {
            const double t = *at(abd, ld, l, k);
            *at(abd, ld, l, k) = *at(abd, ld, m, k);
            *at(abd, ld, m, k) = t;
        }
        const double t = -1.0 / *at(abd, ld, m, k);
        dscal_(&lm, &t, at(abd, ld, m + 1, k), &kOne);

        const int32_t reach = ju > nmu + ipvt[k - 1] ? ju : nmu + ipvt[k - 1];
        ju = reach < nn ? reach : nn;
        int32_t mm = m;
        for (int32_t j = k + 1; j <= ju; ++j) {
            --l;
            --mm;
            const double tj = *at(abd, ld, l, j);
            if (l != mm) {
                *at(abd, ld, l, j) = *at(abd, ld, mm, j);
                *at(abd, ld, mm, j) = tj;
            }
            daxpy_(&lm, &tj, at(abd, ld, m + 1, k), &kOne, at(abd, ld, mm + 1, j), &kOne);
        }
    }
    if (nn >= 1) {
        ipvt[nn - 1] = nn;
        if (*at(abd, ld, m, nn) == 0.0)
            *info = nn;
    }
}

void dgbsl_(const double* abd, const int32_t* lda, const int32_t* n, const int32_t* ml, const int32_t* mu,
            const int32_t* ipvt, double* b, const int32_t* job)
{
    const int32_t ld = *lda;
    const int32_t nn = *n;
    const int32_t nml = *ml;
    const int32_t m = nml + *mu + 1;
    if (*job == 0) {
        if (nml != 0) {
            for (int32_t k = 1; k <= nn - 1; ++k) {
                const int32_t lm = nml < nn - k ? nml : nn - k;
                const int32_t l = ipvt[k - 1];
                const double t = b[l - 1];
                if (l != k) {
                    b[l - 1] = b[k - 1];
                    b[k - 1] = t;
                }
                daxpy_(&lm, &t, at(abd, ld, m + 1, k), &kOne, &b[k], &kOne);
            }
        }
        for (int32_t k = nn; k >= 1; --k) {
            b[k - 1] /= *at(abd, ld, m, k);
            const int32_t lm = (k < m ? k : m) - 1;
            const int32_t la = m - lm;
            const int32_t lb = k - lm;
            const double t = -b[k - 1];
            daxpy_(&lm, &t, at(abd, ld, la, k), &kOne, &b[lb - 1], &kOne);
        }
        return;
    }
    for (int32_t k = 1; k <= nn; ++k) {
        const int32_t lm = (k < m ? k : m) - 1;
        const int32_t la = m - lm;
        const int32_t lb = k - lm;
        const double t = dot(lm, at(abd, ld, la, k), &b[lb - 1]);
        b[k - 1] = (b[k - 1] - t) / *at(abd, ld, m, k);
    }
    if (nml != 0) {
        for (int32_t k = nn - 1; k >= 1; --k) {
            const int32_t lm = nml < nn - k ? nml : nn - k;
            b[k - 1] += dot(lm, at(abd, ld, m + 1, k), &b[k]);
            const int32_t l = ipvt[k - 1];
            if (l != k) {
                const double t = b[l - 1];
                b[l - 1] = b[k - 1];
                b[k - 1] = t;
            }
        }
    }
}

} // extern "C"
