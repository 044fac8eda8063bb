// Dense and banded LU factorisation with partial pivoting, and the two
// unit-stride vector kernels they use.  Shared by every stiff integrator and
// by the model's linear-system solver, so that a factorisation made by one
// caller is solved the same way by all.
//
// Fortran conventions: every argument by reference, arrays column-major and
// 1-based in the documentation, 32-bit integers.  No argument is checked and
// nothing is printed: a zero pivot is reported through info alone.
#pragma once

#include <cstdint>

extern "C" {

// Factors the dense matrix a(lda, n) in place; ipvt(k) is the row exchanged
// with row k; info is 0, or the last step whose pivot was exactly zero.
void dgefa_(double* a, const int32_t* lda, const int32_t* n, int32_t* ipvt, int32_t* info);

// Solves with the factors of dgefa_: job 0 A*x = b, otherwise trans(A)*x = b.
void dgesl_(const double* a, const int32_t* lda, const int32_t* n, const int32_t* ipvt, double* b,
            const int32_t* job);

// Factors the band matrix abd(lda, n) with ml sub- and mu super-diagonals in
// place (band loaded into rows ml+1 .. 2*ml+mu+1).
void dgbfa_(double* abd, const int32_t* lda, const int32_t* n, const int32_t* ml, const int32_t* mu,
            int32_t* ipvt, int32_t* info);

// Solves with the factors of dgbfa_; job as for dgesl_.
void dgbsl_(const double* abd, const int32_t* lda, const int32_t* n, const int32_t* ml, const int32_t* mu,
            const int32_t* ipvt, double* b, const int32_t* job);

// y(i) := y(i) + a*x(i), i = 1..n.
void axpy_unit_stride(const int32_t* n, const double* a, const double* x, double* y);

// Sum of x(i)*y(i), i = 1..n.
double dot_unit_stride(const int32_t* n, const double* x, const double* y);
}
