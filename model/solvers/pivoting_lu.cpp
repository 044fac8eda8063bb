// Weighted partial and full pivoting LU, and the free-variable and
// redundant-equation selections built on them (see pivoting_lu.h).
#include "model/solvers/pivoting_lu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/solvers/lapack_routines.h"
#include "simrun/locale/c_locale.h"
#include "simrun/model_interface.h"

namespace {

// These constants exist as objects because the BLAS and LAPACK routines take every scalar by
// address.
const int32_t kOne = 1;
const double kDoubleOne = 1.0;
const double kMinusOne = -1.0;
const double kZero = 0.0;
// Absolute limit that DGEFF2 applies to the unweighted pivot once it is past the leading rows;
// inside the leading rows any nonzero pivot is taken.
constexpr double kFullPivotThreshold = 1e-8;

// The fourth and seventh words of ModelInfo: set during a numerical
// Jacobian evaluation, and the hand-over of a changed selection.
int32_t& inJacobianWord() { return getModelInfoRecord()[3]; }
int32_t& selectionChangedWord() { return getModelInfoRecord()[6]; }

// A candidate's magnitude, weighted once per set flag.
double weighted(double value, const int32_t* rowflag, const int32_t* colflag)
{
    double v = std::fabs(value);
    // A null flag pointer means no weighting. With both flags set the magnitude is multiplied by
    // pivotWeight twice, so row and column preferences compound.
    if (rowflag != nullptr && *rowflag != 0)
        v *= pivotWeight;
    if (colflag != nullptr && *colflag != 0)
        v *= pivotWeight;
    return v;
}

// Positions are 1-based and a null list is accepted, so the factorisations call this whether or
// not they were given flags.
void exchange(int32_t* flags, int32_t i, int32_t j)
{
    if (flags != nullptr)
        std::swap(flags[i - 1], flags[j - 1]);
}

// Elements 1..n followed through the first p exchanges of piv: flags(e) :=
// 1 when e ends beyond position p.  The flags hold the permutation on the
// way (position -> element), an element's sign marking it a pivot.
void flagBeyond(int32_t p, int32_t n, const int32_t* piv, int32_t* flags)
{
    for (int32_t i = 0; i < n; ++i)
        flags[i] = i + 1;
    // Replays the exchanges in the order they were recorded; another order would give another
    // permutation. Needs p <= n and entries within 1..n.
    for (int32_t j = 0; j < p; ++j)
        std::swap(flags[j], flags[piv[j] - 1]);
    for (int32_t q = 0; q < p; ++q) {
        // Marks are set in the same array that is still being read, so an entry may already be
        // negative. With n = 3 and piv = {2, 2} the list is 2 1 3; element 2 turns slot 2 into -1,
        // which must still be read as element 1. The result -2 -1 3 becomes the flags 0 0 1.
        const int32_t e = std::abs(flags[q]);
        flags[e - 1] = -std::abs(flags[e - 1]);
    }
    for (int32_t i = 0; i < n; ++i)
        flags[i] = flags[i] < 0 ? 0 : 1;
}

// The number of leading recorded steps of piv(1..k); an entry outside j..n
// ends the list like a 0.
int32_t recordedSteps(int32_t k, int32_t n, const int32_t* piv)
{
    int32_t p = 0;
    // p is 0-based, so piv[p] > p says that the 1-based entry is not before its own step. For {2,
    // 2, 0} with n = 3 the count is 2.
    while (p < k && piv[p] > p && piv[p] <= n)
        ++p;
    return p;
}

// The rank-one update of the trailing block after step j (1-based) of an LU.
void trailingUpdate(int32_t m, int32_t n, int32_t j, double* a, int32_t lda)
{
    const auto at = [&](int32_t i, int32_t c) { return a + (i - 1) + static_cast<int64_t>(c - 1) * lda; };
    // Both callers skip the last possible step, so at least one row and one column remain here.
    const int32_t rows = m - j, cols = n - j;
    // Subtracts the multipliers in column j times the pivot row j. The column is walked with
    // stride 1 and the row with stride lda, and the column must already have been divided by the
    // pivot.
    dger_(&rows, &cols, &kMinusOne, at(j + 1, j), &kOne, at(j, j + 1), &lda, at(j + 1, j + 1), &lda);
}

void scaleBelowPivot(int32_t m, int32_t j, double* a, int32_t lda)
{
    double* pivot = a + (j - 1) + static_cast<int64_t>(j - 1) * lda;
    // One division, then multiplications. The callers come here after checking that the pivot is
    // not zero; at j = m there are no rows left and dscal does nothing.
    const double s = 1.0 / *pivot;
    const int32_t rows = m - j;
    dscal_(&rows, &s, pivot + 1, &kOne);
}

// The free variables of a selection of m pivots among n in piv: their unit
// columns in N (leading dimension n), divided by their scale factors.
// flags (n) is scratch.
void fillFreeColumns(int32_t m, int32_t n, const int32_t* piv, int32_t* flags, double* nmat,
                     const double* scale)
{
    // Writes just the single nonzero of a column, so nmat must be zero beforehand. With n = 3, m =
    // 1 and piv = {3}, variables 1 and 2 are free and get columns 1 and 2 in that order; a scale
    // of 4 for variable 2 makes its entry 0.25.
    flagBeyond(std::min(m, n), n, piv, flags);
    int32_t j = 0;
    for (int32_t v = 1; v <= n; ++v) {
        if (flags[v - 1] == 0)
            continue;
        nmat[(v - 1) + static_cast<int64_t>(j) * n] = scale != nullptr ? 1.0 / scale[v - 1] : 1.0;
        ++j;
    }
}

// The previous non-pivots, then the weighted factorisation of the
// transposed constraints into the list piv; returns DGETRF's info.
int32_t refactorTransposed(const double* a, double* w, int32_t m, int32_t n, int32_t* iw, int32_t* piv,
                           const double* scale)
{
    // In the transpose the rows stand for variables, so row pivoting picks the variables that the
    // constraints determine.
    transposeScaled(n, a, w, m, scale);
    // Must precede DGETRF: piv may be the same list as iw, and the old selection would then be
    // overwritten before it could weight the new one. The n flags live in iw + n and are permuted
    // along with the rows.
    markNonPivots(m, n, iw, iw + n);
    int32_t info = 0;
    DGETRF(&n, &m, w, &n, piv, iw + n, &info);
    return info;
}

// Row i (1-based) of the n x n matrix A (leading dimension n) := column j of
// N, transposed.
void rowFromColumn(double* a, int32_t n, int32_t i, const double* nmat, int32_t j)
{
    for (int32_t c = 0; c < n; ++c)
        a[(i - 1) + static_cast<int64_t>(c) * n] = nmat[c + static_cast<int64_t>(j - 1) * n];
}

// The full-pivoting factorisation of a copy of A into the lists rowpiv and
// colpiv, weighted by the previous non-pivots (rows over all m, columns over
// all n).  Returns DGEFF2's info; *kk the number of steps.
int32_t refactorFull(const double* a, double* w, int32_t lda, int32_t m, int32_t n, int32_t r, int32_t k,
                     int32_t* iw, int32_t* rowpiv, int32_t* colpiv, int32_t* kk)
{
    // DGEFF2 rejects a step count above m or n, hence the clamp. The lists in iw stay k entries
    // apart even when fewer steps are taken.
    const int32_t steps = std::min({k, m, n});
    *kk = steps;
    // Copied by column because the leading dimension shrinks from lda to m; A itself is left as it
    // was.
    for (int32_t j = 0; j < n; ++j)
        std::memcpy(w + static_cast<int64_t>(j) * m, a + static_cast<int64_t>(j) * lda, sizeof(double) * m);
    int32_t* rowflags = iw + 2 * k;
    int32_t* colflags = rowflags + m;
    // Both flag lists are taken from the previous selection before DGEFF2 runs, since rowpiv and
    // colpiv may be the very lists in iw.
    markNonPivots(steps, m, iw, rowflags);
    markNonPivots(steps, n, iw + k, colflags);
    int32_t info = 0;
    DGEFF2(&m, &n, &r, &steps, w, &m, rowpiv, colpiv, rowflags, colflags, &info);
    return info;
}

// The argument checks of the partial-pivoting LUs: info 0, or -1 (m), -2
// (n), -4 (lda) handed to the silent error routine.
bool partialPivotingArguments(const char* name, int32_t m, int32_t n, int32_t lda, int32_t* info)
{
    *info = 0;
    if (m < 0)
        *info = -1;
    else if (n < 0)
        *info = -2;
    else if (lda < std::max(1, m))
        *info = -4;
    if (*info == 0)
        return true;
    // The error routine expects the positive argument position, while info keeps the negative one.
    // The trailing 6 is the length of the name, which holds for both callers.
    const int32_t code = -*info;
    xerbla_(name, &code, 6);
    return false;
}

} // namespace

