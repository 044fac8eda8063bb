// Declarations of the LAPACK and BLAS routines that the model's linear
// systems and pivoting factorisations call (Fortran calling convention: every
// argument by reference, column-major arrays, the length of each character
// argument passed by value behind the others).  The libraries come from the
// system's LAPACK and BLAS packages; their argument errors come back through
// INFO only (the silent xerbla_ of the integrators' linear algebra).
#pragma once

#include <cstddef>
#include <cstdint>

#include "integrators/linalg/blas.h"

extern "C" {

// Row and column scale factors that equilibrate a; info > 0 names a zero row
// (1..m) or column (m+1..m+n).
void dgeequ_(const int32_t* m, const int32_t* n, const double* a, const int32_t* lda, double* r, double* c,
             double* rowcnd, double* colcnd, double* amax, int32_t* info);
// Scales a with r and c when worthwhile; equed returns 'N', 'R', 'C' or 'B'.
void dlaqge_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, const double* r,
             const double* c, const double* rowcnd, const double* colcnd, const double* amax, char* equed,
             size_t equedLength);
void dgetrf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* ipiv, int32_t* info);
void dgetrs_(const char* trans, const int32_t* n, const int32_t* nrhs, const double* a, const int32_t* lda,
             const int32_t* ipiv, double* b, const int32_t* ldb, int32_t* info, size_t transLength);
double dlange_(const char* norm, const int32_t* m, const int32_t* n, const double* a, const int32_t* lda,
               double* work, size_t normLength);
void dgecon_(const char* norm, const int32_t* n, const double* a, const int32_t* lda, const double* anorm,
             double* rcond, double* work, int32_t* iwork, int32_t* info, size_t normLength);
// QR with column pivoting (columns with jpvt(i) != 0 are moved to the front).
void dgeqpf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, int32_t* jpvt, double* tau,
             double* work, int32_t* info);
void dorm2r_(const char* side, const char* trans, const int32_t* m, const int32_t* n, const int32_t* k,
             const double* a, const int32_t* lda, const double* tau, double* c, const int32_t* ldc,
             double* work, int32_t* info, size_t sideLength, size_t transLength);
// One step of incremental condition estimation (job 1 largest, 2 smallest).
void dlaic1_(const int32_t* job, const int32_t* j, const double* x, const double* sest, const double* w,
             const double* gamma, double* sestpr, double* s, double* c);
// Reduces the upper trapezoid a(m x n), m <= n, to upper triangular form by
// orthogonal transformations from the right.
void dtzrqf_(const int32_t* m, const int32_t* n, double* a, const int32_t* lda, double* tau, int32_t* info);
void dlatzm_(const char* side, const int32_t* m, const int32_t* n, const double* v, const int32_t* incv,
             const double* tau, double* c1, double* c2, const int32_t* ldc, double* work, size_t sideLength);
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int32_t* m,
            const int32_t* n, const double* alpha, const double* a, const int32_t* lda, double* b,
            const int32_t* ldb, size_t sideLength, size_t uploLength, size_t transaLength, size_t diagLength);
void dgemv_(const char* trans, const int32_t* m, const int32_t* n, const double* alpha, const double* a,
            const int32_t* lda, const double* x, const int32_t* incx, const double* beta, double* y,
            const int32_t* incy, size_t transLength);
void dgemm_(const char* transa, const char* transb, const int32_t* m, const int32_t* n, const int32_t* k,
            const double* alpha, const double* a, const int32_t* lda, const double* b, const int32_t* ldb,
            const double* beta, double* c, const int32_t* ldc, size_t transaLength, size_t transbLength);
void dger_(const int32_t* m, const int32_t* n, const double* alpha, const double* x, const int32_t* incx,
           const double* y, const int32_t* incy, double* a, const int32_t* lda);
void dlaswp_(const int32_t* n, double* a, const int32_t* lda, const int32_t* k1, const int32_t* k2,
             const int32_t* ipiv, const int32_t* incx);
int32_t ilaenv_(const int32_t* ispec, const char* name, const char* opts, const int32_t* n1,
                const int32_t* n2, const int32_t* n3, const int32_t* n4, size_t nameLength,
                size_t optsLength);
// The silent argument-error routine.
void xerbla_(const char* srname, const int32_t* info, int srnameLength);

} // extern "C"
