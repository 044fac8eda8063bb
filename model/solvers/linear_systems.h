// Linear systems of equations A*x = b of the translated model.
//
// A factorisation is trusted only when it is well conditioned: an LU is kept
// when its reciprocal condition estimate exceeds the tolerance; otherwise the
// matrix is factored by QR with column pivoting, its numerical rank is found
// by incremental condition estimation, the minimum-norm solution comes from a
// complete orthogonal factorisation, and the variables that the system does
// not determine are flagged (and reported by the entries).
//
// Fortran conventions: scalars by reference, matrices column-major with a
// leading dimension lda >= n >= 1, 32-bit integers.  Every array comes from
// the caller (sizes below); nothing is allocated, no entry unwinds: a failure
// comes back as status 2 or an error flag of 1.
#pragma once

#include <cstdint>

// The tolerance of every solver, and the relaxed one that the options of
// solveLinearSystemWithOptions may ask for.  Comparisons with it are absolute.
inline constexpr double kLinearSystemTolerance = 2.220446049250313e-09;
inline constexpr double kLinearSystemRelaxedTolerance = 2.220446049250313e-05;

// Results of the two cores.
enum LinearSystemStatus : int32_t {
    lsUnique = 0,       // LU accepted, or QR of full rank
    lsMinimumNorm = 1,  // rank deficient: x is the minimum-norm solution
    lsInconsistent = 2, // inconsistent, or the solution is not finite
};

// Factorisation state word of factorSolveLinearSystem (0: nothing held).
enum LinearSystemState : int32_t {
    lsHeldMask = 3,
    lsHeldLU = 1,
    lsHeldQR = 2,
    lsRowsScaled = 0x100,
    lsColumnsScaled = 0x200,
};

// Mode word of factorSolveLinearSystem.
enum LinearSystemMode : int32_t {
    lsNoLU = 1,       // QR at once
    lsEquilibrate = 2 // scale rows and columns first
};

// Optional settings of solveLinearSystemWithOptions.
struct LinearSolverOptions {
    int32_t relaxTolerance; // non-zero: the relaxed tolerance
    int32_t reserved;       // not read
    int32_t acceptFailures; // non-zero: residual or non-finite components do not give status 2
};

extern "C" {

// Solves A*x = b with the factors held in work and iw when the state word
// says so, else factors first (mode: LinearSystemMode bits).  b is
// overwritten by x; flags(i) = 1 marks a variable the system does not
// determine.  work: n*(n + 6) doubles, iw: n + 1 integers (pivots, rank),
// both kept unchanged between calls while state is not 0; A is not changed
// but is read again for the residual check, so the caller sets state to 0
// whenever A changes.  names (n texts) or null serve the messages.
void factorSolveLinearSystem(const int32_t* mode, const double* a, const int32_t* lda, const int32_t* n,
                             double* b, const double* tol, int32_t* iw, double* work, int32_t* flags,
                             int32_t* state, int32_t* status, const int32_t* systemNumber,
                             const char* const* names, const LinearSolverOptions* options);

// The main entry: factorSolveLinearSystem with iw(1..n+1) as pivots and rank
// and iw(n+2..2n+1) as flags (iw: 2n + 1 integers), then the report of a
// singular system (status 1 only with printSwitch 1 and printLevel >= 80;
// status 2 always, with error flag 1).  x holds b on entry.
void solveLinearSystemWithOptions(const int32_t* systemNumber, const int32_t* mode, const double* a,
                                  const int32_t* lda, const int32_t* n, double* x, const double* time,
                                  const int32_t* printSwitch, const int32_t* printLevel, double* work,
                                  int32_t* iw, int32_t* state, const char* const* names, int32_t* errorFlag,
                                  const LinearSolverOptions* options);
void solveLinearSystemNamed(const int32_t* systemNumber, const int32_t* mode, const double* a,
                            const int32_t* lda, const int32_t* n, double* x, const double* time,
                            const int32_t* printSwitch, const int32_t* printLevel, double* work, int32_t* iw,
                            int32_t* state, const char* const* names, int32_t* errorFlag);
void solveLinearSystem(const int32_t* systemNumber, const int32_t* mode, const double* a, const int32_t* lda,
                       const int32_t* n, double* x, const double* time, const int32_t* printSwitch,
                       const int32_t* printLevel, double* work, int32_t* iw, int32_t* state,
                       int32_t* errorFlag);

// One solve without held factors, scaling, messages or residual check: mode
// 0 tries an LU first, mode 1 goes to QR at once (any other mode returns
// status 0 with b unchanged).  The QR path overwrites A with its factors.
// work: n*n + 4n doubles; flags: n; iw: 2n integers.
void solveLinearSystemOnce(const int32_t* mode, double* a, const int32_t* lda, const int32_t* n, double* b,
                           const double* tol, int32_t* flags, double* work, int32_t* iw, int32_t* status);

// solveLinearSystemOnce with the standard tolerance and the reports
// (status 1 with printSwitch 1 and bit 0x1000 of flagWord; status 2 always,
// error flag 1).  iw: 3n integers (flags, then the solver's).
void solveLinearSystemOnceReported(const int32_t* systemNumber, const int32_t* mode, double* a,
                                   const int32_t* lda, const int32_t* n, double* b, const double* time,
                                   const int32_t* printSwitch, const int32_t* flagWord, double* work,
                                   int32_t* iw, int32_t* errorFlag);

// Reverse communication for a system given by its residual r(x) = A*x - b:
// start with invRev < 0; while invRev is not 0 on return, evaluate r at x
// and call again.  invRev goes -1 -> 1 -> 3 (n times) -> 0; on the last
// return x holds the solution.  work: n*n + 5n doubles; iw: 3n integers.
void VRDLIN(int32_t* invRev, const int32_t* n, double* x, const double* r, double* a, const int32_t* lda,
            double* work, int32_t* iw, const double* time, const int32_t* printSwitch,
            const int32_t* flagWord, const int32_t* systemNumber, int32_t* errorFlag);

// A solve on the LINPACK routines: refused (error flag 1, b unchanged, a
// report) when the condition estimate is negligible against 1.  A is
// factored in place; z: n doubles, ipvt: n integers.
void solveLinearSystemLinpack(double* a, const int32_t* lda, const int32_t* n, double* b, double* z,
                              int32_t* ipvt, int32_t* errorFlag);

// LINPACK's condition estimate: factors A as dgefa_ does and returns the
// reciprocal condition rcond (0 for a zero matrix); z an approximate null
// vector.
void dgeco_(double* a, const int32_t* lda, const int32_t* n, int32_t* ipvt, double* rcond, double* z);

} // extern "C"
