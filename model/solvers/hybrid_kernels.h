// Dense kernels of the hybrid nonlinear solver: QR factorisation with column
// pivoting, forming Q, the dogleg step, and the rank-one update of a packed
// triangular factor with the rotations that go with it.
//
// Arrays are column-major with explicit leading dimensions; index vectors are
// 1-based.  R is packed by rows: row i holds R(i, i..n), n(n + 1)/2 doubles.
#pragma once

#include <cstdint>

// Position (0-based) of R(i, j), i <= j, 1-based indices, in the packed store.
inline int64_t packedIndex(int32_t n, int32_t i, int32_t j)
{
    return (static_cast<int64_t>(i) - 1) * n - (static_cast<int64_t>(i) - 1) * (i - 2) / 2 + (j - i);
}

// Householder QR of a(m x n, lda) with column pivoting: on return the lower
// trapezoid holds the Householder vectors, rdiag(n) the diagonal of R, the
// strict upper triangle of a the rest of R; ipvt(j) is the original column
// of column j; |rdiag(j)| is the remaining norm of the column chosen at step
// j.  acnorm(n) receives the original column norms; wa(n) is work.
void qrPivotFactor(int32_t m, int32_t n, double* a, int32_t lda, int32_t* ipvt, double* rdiag, double* acnorm,
                   double* wa);

// Overwrites the factored a(m x m, ldq) by the orthogonal matrix Q; wa(m) work.
void formQ(int32_t m, int32_t n, double* q, int32_t ldq, double* wa);

// Dogleg step x(n) for the packed factor r, scaling diag, Q'b qtb and bound
// delta.  Zero pivots are replaced by a tiny multiple of their column; a
// Gauss-Newton direction that would overflow is scaled down, keeping its
// direction.  wa1, wa2 (n) work.
void doglegStep(int32_t n, const double* r, const double* diag, const double* qtb, double delta, double* x,
                double* wa1, double* wa2);

// Packed R'(n x n, lower trapezoid by columns) := R' + u v' brought back to
// lower triangular form by rotations; v and w return the rotations (for
// applyRotations); returns true when a diagonal element became zero.
bool rankOneUpdate(int32_t n, double* s, const double* u, double* v, double* w);

// a(m x n, lda) := a * (rotations of rankOneUpdate).
void applyRotations(int32_t m, int32_t n, double* a, int32_t lda, const double* v, const double* w);
