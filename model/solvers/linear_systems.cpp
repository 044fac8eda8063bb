// Linear systems of the model: the cascade LU -> pivoted QR with rank
// estimation -> minimum-norm solution, its two cores (with held factors, and
// once), their reports, the reverse-communication entry and the LINPACK entry.
//
// Layout of the work array of factorSolveLinearSystem (n*(n + 6) doubles,
// 0-based offsets):
//   0 .. n^2-1        the copy of A (leading dimension n), later its factors
//   n^2 ..            QR reflector scalars (before that: dgecon scratch, 4n)
//   n^2 + n ..        scalars of the trapezoidal reduction (dgeqpf scratch)
//   n^2 + 2n ..       smallest-singular-vector estimate; later the marks of
//                     the back permutation and the residual
//   n^2 + 3n ..       largest-singular-vector estimate; later the saved b
//   n^2 + 4n ..       row scale factors
//   n^2 + 5n ..       column scale factors
// and of iw: the LU row pivots or the QR column permutation, then the rank.
#include "model/solvers/linear_systems.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "integrators/linalg/linpack.h"
#include "model/solvers/lapack_routines.h"
#include "simrun/locale/c_locale.h"
#include "simrun/model_interface.h"

namespace {

// The Fortran routines take every argument by reference, so the constants 1 and 1.0 need an
// address.
const int32_t kOne = 1;
const double kDoubleOne = 1.0;
constexpr double kMachinePrecision = 0x1p-52;

// A component that no solution may hold: NaN or of magnitude at least the
// largest finite double.
bool notFinite(double v) { return std::isnan(v) || std::fabs(v) >= DBL_MAX; }

// The names of the reports: the first 140 characters, and "..." when cut.
const char* nameEllipsis(const char* name) { return std::strlen(name) > 140 ? "..." : ""; }

void printLine(int32_t level, const char* text)
{
    msgtxtl_(level, text, static_cast<int32_t>(std::strlen(text)));
}
void printReal(int32_t level, const char* text, const double* value)
{
    msgdbll_(level, text, value, static_cast<int32_t>(std::strlen(text)));
}
void printInteger(int32_t level, const char* text, const int32_t* value)
{
    // msgint_ takes no level argument, so a plain message goes through it and every other level
    // through msgintl_.
    if (level == msgPlain)
        msgint_(text, value, static_cast<int32_t>(std::strlen(text)));
    else
        msgintl_(level, text, value, static_cast<int32_t>(std::strlen(text)));
}

// A plain model message "<what> component %ld of system %ld is %e".
void reportComponent(const char* format, int32_t index, int32_t systemNumber, double value)
{
    // The format must take two %ld and then one %e, in the order index, system number, value; the
    // casts to long match %ld.
    char line[200];
    sprintfC(line, format, static_cast<long>(index), static_cast<long>(systemNumber), value);
    modelMessage(line);
}

// Copies column by column because lda may exceed n. The copy is dense with leading dimension n, so
// offsets in it use n, never lda.
void copyMatrix(int32_t n, const double* a, int32_t lda, double* copy)
{
    for (int32_t j = 0; j < n; ++j)
        std::memcpy(copy + static_cast<size_t>(j) * n, a + static_cast<size_t>(j) * lda, sizeof(double) * n);
}

// Rank of the triangle R (n x n, leading dimension ldr) of a pivoted QR by
// incremental condition estimation; xmin and xmax (n each) hold the
// estimates.  A column counts only while the largest singular value
// estimate is above 0, so the zero matrix has rank 0.
//   once rule: stop at the first column whose estimate falls below tol.
//   held rule: stop when it falls below machine precision (*kEps: the
//   columns before that); the accepted rank grows only while no column has
//   failed the tol test.
int32_t estimateRank(int32_t n, const double* r, int32_t ldr, double* xmin, double* xmax, double tol,
                     bool onceRule, int32_t* kEps)
{
    // The leading 1 x 1 triangle has the single singular value |r11| and the singular vector (1),
    // which starts both estimates. n must be at least 1, since r[0] is read unconditionally.
    double smin = std::fabs(r[0]), smax = smin;
    xmin[0] = 1.0;
    xmax[0] = 1.0;
    // Column pivoting puts the column of largest norm first, so r11 = 0 means a zero matrix. The
    // loop then starts at column 0 with empty vectors.
    int32_t k = r[0] != 0.0 ? 1 : 0;
    int32_t i = k;
    const int32_t jobLargest = 1, jobSmallest = 2;
    while (i < n) {
        const double* w = r + static_cast<size_t>(i) * ldr;
        const double gamma = w[i];
        double sminpr, s1, c1, smaxpr, s2, c2;
        // Extends both estimates from the leading i columns to i + 1: w holds the i entries above
        // the diagonal and gamma the diagonal entry. i doubles as the vector length, so it must
        // not be advanced before both calls.
        dlaic1_(&jobSmallest, &i, xmin, &smin, w, &gamma, &sminpr, &s1, &c1);
        dlaic1_(&jobLargest, &i, xmax, &smax, w, &gamma, &smaxpr, &s2, &c2);
        if (onceRule) {
            // The negated comparison also stops on a NaN estimate. Under this rule i and k advance
            // together, so *kEps equals the returned rank.
            if (!(smaxpr > 0.0) || sminpr < tol * smaxpr)
                break;
            ++k;
        } else {
            if (sminpr < smaxpr * kMachinePrecision)
                break;
            // Once a column fails the tol test, i runs ahead of k and the rank stays frozen, even
            // if a later column would pass. With tol = 1e-12 and R = diag(1, 1e-14, 1e-15), column
            // 2 fails and k stays 1, but both small ratios exceed 2.2e-16, so i reaches 3 and
            // *kEps is 3.
            if (smaxpr > 0.0 && sminpr >= tol * smaxpr && i == k)
                ++k;
        }
        // The singular vector estimate for i + 1 columns is the old one times s with c appended.
        // The next dlaic1_ call reads these vectors, so they must be brought up to date for each
        // accepted column.
        for (int32_t j = 0; j < i; ++j) {
            xmin[j] *= s1;
            xmax[j] *= s2;
        }
        xmin[i] = c1;
        xmax[i] = c2;
        smin = sminpr;
        smax = smaxpr;
        ++i;
    }
    *kEps = i;
    return k;
}

// Moves every component of b (and its flag) from position j to variable
// jpvt(j), cycle by cycle; marks (n) records the positions already moved.
void permuteToVariables(int32_t n, const int32_t* jpvt, double* b, int32_t* flags, double* marks)
{
    // A mark of 1.0 means the position has not been moved yet. The marks live in a separate array
    // so that jpvt stays intact, because held factors use the same permutation again for later
    // right-hand sides.
    for (int32_t i = 0; i < n; ++i)
        marks[i] = 1.0;
    for (int32_t i = 0; i < n; ++i) {
        if (marks[i] != 1.0 || jpvt[i] == i + 1)
            continue;
        // Walks one cycle, carrying the displaced value along. With jpvt = (2, 3, 1), b1 goes to
        // place 2, b2 to place 3, and the walk stops at position 3, whose target is the start; b3
        // is then stored in place 1, giving (b3, b1, b2).
        int32_t k = i;
        double value = b[k];
        int32_t flag = flags[k];
        for (;;) {
            const int32_t to = jpvt[k] - 1;
            const double nextValue = b[to];
            const int32_t nextFlag = flags[to];
            b[to] = value;
            flags[to] = flag;
            marks[k] = 0.0;
            value = nextValue;
            flag = nextFlag;
            k = to;
            if (jpvt[k] == i + 1)
                break;
        }
        b[i] = value;
        flags[i] = flag;
        marks[k] = 0.0;
    }
}

// The minimum-norm solution from the complete orthogonal factors of a (lda)
// for the rotated right-hand side b, whose components beyond the rank k are
// already 0 and flagged: the triangle, the transformations of the
// trapezoidal reduction (scalars tauz), the move to the variables.
void minimumNormSolution(int32_t n, const double* a, int32_t lda, const double* tauz, const int32_t* jpvt,
                         int32_t k, double* b, int32_t* flags, double* marks, double* scratch)
{
    if (k == 0)
        return;
    // Solves only with the leading k x k triangle. The components of b behind k are not touched
    // and must be 0 on entry, or the result would not have minimum norm.
    dtrsm_("Left", "Upper", "No transpose", "Non-unit", &k, &kOne, &kDoubleOne, a, &lda, b, &n, 4, 5, 12, 8);
    if (k < n) {
        // Each transformation combines component i with the n - k trailing ones, hence n - k + 1
        // rows. Its vector lies along row i of a from column k on, which is why the stride is lda.
        // For n = 5 and k = 3 each one acts on 3 components.
        const int32_t rows = n - k + 1;
        for (int32_t i = 0; i < k; ++i)
            dlatzm_("Left", &rows, &kOne, a + i + static_cast<size_t>(k) * lda, &lda, tauz + i, b + i, b + k,
                    &n, scratch, 4);
    }
    // This comes last because the triangle and the transformations work in pivoted column order.
    // The marks are set only here, after scratch has served its purpose, so a caller may pass the
    // same array for both.
    permuteToVariables(n, jpvt, b, flags, marks);
}

// b := Q^T * b with the n reflectors of dgeqpf held in a (lda) and tau.
void applyQTranspose(int32_t n, const double* a, int32_t lda, const double* tau, double* b, double* scratch)
{
    // The reflectors lie below the diagonal of a. The trapezoidal reduction changes only entries
    // on and above it, so Q^T can be applied before or after dtzrqf_.
    int32_t info = 0;
    dorm2r_("Left", "Transpose", &n, &kOne, &n, a, &lda, tau, b, &n, scratch, &info, 4, 9);
}

int32_t scalingBits(char equed)
{
    // dlaqge_ may find scaling not worthwhile and return 'N', which gives no bits. The solve phase
    // must therefore consult the state word and not the requested mode.
    switch (equed) {
    case 'B':
        return lsRowsScaled | lsColumnsScaled;
    case 'C':
        return lsColumnsScaled;
    case 'R':
        return lsRowsScaled;
    default:
        return 0;
    }
}

// The parts of the work array of factorSolveLinearSystem.
struct HeldWork {
    // Pointers into the caller's work array; nothing is owned here. The array must survive between
    // calls as long as the state word says that factors are held.
    double *copy, *tau, *tauz, *low, *high, *rs, *cs;
    HeldWork(double* work, int32_t n)
    {
        copy = work;
        // The product is formed in size_t because n * n exceeds the int32_t range from n = 46341
        // on.
        tau = copy + static_cast<size_t>(n) * n;
        tauz = tau + n;
        low = tauz + n;
        high = low + n;
        rs = high + n;
        cs = rs + n;
    }
};

// Step 2 of factorSolveLinearSystem: factors A into the work arrays and sets
// the state word.  forcedRank >= 0 takes that rank without estimation.
// Returns whether the rank was determined here; *kEps its numerical rank.
bool factorHeld(int32_t mode, const double* a, int32_t lda, int32_t n, double tol, int32_t* iw,
                const HeldWork& w, int32_t* flags, int32_t* state, int32_t forcedRank, int32_t* kEps)
{
    // All factoring happens in the copy, so the caller's A stays unchanged; the residual test
    // needs it afterwards.
    copyMatrix(n, a, lda, w.copy);
    int32_t scaling = 0;
    bool zeroLine = false;
    double rowcnd = 0, colcnd = 0, amax = 0;
    int32_t info = 0;
    char equed = 'N';
    if (mode & lsEquilibrate) {
        dgeequ_(&n, &n, a, &lda, w.rs, w.cs, &rowcnd, &colcnd, &amax, &info);
        if (info == 0) {
            dlaqge_(&n, &n, w.copy, &n, w.rs, w.cs, &rowcnd, &colcnd, &amax, &equed, 1);
            scaling = scalingBits(equed);
        } else {
            // A row or column that is exactly zero makes A singular for certain, so LU is skipped
            // and A goes unscaled to the pivoted QR.
            zeroLine = true;
        }
    }
    const bool tryLU = (mode & lsNoLU) == 0 && !zeroLine;
    if (tryLU) {
        // The norm has to be taken before dgetrf_ overwrites the copy, since dgecon_ needs the
        // norm of the unfactored matrix.
        const double anorm = dlange_("1", &n, &n, w.copy, &n, w.tau, 1);
        dgetrf_(&n, &n, w.copy, &n, iw, &info);
        if (info == 0) {
            double rcond = 0;
            // The flags serve as integer scratch here and are cleared straight after. The 4n
            // doubles starting at tau end just before the row scales, which must survive for the
            // solve.
            dgecon_("1", &n, w.copy, &n, &anorm, &rcond, w.tau, flags, &info, 1);
            std::memset(flags, 0, sizeof(int32_t) * n);
            if (rcond > tol) {
                *state = scaling | lsHeldLU;
                return false;
            }
        }
    }
    if (tryLU || zeroLine) {
        // The LU attempt destroyed the copy, so it is taken afresh and scaled again with the same
        // factors. Without an LU attempt the scaled copy is still good and goes straight to the
        // QR.
        copyMatrix(n, a, lda, w.copy);
        if (scaling != 0)
            dlaqge_(&n, &n, w.copy, &n, w.rs, w.cs, &rowcnd, &colcnd, &amax, &equed, 1);
    }
    // A zero entry marks a column as free to be pivoted; leftover LU pivots would instead pin
    // columns to the front.
    std::memset(iw, 0, sizeof(int32_t) * n);
    // The 3n doubles of scratch behind tau span tauz, low and high. Their final contents must
    // therefore be written after this call.
    dgeqpf_(&n, &n, w.copy, &n, iw, w.tau, w.tauz, &info);
    int32_t k = forcedRank;
    if (forcedRank < 0)
        k = estimateRank(n, w.copy, n, w.low, w.high, tol, false, kEps);
    if (k < n)
        dtzrqf_(&k, &n, w.copy, &n, w.tauz, &info);
    *state = scaling | lsHeldQR;
    // The rank is stored behind the n column pivots, so iw needs at least n + 1 entries. Later
    // calls with held factors read it from there.
    iw[n] = k;
    return forcedRank < 0;
}

} // namespace