void DGETF2(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv,
            int32_t* rowflags, int32_t* info)
{
    const int32_t M = *m, N = *n, LDA = *lda;
    if (!partialPivotingArguments("DGETF2", M, N, LDA, info))
        return;
    const auto A = [&](int32_t i, int32_t j) -> double& {
        return a[(i - 1) + static_cast<int64_t>(j - 1) * LDA];
    };
    const int32_t steps = std::min(M, N);
    for (int32_t j = 1; j <= steps; ++j) {
        int32_t jp = j;
        // Starting below zero makes the first row a candidate even in a zero column, and the
        // strict comparison keeps the topmost row on ties.
        double best = -1.0;
        for (int32_t i = j; i <= M; ++i) {
            const double v = weighted(A(i, j), rowflags != nullptr ? rowflags + i - 1 : nullptr, nullptr);
            if (v > best) {
                best = v;
                jp = i;
            }
        }
        ipiv[j - 1] = jp;
        // The flag travels with its row, so later steps still weight the right row after the
        // exchange.
        exchange(rowflags, jp, j);
        // The test uses the stored element, not its weighted value. On a zero pivot the column
        // stays unscaled, info keeps the first such step and the factorisation goes on.
        if (A(jp, j) != 0.0) {
            if (jp != j)
                dswap_(n, &A(j, 1), lda, &A(jp, 1), lda);
            scaleBelowPivot(M, j, a, LDA);
        } else if (*info == 0) {
            *info = j;
        }
        // After the last step either no rows or no columns remain, so there is nothing to update.
        if (j < steps)
            trailingUpdate(M, N, j, a, LDA);
    }
}

