// Constrained linear least squares: the active-set non-negative least-squares
// solver, the least-distance problems built on its dual, and the quadratic
// subproblem of the optimiser turned into a least-distance problem.  Written
// with 1-based indices through small accessors; offsets in 64 bits.
#include "integrators/optim/least_squares.h"

#include <cmath>
#include <cstring>

#include "integrators/integrator_interface.h"
#include "integrators/linalg/scaled_norm.h"

namespace {

// Column-major 1-based view.
struct Mat {
    double* p;
    int32_t ld;
    // With ld = 5 the element (3, 2) is p[1 * 5 + 2] = p[7]. The column number is widened before
    // the multiplication, so the product itself is a 64-bit one.
    double& operator()(int32_t i, int32_t j) const { return p[(static_cast<int64_t>(j) - 1) * ld + (i - 1)]; }
    double* at(int32_t i, int32_t j) const { return &(*this)(i, j); }
};

struct ConstMat {
    const double* p;
    int32_t ld;
    double operator()(int32_t i, int32_t j) const { return p[(static_cast<int64_t>(j) - 1) * ld + (i - 1)]; }
};

// Reports error `number` with its text for the routine that found it.
int32_t fail(OptimizerError number, const char* text, const char* routine)
{
    integratorServices().optimizerError(number, text, static_cast<int32_t>(std::strlen(text)));
    integratorServices().trace(routine, 6);
    return 1;
}

// For a failure that a called routine has already reported: adds this routine to the trace without
// raising the error a second time.
int32_t passOn(const char* routine)
{
    integratorServices().trace(routine, 6);
    return 1;
}

// householder_step with the scalars by value.
void h12(int32_t mode, int32_t lpivot, int32_t l1, int32_t m, double* u, int32_t iue, double* up, double* c,
         int32_t ice, int32_t icv, int32_t ncv)
{
    householder_step(&mode, &lpivot, &l1, &m, u, &iue, up, c, &ice, &icv, &ncv);
}

double norm2(int32_t n, const double* x, int32_t inc = 1) { return scaled_norm2_byval(n, x, inc); }

} // namespace

// The terms are the pieces RPLDPI cuts from w: the (n + 1) by m dual matrix, two vectors of n + 1
// and two of m. For m = 3 and n = 2 that is 9 + 6 + 6 = 21.
int64_t ldpiWorkLength(int64_t m, int64_t n) { return (m + 2) * (n + 1) + 2 * m; }
// The scalars of the me equality reflections, followed by the RPLDPI work for mi inequalities in
// the n - me unknowns that the equalities leave free.
int64_t ldpcWorkLength(int64_t me, int64_t mi, int64_t n) { return me + (mi + 2) * (n - me + 1) + 2 * mi; }
int64_t llsqWorkLength(int64_t m, int64_t me, int64_t n)
{
    // Bounds count as inequalities, two per variable. The maximum with m + 2n is needed because
    // RPLLSQ first uses w for the constant terms of its m + 2n rows.
    const int64_t mi = m + 2 * n - me;
    const int64_t ldpc = ldpcWorkLength(me, mi, n);
    return ldpc > m + 2 * n ? ldpc : m + 2 * n;
}