extern "C" {

// Solves A x = b in place of b. When the state word has no held bits A is factored first;
// otherwise the factors in work and iw are used as they are, so a caller with a changed A must
// clear the state. The loop runs at most twice: the second pass uses the larger rank kEps when the
// cautious rank leaves too large a residual.
void factorSolveLinearSystem(const int32_t* mode, const double* a, const int32_t* lda, const int32_t* n,
                             double* b, const double* tol, int32_t* iw, double* work, int32_t* flags,
                             int32_t* state, int32_t* status, const int32_t* systemNumber,
                             const char* const* names, const LinearSolverOptions* options)
{
    const int32_t N = *n;
    const HeldWork w(work, N);
    const bool acceptFailures = options != nullptr && options->acceptFailures != 0;
    int32_t forcedRank = -1;
    for (;;) {
        *status = lsUnique;
        // A bad right-hand side is only reported; the solve goes on with it.
        for (int32_t i = 0; i < N; ++i)
            if (notFinite(b[i]))
                reportComponent("Rhs component %ld of system %ld is %e", i + 1, *systemNumber, b[i]);
        bool rankDetermined = false;
        int32_t kEps = 0;
        if ((*state & lsHeldMask) == 0)
            rankDetermined = factorHeld(*mode, a, *lda, N, *tol, iw, w, flags, state, forcedRank, &kEps);
        const bool qr = (*state & lsHeldMask) == lsHeldQR;
        const int32_t k = qr ? iw[N] : N;
        // Saved before the row scaling, because the residual is formed with the unscaled A and a
        // restart needs the original b. The array is free again once the rank has been estimated.
        if (qr && k < N)
            std::memcpy(w.high, b, sizeof(double) * N);
        // The factors belong to Rs * A * Cs, so the right-hand side becomes Rs * b here and the
        // solution y of the scaled system is turned into x = Cs * y further down.
        if (*state & lsRowsScaled)
            for (int32_t i = 0; i < N; ++i)
                b[i] *= w.rs[i];
        if (!qr) {
            int32_t info = 0;
            dgetrs_("No transpose", &N, &kOne, w.copy, &N, iw, b, &N, &info, 12);
        } else {
            *status = k >= N ? lsUnique : lsMinimumNorm;
            std::memset(flags, 0, sizeof(int32_t) * N);
            applyQTranspose(N, w.copy, N, w.tau, b, w.low);
            // A matrix of rank k cannot reproduce these components of Q^T b. Setting them to 0
            // gives the least-squares solution, and the flags, still in pivoted order, move to
            // their variables together with b.
            for (int32_t i = k; i < N; ++i) {
                flags[i] = 1;
                b[i] = 0.0;
            }
            // With rank 0 every component is already 0 and flagged; there is no triangle to solve
            // with, and the residual is not examined.
            if (k == 0)
                return;
            minimumNormSolution(N, w.copy, N, w.tauz, iw, k, b, flags, w.low, w.low);
        }
        // For a rank-deficient system with column scaling it is the scaled vector y, not x = Cs *
        // y, that has minimum norm.
        if (*state & lsColumnsScaled)
            for (int32_t i = 0; i < N; ++i)
                b[i] *= w.cs[i];

        if (qr && k < N) {
            // The residual of the minimum-norm solution against the caller's A.
            double* r = w.low;
            const double minusOne = -1.0;
            std::memcpy(r, w.high, sizeof(double) * N);
            // Forms r = b - A x, with both in the caller's units. The storage of the permutation
            // marks is reused, so this must follow the back permutation.
            dgemv_("N", &N, &N, &minusOne, a, lda, b, &kOne, &kDoubleOne, r, &kOne, 1);
            bool restart = false;
            for (int32_t i = 0; i < N && !restart; ++i) {
                if (!(std::fabs(r[i]) > *tol))
                    continue;
                // The condition is the same for every component, so a restart happens at the first
                // one above tol, before any residual is reported.
                if (rankDetermined && k < kEps) {
                    restart = true;
                } else {
                    reportComponent("Residual component %ld of system %ld is %e", i + 1, *systemNumber, r[i]);
                    if (!acceptFailures)
                        *status = lsInconsistent;
                }
            }
            if (restart) {
                // The state is cleared because the reduction for the smaller rank has overwritten
                // the triangle, so A must be factored again. With a forced rank factorHeld returns
                // false, which rules out a third pass.
                std::memcpy(b, w.high, sizeof(double) * N);
                *state = 0;
                forcedRank = kEps;
                continue;
            }
        } else {
            // Reached by LU and by a QR of full rank, where no residual is formed; only components
            // that are not finite count as failure.
            for (int32_t i = 0; i < N; ++i) {
                if (!notFinite(b[i]))
                    continue;
                if (names != nullptr) {
                    // The cut at 140 characters bounds the line: 10 + 11 + 1 + 140 + 3 + 3 + 14 =
                    // 182 characters at most, within the 256.
                    char line[256];
                    sprintfC(line, "In system %ld %.140s%s = %e", static_cast<long>(*systemNumber), names[i],
                             nameEllipsis(names[i]), b[i]);
                    modelMessage(line);
                } else {
                    reportComponent("Solution component %ld of system %ld is %e", i + 1, *systemNumber, b[i]);
                }
                if (!acceptFailures)
                    *status = lsInconsistent;
            }
        }
        return;
    }
}

} // extern "C"