void DGETRF(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv,
            int32_t* rowflags, int32_t* info)
{
    const int32_t M = *m, N = *n, LDA = *lda;
    if (!partialPivotingArguments("DGETRF", M, N, LDA, info))
        return;
    const int32_t steps = std::min(M, N);
    if (steps == 0)
        return;
    const int32_t ispec = 1, unused = -1;
    // Asks LAPACK for its preferred block size; a block of one, or one covering all steps, makes
    // the unblocked routine do the whole job.
    const int32_t nb = ilaenv_(&ispec, "DGETRF", " ", m, n, &unused, &unused, 6, 1);
    if (nb <= 1 || nb >= steps) {
        DGETF2(m, n, a, lda, ipiv, rowflags, info);
        return;
    }
    const auto at = [&](int32_t i, int32_t j) { return a + (i - 1) + static_cast<int64_t>(j - 1) * LDA; };
    // Works panel by panel: for 10 steps and nb = 4 the panels start at 1, 5 and 9 and are 4, 4
    // and 2 columns wide.
    for (int32_t j = 1; j <= steps; j += nb) {
        const int32_t jb = std::min(steps - j + 1, nb);
        const int32_t rows = M - j + 1;
        int32_t iinfo = 0;
        // Exchanges rows within the panel's columns alone and numbers its pivots from the panel's
        // first row, so the rest of the matrix and the pivot list are brought into line below.
        DGETF2(&rows, &jb, at(j, j), lda, ipiv + j - 1, rowflags != nullptr ? rowflags + j - 1 : nullptr,
               &iinfo);
        // A zero pivot at step 2 of the panel starting at 5 is reported as step 6; the first one
        // found is kept.
        if (*info == 0 && iinfo > 0)
            *info = iinfo + j - 1;
        const int32_t last = std::min(M, j + jb - 1);
        // Turns panel positions into matrix positions, so 3 in the panel starting at 5 becomes 7.
        // This has to happen before dlaswp reads the list.
        for (int32_t i = j; i <= last; ++i)
            ipiv[i - 1] += j - 1;
        const int32_t before = j - 1;
        // Repeats the exchanges on the multipliers left of the panel, so that they stay with their
        // rows.
        dlaswp_(&before, a, lda, &j, &last, ipiv, &kOne);
        if (j + jb <= N) {
            const int32_t after = N - j - jb + 1;
            // The columns to the right need the same exchanges before the triangular solve turns
            // their top jb rows into rows of U.
            dlaswp_(&after, at(1, j + jb), lda, &j, &last, ipiv, &kOne);
            dtrsm_("Left", "Lower", "No transpose", "Unit", &jb, &after, &kDoubleOne, at(j, j), lda,
                   at(j, j + jb), lda, 4, 5, 12, 4);
            if (j + jb <= M) {
                const int32_t below = M - j - jb + 1;
                // Subtracts the panel's multipliers times the new rows of U, leaving the remainder
                // that the next panel factors.
                dgemm_("No transpose", "No transpose", &below, &after, &jb, &kMinusOne, at(j + jb, j), lda,
                       at(j, j + jb), lda, &kDoubleOne, at(j + jb, j + jb), lda, 12, 12);
            }
        }
    }
}