extern "C" {

int32_t householder_step(const int32_t* mode, const int32_t* lpivot, const int32_t* l1, const int32_t* m,
                         double* u, const int32_t* iue, double* up, double* c, const int32_t* ice,
                         const int32_t* icv, const int32_t* ncv)
{
    const int32_t lp = *lpivot, first = *l1, last = *m;
    // RPNNLS and RPLDPC rely on this quiet return: when the pivot is the last element, l1 is m +
    // 1, nothing remains to be eliminated and the vector stays as it is.
    if (!(0 < lp && lp < first && first <= last))
        return 0;
    auto U = [u, iue](int32_t j) -> double& { return u[(static_cast<int64_t>(j) - 1) * *iue]; };
    double cl = std::fabs(U(lp));
    if (*mode != 2) {
        for (int32_t j = first; j <= last; ++j)
            cl = std::fmax(std::fabs(U(j)), cl);
        if (cl <= 0.0)
            return 0;
        // Dividing by the largest magnitude keeps the squares from overflowing. For u = (3, 4), cl
        // = 4, sm = 0.5625 + 1 and the length is 4 * 1.25 = 5.
        double sm = (U(lp) / cl) * (U(lp) / cl);
        for (int32_t j = first; j <= last; ++j)
            sm += (U(j) / cl) * (U(j) / cl);
        cl *= std::sqrt(sm);
        // The new pivot gets the sign opposite to the old one, so the subtraction that forms up
        // adds magnitudes and cannot cancel. With u = (3, 4) the pivot becomes -5 and up = 8.
        if (U(lp) > 0.0)
            cl = -cl;
        *up = U(lp) - cl;
        U(lp) = cl;
    } else if (cl <= 0.0) {
        return 0;
    }
    if (*ncv <= 0)
        return 0;
    // The product is negative for a reflection built above (8 * -5 = -40 in that example). Zero or
    // a positive value means there is nothing to apply, and b is the divisor in the loop below.
    const double b = *up * U(lp);
    if (!(b < 0.0))
        return 0;
    for (int32_t k = 1; k <= *ncv; ++k) {
        double* ck = c + (static_cast<int64_t>(k) - 1) * *icv;
        auto C = [ck, ice](int32_t i) -> double& { return ck[(static_cast<int64_t>(i) - 1) * *ice]; };
        // up stands in for the pivot element of u, whose place holds the new pivot. For c = (3, 4)
        // and the reflection above, sm = 3 * 8 + 4 * 4 = 40, divided by b it is -1, and c becomes
        // (-5, 0).
        double sm = C(lp) * *up;
        for (int32_t i = first; i <= last; ++i)
            sm += C(i) * U(i);
        if (sm == 0.0)
            continue;
        sm /= b;
        C(lp) += sm * *up;
        for (int32_t i = first; i <= last; ++i)
            C(i) += sm * U(i);
    }
    return 0;
}

void givens_construct(const double* a, const double* b, double* c, double* s, double* sig)
{
    // RPNNLS passes the same address for a and sig, so both inputs are read before any result is
    // stored.
    const double av = *a, bv = *b;
    // Dividing by the larger value keeps the ratio at most 1 in magnitude. For a = 3 and b = 4 the
    // second branch gives xr = 0.75, yr = 1.25, s = 0.8, c = 0.6 and sig = 5.
    if (std::fabs(av) > std::fabs(bv)) {
        const double xr = bv / av;
        const double yr = std::sqrt(1.0 + xr * xr);
        *c = std::copysign(1.0 / yr, av);
        *s = *c * xr;
        *sig = std::fabs(av) * yr;
    } else if (bv != 0.0) {
        const double xr = av / bv;
        const double yr = std::sqrt(1.0 + xr * xr);
        *s = std::copysign(1.0 / yr, bv);
        *c = *s * xr;
        *sig = std::fabs(bv) * yr;
    } else {
        *sig = 0.0;
        *c = 0.0;
        *s = 1.0;
    }
}

void givens_apply(const double* c, const double* s, double* x, double* y)
{
    const double xv = *x, yv = *y;
    *x = *c * xv + *s * yv;
    *y = *c * yv - *s * xv;
}

int32_t RPNNLS(double* a, const int32_t* mda, const int32_t* m, const int32_t* n, double* b, double* x,
               double* rnorm, double* w, double* z, int32_t* index)
{
    const int32_t mm = *m, nn = *n;
    if (mm <= 0 || nn <= 0)
        return fail(optErrLsqDimension, "Dimension error: M.le.0 or N.le.0", "RPNNLS");
    Mat A{a, *mda};
    // The limit covers the passes of the inner loop summed over the whole solve, not those for one
    // added column.
    const int32_t itmax = 3 * nn;
    int32_t iter = 0;
    int32_t status = 0;
    for (int32_t i = 1; i <= nn; ++i) {
        x[i - 1] = 0.0;
        // index stays a permutation of the columns: positions 1..nsetp are passive, iz1..iz2 are
        // held at zero. At the top of each outer pass iz1 = npp1 = nsetp + 1.
        index[i - 1] = i;
    }
    int32_t iz1 = 1;
    const int32_t iz2 = nn;
    int32_t nsetp = 0, npp1 = 1;
    double up = 0.0;

    // Removes position jj from the passive set, restoring triangular form.
    auto removeFromPassive = [&](int32_t jj) {
        const int32_t i = index[jj - 1];
        x[i - 1] = 0.0;
        // Each later passive column moves one position forward, which leaves one entry below its
        // diagonal; a rotation of rows j - 1 and j clears it. The other columns and b get the same
        // rotation because they must stay transformed by the same Q.
        for (int32_t j = jj + 1; j <= nsetp; ++j) {
            const int32_t ii = index[j - 1];
            index[j - 2] = ii;
            double cc, ss;
            givens_construct(A.at(j - 1, ii), A.at(j, ii), &cc, &ss, A.at(j - 1, ii));
            A(j, ii) = 0.0;
            for (int32_t l = 1; l <= nn; ++l)
                if (l != ii)
                    givens_apply(&cc, &ss, A.at(j - 1, l), A.at(j, l));
            givens_apply(&cc, &ss, &b[j - 2], &b[j - 1]);
        }
        npp1 = nsetp;
        --nsetp;
        --iz1;
        index[iz1 - 1] = i;
    };

    // Solves the triangular system of the passive set into z.
    auto solvePassive = [&]() {
        // Back substitution by columns: jj is the column solved in the previous pass and z[ip] its
        // value. On entry z must hold the transformed b; its first nsetp elements are replaced by
        // the solution.
        int32_t jj = 0;
        for (int32_t ip = nsetp; ip >= 1; --ip) {
            if (ip < nsetp) {
                const double t = -z[ip];
                for (int32_t l = 1; l <= ip; ++l)
                    z[l - 1] += t * A(l, jj);
            }
            jj = index[ip - 1];
            z[ip - 1] /= A(ip, jj);
        }
    };

    while (iz1 <= iz2 && nsetp < mm) {
        // In the transformed system the current fit leaves no residual in rows 1..nsetp, so the
        // dual A'(b - A x) needs just the rows from npp1 on.
        for (int32_t iz = iz1; iz <= iz2; ++iz) {
            const int32_t j = index[iz - 1];
            double sm = 0.0;
            for (int32_t l = npp1; l <= mm; ++l)
                sm += A(l, j) * b[l - 1];
            w[j - 1] = sm;
        }
        // Choose the column with the largest positive dual value that is
        // independent enough of the passive set.
        int32_t iz = 0, j = 0;
        for (;;) {
            double wmax = 0.0;
            int32_t izmax = 0;
            for (int32_t k = iz1; k <= iz2; ++k) {
                const int32_t jk = index[k - 1];
                if (w[jk - 1] > wmax) {
                    wmax = w[jk - 1];
                    izmax = k;
                }
            }
            if (izmax == 0) {
                iz = 0;
                break;
            }
            iz = izmax;
            j = index[iz - 1];
            // Mode 1 with no vectors to transform changes the pivot element and up but leaves the
            // rest of the column, so restoring this one entry undoes a rejected trial.
            const double asave = A(npp1, j);
            h12(1, npp1, npp1 + 1, mm, A.at(1, j), 1, &up, z, 1, 1, 0);
            const double unorm = nsetp > 0 ? norm2(nsetp, A.at(1, j)) : 0.0;
            // The column counts as independent if one hundredth of its new diagonal still changes
            // the norm of the part above it in double arithmetic. volatile forces the sum to be
            // rounded to double before the subtraction.
            volatile double widened = unorm + 0.01 * std::fabs(A(npp1, j));
            if (widened - unorm > 0.0) {
                for (int32_t l = 1; l <= mm; ++l)
                    z[l - 1] = b[l - 1];
                h12(2, npp1, npp1 + 1, mm, A.at(1, j), 1, &up, z, 1, 1, 1);
                // The quotient is the value the new variable would take in the enlarged fit. If it
                // is not positive, the column is put back and its dual value zeroed, so this
                // search moves on to the next candidate.
                if (z[npp1 - 1] / A(npp1, j) > 0.0)
                    break;
            }
            A(npp1, j) = asave;
            w[j - 1] = 0.0;
        }
        if (iz == 0)
            break;

        // Move column j from the active to the passive set.
        for (int32_t l = 1; l <= mm; ++l)
            b[l - 1] = z[l - 1];
        index[iz - 1] = index[iz1 - 1];
        index[iz1 - 1] = j;
        ++iz1;
        nsetp = npp1;
        ++npp1;
        for (int32_t jz = iz1; jz <= iz2; ++jz) {
            const int32_t jj = index[jz - 1];
            h12(2, nsetp, npp1, mm, A.at(1, j), 1, &up, A.at(1, jj), 1, *mda, 1);
        }
        // Below the diagonal the column held the reflection vector, so it can be cleared only
        // after the active columns have been transformed with it.
        if (nsetp != mm)
            for (int32_t l = npp1; l <= mm; ++l)
                A(l, j) = 0.0;
        w[j - 1] = 0.0;

        solvePassive();
        bool failed = false;
        for (;;) {
            if (++iter > itmax) {
                status = fail(optErrLsqIterationLimit, "Iteration count exceeded; more than 3*N iterations",
                              "RPNNLS");
                failed = true;
                break;
            }
            // alpha is the longest step from x towards z that keeps the coefficients non-negative.
            // With x = 2 and z = -2, t = -2 / (-2 - 2) = 0.5 and that coefficient lands on 0. The
            // smallest t decides, and alpha = 1 accepts z.
            double alpha = 1.0;
            int32_t jj = 0;
            for (int32_t ip = 1; ip <= nsetp; ++ip) {
                if (z[ip - 1] <= 0.0) {
                    const int32_t l = index[ip - 1];
                    const double t = -x[l - 1] / (z[ip - 1] - x[l - 1]);
                    if (t < alpha) {
                        alpha = t;
                        jj = ip;
                    }
                }
            }
            for (int32_t ip = 1; ip <= nsetp; ++ip) {
                const int32_t l = index[ip - 1];
                x[l - 1] = alpha * z[ip - 1] + (1.0 - alpha) * x[l - 1];
            }
            if (alpha == 1.0)
                break;

            // Remove every coefficient that reached zero.
            removeFromPassive(jj);
            bool emptied = false;
            for (;;) {
                if (nsetp <= 0) {
                    emptied = true;
                    break;
                }
                int32_t zeroAt = 0;
                // One step can bring several coefficients to zero. The search starts again from
                // the first position after each removal because the removal shifts the positions
                // behind it.
                for (int32_t k = 1; k <= nsetp; ++k)
                    if (x[index[k - 1] - 1] <= 0.0) {
                        zeroAt = k;
                        break;
                    }
                if (zeroAt == 0)
                    break;
                removeFromPassive(zeroAt);
            }
            if (emptied) {
                status = fail(optErrLsqIterationLimit, "Iteration count exceeded; more than 3*N iterations",
                              "RPNNLS");
                failed = true;
                break;
            }
            // The previous solve overwrote z and the rotations changed b, so the right-hand side
            // has to be copied afresh.
            for (int32_t l = 1; l <= mm; ++l)
                z[l - 1] = b[l - 1];
            solvePassive();
        }
        if (failed)
            break;
    }

    *rnorm = 0.0;
    if (npp1 > mm) {
        for (int32_t j = 1; j <= nn; ++j)
            w[j - 1] = 0.0;
    } else {
        *rnorm = norm2(mm - npp1 + 1, &b[npp1 - 1]);
    }
    return status;
}

int32_t RPLDPI(const double* g, const int32_t* ldg, const int32_t* m, const int32_t* n, const double* h,
               double* x, double* xnorm, double* w, int32_t* jw)
{
    const int32_t mm = *m, nn = *n;
    if (nn < 0)
        return fail(optErrLdpDimension, "Dimension error: N is less or equal 0", "RPLDPI");
    for (int32_t j = 0; j < nn; ++j)
        x[j] = 0.0;
    *xnorm = 0.0;
    if (mm == 0)
        return 0;
    ConstMat G{g, *ldg};

    // The dual: an (n + 1) by m non-negative least-squares problem.
    const int32_t rows = nn + 1;
    double* e = w;
    double* f = e + static_cast<int64_t>(rows) * mm;
    double* z = f + rows;
    double* u = z + rows;
    double* dual = u + mm;
    // Column j of the dual matrix is row j of G with h(j) beneath it, and the right-hand side is
    // (0, ..., 0, 1). For G = (1) and h = (2) the column is (1, 2) and the solver returns u = 2 /
    // 5 = 0.4.
    for (int32_t j = 1; j <= mm; ++j) {
        double* col = e + (static_cast<int64_t>(j) - 1) * rows;
        for (int32_t i = 1; i <= nn; ++i)
            col[i - 1] = G(j, i);
        col[nn] = h[j - 1];
    }
    for (int32_t i = 0; i < nn; ++i)
        f[i] = 0.0;
    f[nn] = 1.0;
    double rnorm = 0.0;
    if (RPNNLS(e, &rows, &rows, &mm, f, u, &rnorm, dual, z, jw) != 0)
        return passOn("RPLDPI");
    // A zero residual means some u >= 0 has G'u = 0 and h'u = 1. No x can then satisfy G x >= h,
    // since that would give 0 >= 1.
    if (rnorm <= 0.0)
        return fail(optErrIncompatibleInequalities, "The inequality constraints are incompatible", "RPLDPI");
    double fac = 1.0;
    // fac is the last component of the dual residual. In the example above it is 1 - 2 * 0.4 =
    // 0.2, so x = 0.4 / 0.2 = 2, the smallest x with x >= 2, and the multiplier is 2 as well.
    for (int32_t j = 1; j <= mm; ++j)
        fac -= h[j - 1] * u[j - 1];
    volatile double shifted = 1.0 + fac;
    if (shifted - 1.0 <= 0.0)
        return fail(optErrIncompatibleInequalities, "The inequality constraints are incompatible", "RPLDPI");
    fac = 1.0 / fac;
    for (int32_t j = 1; j <= nn; ++j) {
        double sm = 0.0;
        for (int32_t i = 1; i <= mm; ++i)
            sm += G(i, j) * u[i - 1];
        x[j - 1] = fac * sm;
    }
    *xnorm = norm2(nn, x);
    // The front of w is the dual matrix, no longer needed, and u lies behind it, so this copy does
    // not overwrite an element it has yet to read.
    for (int32_t j = 0; j < mm; ++j)
        w[j] = fac * u[j];
    return 0;
}

int32_t RPLDPC(double* ae, const int32_t* ldae, const int32_t* me, const int32_t* n, double* be, double* g,
               const int32_t* ldg, const int32_t* mi, double* h, double* x, double* xnorm, double* w,
               int32_t* jw)
{
    const int32_t ne = *me, nn = *n, ni = *mi, lde = *ldae, ldgv = *ldg;
    for (int32_t j = 0; j < nn; ++j)
        x[j] = 0.0;
    if (ne == 0) {
        if (ni == 0) {
            *xnorm = 0.0;
            return 0;
        }
        return RPLDPI(g, ldg, mi, n, h, x, xnorm, w, jw) != 0 ? passOn("RPLDPC") : 0;
    }
    // More equalities than unknowns cannot be triangularised (the diagonal
    // would lie outside the matrix): singular.
    if (ne > nn)
        return fail(optErrSingularEqualities, "The matrix AE is singular", "RPLDPC");
    Mat AE{ae, lde};
    Mat G{g, ldgv};

    // Triangularise the equalities from the right: AE K = [L 0].
    for (int32_t i = 1; i <= ne; ++i) {
        const int32_t rest = ne - i;
        // Row i serves as the reflection vector, hence the spacing lde, and is applied to the rows
        // below. w(i) keeps the scalar needed to apply it again to G and x. For the last row the
        // target is merely a valid address.
        h12(1, i, i + 1, nn, AE.at(i, 1), lde, &w[i - 1], rest > 0 ? AE.at(i + 1, 1) : AE.at(i, 1), lde, 1,
            rest);
    }
    for (int32_t i = 1; i <= ne; ++i) {
        if (AE(i, i) == 0.0)
            return fail(optErrSingularEqualities, "The matrix AE is singular", "RPLDPC");
        // Forward substitution with L: the equalities alone fix the first me unknowns in the
        // rotated coordinates.
        double sm = be[i - 1];
        for (int32_t j = 1; j < i; ++j)
            sm -= AE(i, j) * x[j - 1];
        x[i - 1] = sm / AE(i, i);
        be[i - 1] = x[i - 1];
    }
    if (ni > 0) {
        for (int32_t k = 1; k <= ne; ++k)
            h12(2, k, k + 1, nn, AE.at(k, 1), lde, &w[k - 1], G.at(1, 1), ldgv, 1, ni);
        // Moves the share of the fixed unknowns to the right-hand side, which leaves inequalities
        // in the free unknowns.
        for (int32_t i = 1; i <= ni; ++i) {
            double sm = 0.0;
            for (int32_t j = 1; j <= ne; ++j)
                sm += G(i, j) * x[j - 1];
            h[i - 1] -= sm;
        }
        // With me = n no unknown is left, and RPLDPI then amounts to checking that no shifted h(i)
        // is positive.
        const int32_t rest = nn - ne;
        double* gRest = rest > 0 ? G.at(1, ne + 1) : g;
        if (RPLDPI(gRest, ldg, mi, &rest, h, x + ne, xnorm, w + ne, jw) != 0)
            return passOn("RPLDPC");
        for (int32_t i = 1; i <= ne; ++i) {
            double sm = x[i - 1];
            for (int32_t k = 1; k <= ni; ++k)
                sm -= G(k, i) * w[ne + k - 1];
            be[i - 1] = sm;
        }
    }
    // The reflections are undone in reverse order. This has to precede the next loop, which
    // overwrites their scalars in w(1..me) with the equality multipliers found by back
    // substitution with L'.
    for (int32_t i = ne; i >= 1; --i)
        h12(2, i, i + 1, nn, AE.at(i, 1), lde, &w[i - 1], x, 1, 1, 1);
    *xnorm = norm2(nn, x);
    for (int32_t i = ne; i >= 1; --i) {
        double sm = be[i - 1];
        for (int32_t j = i + 1; j <= ne; ++j)
            sm -= AE(j, i) * w[j - 1];
        w[i - 1] = sm / AE(i, i);
    }
    return 0;
}

int32_t RPLLSQ(const int32_t* m, const int32_t* me, const int32_t* lda, const int32_t* n, const int32_t* ldr,
               const double* r, const double* v, const double* a, const double* c, const double* xl,
               const double* xu, double* d, double* e, const int32_t* lde, double* f, double* g2,
               const int32_t* ldg2, double* y, double* w, int32_t* jw)
{
    const int32_t mm = *m, ne = *me, nn = *n;
    ConstMat R{r, *ldr};
    ConstMat A{a, *lda};
    Mat E{e, *lde};
    Mat G2{g2, *ldg2};
    const int32_t rows = mm + 2 * nn;
    if (ne > nn)
        return fail(optErrSingularEqualities, "The matrix AE is singular", "RPLLSQ");

    for (int32_t i = 1; i <= mm; ++i)
        w[i - 1] = c[i - 1];
    for (int32_t i = 1; i <= nn; ++i) {
        w[mm + i - 1] = -xl[i - 1];
        w[mm + nn + i - 1] = xu[i - 1];
    }
    // Row i of E solves x r = (row i of a, or the unit row): forward
    // substitution over the columns.
    auto solveRow = [&](int32_t row, auto rhs) {
        // R is upper triangular, so element j depends on the elements before it. The diagonal of R
        // must be nonzero.
        for (int32_t j = 1; j <= nn; ++j) {
            double sm = rhs(j);
            for (int32_t k = 1; k < j; ++k)
                sm -= E(row, k) * R(k, j);
            E(row, j) = sm / R(j, j);
        }
    };
    for (int32_t i = 1; i <= nn; ++i) {
        solveRow(mm + i, [i](int32_t j) { return j == i ? 1.0 : 0.0; });
        for (int32_t j = 1; j <= nn; ++j)
            E(mm + nn + i, j) = -E(mm + i, j);
    }
    for (int32_t i = 1; i <= mm; ++i)
        solveRow(i, [&A, i](int32_t j) { return A(i, j); });
    for (int32_t i = 1; i <= rows; ++i) {
        double sm = 0.0;
        for (int32_t j = 1; j <= nn; ++j)
            sm += E(i, j) * v[j - 1];
        // With y = R d + v the conditions become E y >= E v - w. For n = 1, R = 2, v = 1 and
        // bounds 0 and 3, the rows are 0.5 y >= 0.5 and -0.5 y >= -3.5, so y lies in 1..7 and d =
        // (y - 1) / 2 in 0..3.
        f[i - 1] = sm - w[i - 1];
    }
    if (ne > 0) {
        for (int32_t i = 1; i <= ne; ++i)
            for (int32_t j = 1; j <= nn; ++j)
                G2(i, j) = E(i, j);
        // Closes the gap left by the equalities. Ascending order matters: each target row has
        // already been copied or moved when it is overwritten. f is not shifted; RPLDPC gets f +
        // me instead.
        for (int32_t i = ne + 1; i <= rows; ++i)
            for (int32_t j = 1; j <= nn; ++j)
                E(i - ne, j) = E(i, j);
    }
    const int32_t mi = rows - ne;
    double xnorm = 0.0;
    if (RPLDPC(g2, ldg2, me, n, f, e, lde, &mi, f + ne, y, &xnorm, w, jw) != 0)
        return passOn("RPLLSQ");
    // Back substitution for R d = y - v, which undoes the change of variables.
    d[nn - 1] = (y[nn - 1] - v[nn - 1]) / R(nn, nn);
    for (int32_t i = nn - 1; i >= 1; --i) {
        double sm = y[i - 1] - v[i - 1];
        for (int32_t j = i + 1; j <= nn; ++j)
            sm -= R(i, j) * d[j - 1];
        d[i - 1] = sm / R(i, i);
    }
    return 0;
}

} // extern "C"