namespace {

// The report of a singular system: heading, the system number, the
// variables that are not determined (by name, or by number at indexLevel),
// and the verdict.
void reportSingular(bool inconsistent, const double* time, const int32_t* systemNumber, int32_t n,
                    const int32_t* flags, const char* const* names, const double* x, int32_t indexLevel)
{
    printReal(msgWarning,
              inconsistent ? "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = "
                           : "... System of equations is singular at Time = ",
              time);
    printInteger(msgWarning, "...    Linear system of equations number = ", systemNumber);
    printLine(msgWarning, names != nullptr ? "... Variables which cannot be uniquely computed:"
                                           : "...    Variables X(i) which cannot be uniquely computed:");
    for (int32_t i = 0; i < n; ++i) {
        if (flags[i] == 0)
            continue;
        if (names != nullptr) {
            // At most 140 characters of name, 3 of ellipsis, 3 of " = " and the terminator make
            // 147 bytes.
            char line[160];
            std::snprintf(line, sizeof line, "%.140s%s = ", names[i], nameEllipsis(names[i]));
            printReal(msgWarning, line, x + i);
        } else {
            // Variables are numbered from 1 in the report, and the message routine takes the
            // number by address.
            const int32_t index = i + 1;
            printInteger(indexLevel, "...     ", &index);
        }
    }
    printLine(msgWarning, inconsistent ? "... NOT ACCEPTING SINCE TOO LARGE RESDIUAL"
                                       : "... Simulation continues with minimum norm solution.");
}

} // namespace