void DGEFF2(const int32_t* m, const int32_t* n, const int32_t* r, const int32_t* k, double* a,
            const int32_t* lda, int32_t* ipiv, int32_t* jpiv, int32_t* rowflags, int32_t* colflags,
            int32_t* info)
{
    const int32_t M = *m, N = *n, K = *k, LDA = *lda;
    *info = 0;
    if (M < 0)
        *info = -1;
    else if (N < 0)
        *info = -2;
    else if (K < 0 || K > M || K > N)
        *info = -3;
    else if (LDA < std::max(1, M))
        *info = -5;
    if (*info != 0) {
        const int32_t code = -*info;
        xerbla_("DGEFF2", &code, 6);
        return;
    }
    if (M == 0 || N == 0 || K == 0)
        return;
    const auto A = [&](int32_t i, int32_t j) -> double& {
        return a[(i - 1) + static_cast<int64_t>(j - 1) * LDA];
    };
    const int32_t steps = std::min(M, N);
    // The leading block of rows that must all be pivots; r is the caller's
    // and is kept within the matrix.
    const int32_t leading = std::min(*r, M);
    for (int32_t i = 1; i <= K; ++i) {
        // The first leading steps search those rows alone, so they are used up before any other.
        // With r = 2 and m = 5, steps 1 and 2 look at rows 1 to 2, and step 3 at rows 3 to 5.
        const int32_t lastRow = i <= leading ? leading : M;
        int32_t row = i, col = i;
        double best = -1.0;
        for (int32_t p = i; p <= lastRow; ++p)
            for (int32_t q = i; q <= N; ++q) {
                const double v = weighted(A(p, q), rowflags != nullptr ? rowflags + p - 1 : nullptr,
                                          colflags != nullptr ? colflags + q - 1 : nullptr);
                if (v > best) {
                    best = v;
                    row = p;
                    col = q;
                }
            }
        // Recorded even if the pivot is then rejected; the callers in this file count the steps
        // before info as the rank and disregard the entries from info on.
        ipiv[i - 1] = row;
        jpiv[i - 1] = col;
        exchange(rowflags, row, i);
        exchange(colflags, col, i);
        const double pivot = A(row, col);
        // A leading row may pivot on any nonzero value, while a later row counts as dependent when
        // its best remaining element is at most 1e-8.
        const bool accepted = i <= leading ? pivot != 0.0 : std::fabs(pivot) > kFullPivotThreshold;
        if (accepted) {
            // Whole rows and whole columns are exchanged, including the parts already factored, so
            // the multipliers and U stay aligned with the recorded lists.
            if (row != i)
                dswap_(n, &A(i, 1), lda, &A(row, 1), lda);
            if (col != i)
                dswap_(m, &A(1, i), &kOne, &A(1, col), &kOne);
            scaleBelowPivot(M, i, a, LDA);
        } else if (*info == 0) {
            *info = i;
        }
        // The bound is min(M, N), not K: when K is smaller, the block left after step K is still
        // updated.
        if (i < steps)
            trailingUpdate(M, N, i, a, LDA);
    }
}

void markNonPivots(int32_t k, int32_t n, const int32_t* piv, int32_t* flags)
{
    if (n <= 0)
        return;
    std::memset(flags, 0, sizeof(int32_t) * n);
    // A leading 0 means no selection has been recorded. All flags then stay 0 and the next
    // factorisation is unweighted, whereas zero recorded steps passed to flagBeyond would flag
    // every element.
    if (k <= 0 || piv[0] == 0)
        return;
    flagBeyond(recordedSteps(k, n, piv), n, piv, flags);
}

void markNonPivotRowsColumns(int32_t /*unused*/, int32_t k, int32_t columns, int32_t rows,
                             const int32_t* rowpiv, const int32_t* colpiv, int32_t* rowflags,
                             int32_t* colflags)
{
    // The sizes arrive with columns before rows, the lists with rows before columns.
    markNonPivots(k, rows, rowpiv, rowflags);
    markNonPivots(k, columns, colpiv, colflags);
}

void transposeScaled(int32_t n, const double* a, double* w, int32_t m, const double* scale)
{
    // Column i of w receives row i of A, each entry divided by the scale of its variable, which
    // must not be zero.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < n; ++j) {
            const double v = a[i + static_cast<int64_t>(j) * n];
            w[j + static_cast<int64_t>(i) * n] = scale != nullptr ? v / scale[j] : v;
        }
    if (scale == nullptr)
        return;
    // Damps each variable's row by one plus its absolute sum: 3 and -1 give a sum of 4 and become
    // 0.6 and -0.2. The 1 keeps a zero row from dividing by zero. Without scale factors the plain
    // transpose is used.
    for (int32_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int32_t i = 0; i < m; ++i)
            sum += std::fabs(w[j + static_cast<int64_t>(i) * n]);
        for (int32_t i = 0; i < m; ++i)
            w[j + static_cast<int64_t>(i) * n] /= 1.0 + sum;
    }
}

void selectFreeVariables(const double* a, double* w, int32_t m, int32_t c, int32_t n, int32_t* iw,
                         double* nmat, const double* scale)
{
    // On a zero pivot nmat keeps its previous contents, although the list in iw has already been
    // replaced.
    if (refactorTransposed(a, w, m, n, iw, iw, scale) != 0)
        return;
    // Clears n - c columns while n - m are filled afterwards, so c must not exceed m for each
    // filled column to start from zero.
    if (n > c)
        std::memset(nmat, 0, sizeof(double) * static_cast<size_t>(n) * static_cast<size_t>(n - c));
    fillFreeColumns(m, n, iw, iw + n, nmat, scale);
}

void selectFreeVariablesUnscaled(const double* a, double* w, int32_t m, int32_t c, int32_t n, int32_t* iw,
                                 double* nmat)
{
    selectFreeVariables(a, w, m, c, n, iw, nmat, nullptr);
}

int32_t freeSelectionChanged(const double* a, double* w, int32_t m, int32_t n, int32_t* iw,
                             const double* nmat, const double* scale)
{
    // During a numerical Jacobian the selection is reported as unchanged, so perturbed values
    // cannot cause a switch between columns.
    if (inJacobianWord() != 0)
        return 0;
    // The trial goes to a third block of n entries, leaving the recorded selection in iw intact;
    // it still supplies the weights.
    int32_t* tested = iw + 2 * n;
    std::memcpy(tested, iw, sizeof(int32_t) * n);
    // A singular trial counts as a change.
    if (refactorTransposed(a, w, m, n, iw, tested, scale) != 0)
        return 1;
    if (n <= m)
        return 0;
    int32_t* free = iw + n; // the flags, spent by the factorisation
    flagBeyond(m, n, tested, free);
    int32_t j = 0;
    for (int32_t v = 1; v <= n; ++v) {
        if (free[v - 1] == 0)
            continue;
        // Free variables are taken in ascending order, as when N was filled, so the j-th must have
        // a nonzero in column j. With n = 3, a move of the single pivot from 3 to 1 makes 2 and 3
        // free, and N(2,1) = 0 reveals it.
        if (nmat[(v - 1) + static_cast<int64_t>(j) * n] == 0.0)
            return 1;
        ++j;
    }
    return 0;
}

int32_t freeSelectionChangedUnscaled(const double* a, double* w, int32_t m, int32_t n, int32_t* iw,
                                     const double* nmat)
{
    return freeSelectionChanged(a, w, m, n, iw, nmat, nullptr);
}