extern "C" {

// Wraps factorSolveLinearSystem with a tolerance, reports and an error flag. An inconsistent
// system is always reported and sets *errorFlag; a minimum-norm solution leaves it 0 and is
// reported only with the print switch at 1 and a level of 80 or more.
void solveLinearSystemWithOptions(const int32_t* systemNumber, const int32_t* mode, const double* a,
                                  const int32_t* lda, const int32_t* n, double* x, const double* time,
                                  const int32_t* printSwitch, const int32_t* printLevel, double* work,
                                  int32_t* iw, int32_t* state, const char* const* names, int32_t* errorFlag,
                                  const LinearSolverOptions* options)
{
    const double tol = options != nullptr && options->relaxTolerance != 0 ? kLinearSystemRelaxedTolerance
                                                                          : kLinearSystemTolerance;
    *errorFlag = 0;
    int32_t status = 0;
    // iw holds n pivots, then the rank, then n flags, so it needs 2n + 1 entries.
    int32_t* flags = iw + *n + 1;
    factorSolveLinearSystem(mode, a, lda, n, x, &tol, iw, work, flags, state, &status, systemNumber, names,
                            options);
    if (status == lsMinimumNorm && *printSwitch == 1 && *printLevel >= 80)
        reportSingular(false, time, systemNumber, *n, flags, names, x, msgPlain);
    if (status == lsInconsistent) {
        reportSingular(true, time, systemNumber, *n, flags, names, x, msgPlain);
        *errorFlag = 1;
    }
}

void solveLinearSystemNamed(const int32_t* systemNumber, const int32_t* mode, const double* a,
                            const int32_t* lda, const int32_t* n, double* x, const double* time,
                            const int32_t* printSwitch, const int32_t* printLevel, double* work, int32_t* iw,
                            int32_t* state, const char* const* names, int32_t* errorFlag)
{
    // Null options select the strict tolerance and leave failures unaccepted.
    solveLinearSystemWithOptions(systemNumber, mode, a, lda, n, x, time, printSwitch, printLevel, work, iw,
                                 state, names, errorFlag, nullptr);
}

void solveLinearSystem(const int32_t* systemNumber, const int32_t* mode, const double* a, const int32_t* lda,
                       const int32_t* n, double* x, const double* time, const int32_t* printSwitch,
                       const int32_t* printLevel, double* work, int32_t* iw, int32_t* state,
                       int32_t* errorFlag)
{
    solveLinearSystemWithOptions(systemNumber, mode, a, lda, n, x, time, printSwitch, printLevel, work, iw,
                                 state, nullptr, errorFlag, nullptr);
}

// Solves once, keeping no factors for later calls. LU works on a copy in work, so a is still
// intact if the QR has to take over; the QR then overwrites a itself. Mode 0 needs n^2 + 4n
// doubles of work and 2n entries of iw, while mode 1 goes straight to the QR with 4n doubles.
void solveLinearSystemOnce(const int32_t* mode, double* a, const int32_t* lda, const int32_t* n, double* b,
                           const double* tol, int32_t* flags, double* work, int32_t* iw, int32_t* status)
{
    const int32_t N = *n;
    *status = lsUnique;
    std::memset(flags, 0, sizeof(int32_t) * N);
    if (*mode != 0 && *mode != 1)
        return;
    int32_t info = 0;
    if (*mode == 0) {
        double* copy = work;
        double* scratch = work + static_cast<size_t>(N) * N;
        copyMatrix(N, a, *lda, copy);
        const double anorm = dlange_("1", &N, &N, copy, &N, scratch, 1);
        dgetrf_(&N, &N, copy, &N, iw, &info);
        if (info == 0) {
            double rcond = 0;
            dgecon_("1", &N, copy, &N, &anorm, &rcond, scratch, iw + N, &info, 1);
            if (rcond > *tol) {
                dgetrs_("No transpose", &N, &kOne, copy, &N, iw, b, &N, &info, 12);
                return;
            }
        }
    }
    // QR on A itself: scalars at work(0..n-1), the estimates (later the
    // trapezoid scalars and the marks) behind them.
    double* tau = work;
    double* low = work + N;
    double* high = low + N;
    double* scratch = high + N;
    *status = lsMinimumNorm;
    std::memset(iw, 0, sizeof(int32_t) * N);
    // The scratch runs over low, high and scratch, 3n doubles in all, before any of them holds a
    // result.
    dgeqpf_(&N, &N, a, lda, iw, tau, low, &info);
    applyQTranspose(N, a, *lda, tau, b, low);
    int32_t kEps = 0;
    const int32_t k = estimateRank(N, a, *lda, low, high, *tol, true, &kEps);
    if (k >= N)
        *status = lsUnique;
    for (int32_t i = k; i < N; ++i) {
        // After Q^T a component behind the rank is a part of b that A cannot reach. For A = (1 1;
        // 1 1), b = (2, 2) leaves 0 there and gives x = (1, 1), whereas b = (1, 2) leaves about
        // 0.71 and is inconsistent for a smaller tol. On that return b is already transformed and
        // holds no solution.
        if (std::fabs(b[i]) > *tol) {
            *status = lsInconsistent;
            return;
        }
        flags[i] = 1;
        b[i] = 0.0;
    }
    if (k == 0)
        return;
    if (k < N)
        dtzrqf_(&k, &N, a, lda, low, &info);
    // low now holds the scalars of the trapezoidal reduction, so the marks go to high, whose
    // estimate is no longer needed.
    minimumNormSolution(N, a, *lda, low, iw, k, b, flags, high, scratch);
}

void solveLinearSystemOnceReported(const int32_t* systemNumber, const int32_t* mode, double* a,
                                   const int32_t* lda, const int32_t* n, double* b, const double* time,
                                   const int32_t* printSwitch, const int32_t* flagWord, double* work,
                                   int32_t* iw, int32_t* errorFlag)
{
    const double tol = kLinearSystemTolerance;
    int32_t status = 0;
    *errorFlag = 0;
    // iw is split into n flags followed by 2n entries of pivots and integer scratch, so it needs
    // 3n entries.
    solveLinearSystemOnce(mode, a, lda, n, b, &tol, iw, work, iw + *n, &status);
    if (status == lsMinimumNorm && *printSwitch == 1 && (*flagWord & 0x1000) != 0)
        reportSingular(false, time, systemNumber, *n, iw, nullptr, b, msgWarning);
    if (status == lsInconsistent) {
        // The core stops at the first inconsistent component, so the flags are incomplete here and
        // no variables are listed.
        printLine(msgWarning, " ");
        printReal(msgWarning, "LINEAR SYSTEM OF EQUATIONS IS SINGULAR AT TIME = ", time);
        printInteger(msgWarning, "   linear system of equations number = ", systemNumber);
        printLine(msgWarning, " ");
        *errorFlag = 1;
    }
}

// Solves r(x) = 0 for r linear in x, by reverse communication. The caller starts with *invRev < 0,
// then evaluates r at the returned x and calls again until *invRev is 0. Between calls a, the
// first n entries of work and iw[0] carry the state and must stay untouched. For r = 2x - 6: r(0)
// = -6 gives work = 6, r(1) = -4 gives the column -4 + 6 = 2, and x = 3.
void VRDLIN(int32_t* invRev, const int32_t* n, double* x, const double* r, double* a, const int32_t* lda,
            double* work, int32_t* iw, const double* time, const int32_t* printSwitch,
            const int32_t* flagWord, const int32_t* systemNumber, int32_t* errorFlag)
{
    const int32_t N = *n;
    const auto unitVector = [&](int32_t h) {
        std::memset(x, 0, sizeof(double) * N);
        x[h - 1] = 1.0;
    };
    *errorFlag = 0;
    if (*invRev < 0) {
        std::memset(x, 0, sizeof(double) * N);
        *invRev = 1;
    } else if (*invRev == 1) {
        // With r(x) = A x - b, the residual at x = 0 is -b, so its negative is the right-hand
        // side.
        for (int32_t i = 0; i < N; ++i)
            work[i] = -r[i];
        // iw[0] is the number of the column whose unit vector the caller is evaluating.
        iw[0] = 1;
        unitVector(1);
        *invRev = 3;
    } else if (*invRev == 3 && iw[0] >= 1 && iw[0] <= N) {
        const int32_t h = iw[0];
        double* column = a + static_cast<size_t>(h - 1) * *lda;
        // r(e_h) - r(0) is column h of A; work already holds -r(0), hence the sum.
        for (int32_t i = 0; i < N; ++i)
            column[i] = r[i] + work[i];
        iw[0] = h + 1;
        if (h + 1 > N) {
            const int32_t mode = 0;
            // The solver's work starts behind the right-hand side, which makes n^2 + 5n doubles in
            // all. It reuses iw from the start, overwriting the column counter that is no longer
            // needed. x is filled even on failure, so *errorFlag must be checked before x is used.
            solveLinearSystemOnceReported(systemNumber, &mode, a, lda, n, work, time, printSwitch, flagWord,
                                          work + N, iw, errorFlag);
            std::memcpy(x, work, sizeof(double) * N);
            *invRev = 0;
        } else {
            unitVector(h + 1);
        }
    } else {
        const char* text = "... Wrong input argument of VRDLIN, InvRev =";
        msgintl_(msgWarning, text, invRev, static_cast<int32_t>(std::strlen(text)));
        *invRev = 0;
        *errorFlag = 1;
    }
}

// Factors a by dgefa_ and estimates the reciprocal condition number in the 1-norm. It solves
// trans(A) * y = e and then A * z = y, and takes (norm of y / norm of z) / norm of A. For diag(1,
// 0.001) the result is about 0.001. The info of dgefa_ is not consulted, because the loops handle
// zero pivots themselves.
void dgeco_(double* a, const int32_t* lda, const int32_t* n, int32_t* ipvt, double* rcond, double* z)
{
    const int32_t N = *n;
    const int64_t ld = *lda;
    const auto A = [&](int32_t i, int32_t j) -> double& { return a[(i - 1) + (j - 1) * ld]; };
    const auto Z = [&](int32_t i) -> double& { return z[i - 1]; };
    // Scales z to 1-norm 1 and returns the factor. From y on, the factors are collected in ynorm,
    // so the estimate refers to the unscaled solution.
    const auto normalise = [&]() {
        const double s = 1.0 / dasum_(n, z, &kOne);
        dscal_(n, &s, z, &kOne);
        return s;
    };

    double anorm = 0.0;
    // Must precede dgefa_, which overwrites a with its factors.
    for (int32_t j = 1; j <= N; ++j)
        anorm = std::fmax(anorm, dasum_(n, &A(1, j), &kOne));
    int32_t info = 0;
    dgefa_(a, lda, n, ipvt, &info);

    // Solve trans(U)*w = e, the signs of e chosen against the growth of w.
    double ek = 1.0;
    for (int32_t j = 1; j <= N; ++j)
        Z(j) = 0.0;
    for (int32_t k = 1; k <= N; ++k) {
        // Giving ek the sign opposite to Z(k) makes |ek - Z(k)| the sum of both magnitudes, which
        // favours growth.
        if (Z(k) != 0.0)
            ek = std::copysign(ek, -Z(k));
        // Scales the whole vector so that the quotient by the pivot does not exceed 1 in
        // magnitude. ek is part of the same right-hand side and has to shrink with it.
        if (std::fabs(ek - Z(k)) > std::fabs(A(k, k))) {
            const double s = std::fabs(A(k, k)) / std::fabs(ek - Z(k));
            dscal_(n, &s, z, &kOne);
            ek *= s;
        }
        double wk = ek - Z(k);
        double wkm = -ek - Z(k);
        double s = std::fabs(wk);
        double sm = std::fabs(wkm);
        if (A(k, k) != 0.0) {
            wk /= A(k, k);
            wkm /= A(k, k);
        } else {
            wk = 1.0;
            wkm = 1.0;
        }
        if (k < N) {
            for (int32_t j = k + 1; j <= N; ++j) {
                // Compares the two choices +ek and -ek by the size of the remaining components. sm
                // must read Z(j) before the next statement updates it with wk.
                sm += std::fabs(Z(j) + wkm * A(k, j));
                Z(j) += wk * A(k, j);
                s += std::fabs(Z(j));
            }
            // The other sign gives more growth. Z already contains the wk update, so only the
            // difference wkm - wk is added.
            if (s < sm) {
                const double t = wkm - wk;
                wk = wkm;
                for (int32_t j = k + 1; j <= N; ++j)
                    Z(j) += t * A(k, j);
            }
        }
        Z(k) = wk;
    }
    normalise();

    // Solve trans(L)*y = w.
    for (int32_t k = N; k >= 1; --k) {
        if (k < N) {
            const int32_t rest = N - k;
            // dgefa_ stores the multipliers with negative sign, so the product is added. For
            // trans(L) the row interchange follows the elimination step, and k runs downwards; the
            // solve with L reverses both orders.
            Z(k) += ddot_(&rest, &A(k + 1, k), &kOne, &Z(k + 1), &kOne);
        }
        if (std::fabs(Z(k)) > 1.0) {
            const double s = 1.0 / std::fabs(Z(k));
            dscal_(n, &s, z, &kOne);
        }
        const int32_t l = ipvt[k - 1];
        const double t = Z(l);
        Z(l) = Z(k);
        Z(k) = t;
    }
    normalise();

    // Solve L*v = y.
    double ynorm = 1.0;
    for (int32_t k = 1; k <= N; ++k) {
        const int32_t l = ipvt[k - 1];
        const double t = Z(l);
        Z(l) = Z(k);
        Z(k) = t;
        if (k < N) {
            const int32_t rest = N - k;
            daxpy_(&rest, &t, &A(k + 1, k), &kOne, &Z(k + 1), &kOne);
        }
        if (std::fabs(Z(k)) > 1.0) {
            const double s = 1.0 / std::fabs(Z(k));
            dscal_(n, &s, z, &kOne);
            ynorm *= s;
        }
    }
    ynorm *= normalise();

    // Solve U*z = v.
    for (int32_t k = N; k >= 1; --k) {
        // A zero pivot with Z(k) nonzero gives s = 0, which makes ynorm and thus the estimate 0.
        // Z(k) is then set to 1 instead of being divided, so no division by zero occurs.
        if (std::fabs(Z(k)) > std::fabs(A(k, k))) {
            const double s = std::fabs(A(k, k)) / std::fabs(Z(k));
            dscal_(n, &s, z, &kOne);
            ynorm *= s;
        }
        if (A(k, k) != 0.0)
            Z(k) /= A(k, k);
        else
            Z(k) = 1.0;
        const double t = -Z(k);
        const int32_t before = k - 1;
        daxpy_(&before, &t, &A(1, k), &kOne, z, &kOne);
    }
    ynorm *= normalise();
    *rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Solves A x = b by LU in place of b. a and ipvt are overwritten by the factors and z is scratch.
// For a system judged singular b is left as it came and *errorFlag is 1.
void solveLinearSystemLinpack(double* a, const int32_t* lda, const int32_t* n, double* b, double* z,
                              int32_t* ipvt, int32_t* errorFlag)
{
    *errorFlag = 0;
    double rcond = 0;
    dgeco_(a, lda, n, ipvt, &rcond, z);
    // The sum exceeds 1 only if 0.01 * rcond is above about 1.1e-16, that is for rcond above about
    // 1.1e-14. volatile forces rounding to double, since extra register precision would shift that
    // limit. The negated test below also rejects a NaN.
    const volatile double sum = 1.0 + 0.01 * rcond;
    if (!(sum > 1.0)) {
        printLine(msgWarning, "--- Error in Verdal model:");
        printLine(msgWarning, "---    System of equations is singular.");
        printReal(msgWarning, "---   Condition number = ", &rcond);
        *errorFlag = 1;
        return;
    }
    const int32_t job = 0;
    dgesl_(a, lda, n, ipvt, b, &job);
}

} // extern "C"