void augmentSelection(double* a, double* w, double* q, int32_t m0, int32_t /*unused*/, int32_t n, int32_t* iw,
                      double* nmat, const double* x, double* y)
{
    // The current number of constraint rows, which compactRows leaves at this position when its
    // lda is n.
    const int32_t m = iw[3 * n];
    selectFreeVariablesUnscaled(a, w, m, m0, n, iw, nmat);
    const int32_t columns = n - m0;
    // y becomes N transposed times x, one value per free variable. The columns past n - m were
    // cleared and give 0.
    if (columns > 0)
        dgemv_("T", &n, &columns, &kDoubleOne, nmat, &n, x, &kOne, &kZero, y, &kOne, 1);
    // Fills the system up to n rows: each added row picks out one free variable and its right-hand
    // side is that variable's value from x.
    for (int32_t i = m + 1; i <= n; ++i) {
        rowFromColumn(a, n, i, nmat, i - m);
        q[i - 1] = y[i - m - 1];
    }
}

void augmentSelectionUpdated(double* a, double* w, double* q, int32_t m0, int32_t m1, int32_t n, int32_t* iw,
                             double* nmat, const double* x, double* y, double* marks)
{
    int32_t f = m0;
    for (int32_t k = m0 + 1; k <= m1; ++k) {
        if (iw[3 * n + k] == 0)
            continue;
        // f follows the row's place after compaction. With m0 = 2, row 3 unflagged and row 4
        // flagged, candidate 4 is found in row 3 of A.
        ++f;
        double& mark = marks[k - m0 - 1];
        if (mark == 0.0)
            continue;
        double s = 0.0;
        for (int32_t j = 0; j < n; ++j)
            s += a[(f - 1) + static_cast<int64_t>(j) * n] * x[j];
        // A row whose product with x is zero loses its mark. The product goes into the second half
        // of marks, at the same offset, and into q.
        if (s == 0.0)
            mark = 0.0;
        marks[m1 - m0 + k - m0 - 1] = s;
        q[f - 1] = s;
    }
    augmentSelection(a, w, q, m0, m1, n, iw, nmat, x, y);
}

void augmentSelectionChecked(double* a, double* w, double* q, int32_t /*unused*/, int32_t b, int32_t n,
                             int32_t* iw, const double* nmat, const double* xs)
{
    const int32_t m = iw[3 * n];
    // The change is just signalled through the shared word; nmat is not altered, and the rows and
    // values below still follow the old selection.
    if (freeSelectionChangedUnscaled(a, w, m, n, iw, nmat) == 1)
        selectionChangedWord() = 1;
    // With m equal to b the rows of A are left as they stand and q alone is refreshed.
    if (m != b)
        for (int32_t i = m + 1; i <= n; ++i)
            rowFromColumn(a, n, i, nmat, i - m);
    for (int32_t i = m + 1; i <= n; ++i)
        q[i - 1] = xs[i - m - 1];
}

void analyseRedundantSystem(const double* a, double* w, int32_t lda, int32_t m, int32_t n, int32_t r,
                            int32_t k, int32_t* iw, int32_t* outflags, double* nmat, const double* x,
                            double* y)
{
    int32_t steps = 0;
    const int32_t info = refactorFull(a, w, lda, m, n, r, k, iw, iw, iw + k, &steps);
    // A failure within the first r steps, or a negative info for a bad argument, is an error; a
    // rejected pivot after them merely means redundant equations.
    if (info != 0 && info <= r) {
        char text[100];
        if (info < 1)
            sprintfC(text, "Internal error for redundant system argument=%d\n", info);
        else
            sprintfC(text, "Redundant linear system was too singular, rank=%d\n", info - 1);
        modelError(text);
    }
    int32_t rank = steps;
    if (info > 0) {
        rank = info - 1;
        // Clears the steps from the rejected one on, so the next call does not take them for
        // recorded pivots. For k = 3 and info = 3 the rank is 2 and the third entry of both lists
        // becomes 0.
        for (int32_t j = info; j <= k; ++j) {
            iw[j - 1] = 0;
            iw[k + j - 1] = 0;
        }
    }
    // outflags holds m row flags followed by n column flags, the layout that selectRows and
    // pivotSelectionChangedFull read.
    flagBeyond(rank, m, iw, outflags);
    flagBeyond(rank, n, iw + k, outflags + m);
    if (nmat == nullptr)
        return;
    int32_t j = 0;
    for (int32_t column = 1; column <= n; ++column) {
        if (outflags[m + column - 1] == 0)
            continue;
        double* unit = nmat + static_cast<int64_t>(j) * n;
        std::memset(unit, 0, sizeof(double) * n);
        unit[column - 1] = 1.0;
        ++j;
    }
    // y receives the current x of each free column, in the order of the unit columns.
    if (j > 0)
        dgemv_("T", &n, &j, &kDoubleOne, nmat, &n, x, &kOne, &kZero, y, &kOne, 1);
}

int32_t pivotSelectionChangedFull(const double* a, double* w, int32_t lda, int32_t m, int32_t n, int32_t r,
                                  int32_t k, int32_t* iw, const int32_t* expected)
{
    if (inJacobianWord() != 0)
        return 0;
    // iw holds the two recorded lists of k, then m row and n column flags, then the two trial
    // lists: 4k + m + n entries. The recorded lists survive the trial.
    int32_t* rowpiv = iw + 2 * k + m + n;
    int32_t* colpiv = rowpiv + k;
    std::memcpy(rowpiv, iw, sizeof(int32_t) * k);
    std::memcpy(colpiv, iw + k, sizeof(int32_t) * k);
    int32_t steps = 0;
    const int32_t info = refactorFull(a, w, lda, m, n, r, k, iw, rowpiv, colpiv, &steps);
    // The condition that analyseRedundantSystem raises as an error is here just reported as a
    // change.
    if (info != 0 && info <= r)
        return 1;
    const int32_t rank = info > 0 ? info - 1 : steps;
    int32_t expectedRows = 0;
    for (int32_t i = 0; i < m; ++i)
        expectedRows += expected[i] != 0 ? 1 : 0;
    // Compares ranks through the number of redundant rows: with m = 3 and rank 2 exactly one row
    // must be flagged.
    if (expectedRows != m - rank)
        return 1;
    // The flags are spent by the factorisation: they receive the new non-pivots.
    int32_t* rowflags = iw + 2 * k;
    int32_t* colflags = rowflags + m;
    flagBeyond(rank, m, rowpiv, rowflags);
    flagBeyond(rank, n, colpiv, colflags);
    // One direction is enough for the rows: their number already agrees, so if each new non-pivot
    // was expected, the two sets are equal.
    for (int32_t i = 0; i < m; ++i)
        if (rowflags[i] != 0 && expected[i] != 1)
            return 1;
    for (int32_t j = 0; j < n; ++j)
        if (colflags[j] != 0 && expected[m + j] != 1)
            return 1;
    return 0;
}

namespace {

// Copies the unflagged rows of A (k x n) to the first rows of B, then unit
// rows for the flagged columns; returns the number of rows copied.  Rows
// move only up, so A and B may be the same matrix (lda == ldb).  Without
// enough flagged columns the remaining rows are zero.
int32_t selectRows(const double* a, int32_t lda, double* b, int32_t ldb, int32_t k, int32_t n,
                   const int32_t* flags)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < k && kept < n; ++i) {
        if (flags[i] != 0)
            continue;
        for (int32_t j = 0; j < n; ++j)
            b[kept + static_cast<int64_t>(j) * ldb] = a[i + static_cast<int64_t>(j) * lda];
        ++kept;
    }
    int32_t q = 0;
    // Each added row takes the next flagged column, in ascending order. With k = n = 3, row flags
    // 0 0 1 and column flags 0 1 0, rows 1 and 2 are copied and row 3 becomes 0 1 0.
    for (int32_t row = kept; row < n; ++row) {
        while (q < n && flags[k + q] == 0)
            ++q;
        for (int32_t j = 0; j < n; ++j)
            b[row + static_cast<int64_t>(j) * ldb] = j == q ? 1.0 : 0.0;
        ++q;
    }
    return kept;
}

// Moves the rows m0+1..n of A whose flag is set up to m0+1, m0+2, ...,
// q (may be null) with them.
void moveFlaggedRows(double* a, double* q, int32_t m0, int32_t n, int32_t lda, const int32_t* rowFlag)
{
    int32_t to = m0;
    for (int32_t i = m0; i < n; ++i) {
        if (rowFlag[i + 1] == 0)
            continue;
        // The target is never below the source, so no row is overwritten before it has been read.
        // Rows behind the last target keep their old contents.
        if (to != i) {
            for (int32_t j = 0; j < lda; ++j)
                a[to + static_cast<int64_t>(j) * lda] = a[i + static_cast<int64_t>(j) * lda];
            if (q != nullptr)
                q[to] = q[i];
        }
        ++to;
    }
}

// With recompute 0 the flags and count of an earlier call are reused, so A is compacted in the
// pattern found then.
void compactRows(int32_t recompute, double* a, double* q, int32_t m0, int32_t n, int32_t lda, int32_t* iw,
                 double* marks)
{
    // count at rowFlag[0], the flag of row i at rowFlag[i]
    int32_t* rowFlag = iw + 3 * static_cast<int64_t>(lda);
    if (recompute != 0) {
        // The first m0 rows count as present without being examined.
        rowFlag[0] = m0;
        for (int32_t i = m0 + 1; i <= n; ++i) {
            int32_t nonZero = 0;
            for (int32_t j = 0; j < lda && nonZero == 0; ++j)
                nonZero = a[(i - 1) + static_cast<int64_t>(j) * lda] != 0.0 ? 1 : 0;
            // Must come before the flag is overwritten: the mark is 1 exactly for a row that was
            // zero at the last recompute and is not now.
            if (marks != nullptr)
                marks[i - m0 - 1] = nonZero != 0 && rowFlag[i] == 0 ? 1.0 : 0.0;
            rowFlag[i] = nonZero;
            rowFlag[0] += nonZero;
        }
        // The second half is cleared for the products that augmentSelectionUpdated stores there.
        if (marks != nullptr)
            for (int32_t i = n - m0; i < 2 * (n - m0); ++i)
                marks[i] = 0.0;
    }
    if (rowFlag[0] != n)
        moveFlaggedRows(a, q, m0, n, lda, rowFlag);
}

} // namespace

void buildSelectedMatrix(const double* a, int32_t lda, double* b, int32_t ldb, int32_t k, int32_t n,
                         const int32_t* flags)
{
    selectRows(a, lda, b, ldb, k, n, flags);
}

void buildSelectedSquare(const double* a, double* b, int32_t lda, int32_t k, int32_t n, const int32_t* flags)
{
    selectRows(a, lda, b, n, k, n, flags);
}

int32_t buildSelectedSystemInPlace(double* a, double* b, const double* values, int32_t lda, int32_t k,
                                   int32_t n, const int32_t* flags)
{
    // Compacting A onto itself works because selectRows moves rows upward and adds the unit rows
    // after the last copy.
    const int32_t kept = selectRows(a, lda, a, lda, k, n, flags);
    // Null values are acceptable only if the kept rows fill the system, as there would be no
    // right-hand side for the unit rows.
    if (values == nullptr && kept < n)
        modelError("Unexpected loss of rank for linear system.");
    int32_t to = 0;
    for (int32_t i = 0; i < k && to < kept; ++i)
        if (flags[i] == 0)
            b[to++] = b[i];
    // The values follow the flagged columns in ascending order, matching the unit rows and the y
    // of analyseRedundantSystem.
    for (int32_t i = kept; i < n; ++i)
        b[i] = values[i - kept];
    return n;
}

void compactSelectedRhs(int32_t k, int32_t n, double* out, const int32_t* flags, const double* b,
                        const double* s, const double* x, const double* d)
{
    // c is the 1-based next position in out. With k = n = 3 and flags 0 1 0, out takes b(1) and
    // b(3), c ends at 3, and out(3) is the first column of s times x, minus d(1).
    int32_t c = 1;
    for (int32_t j = 0; j < k; ++j)
        if (flags[j] == 0)
            out[c++ - 1] = b[j];
    // Without s the positions after the kept values are left unwritten.
    if (s == nullptr)
        return;
    for (int32_t i = c; i <= n; ++i) {
        const double* column = s + static_cast<int64_t>(i - c) * n;
        double sum = 0.0;
        for (int32_t j = 0; j < n; ++j)
            sum += column[j] * x[j];
        out[i - 1] = sum - d[i - c];
    }
}

void compactZeroRows(int32_t recompute, double* a, const void* /*unused1*/, const void* /*unused2*/,
                     int32_t m0, int32_t n, int32_t lda, int32_t* iw)
{
    compactRows(recompute, a, nullptr, m0, n, lda, iw, nullptr);
}

void compactZeroRowsRhs(int32_t recompute, double* a, const void* /*unused1*/, double* q, int32_t m0,
                        int32_t n, int32_t lda, int32_t* iw, const void* /*unused2*/, double* marks)
{
    compactRows(recompute, a, q, m0, n, lda, iw, marks);
}
