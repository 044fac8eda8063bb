// Declarations of the reference BLAS level-1 routines (Fortran calling
// convention: every argument by reference) that the numerical routines of
// this folder call.  The library itself comes from the system's BLAS package.
#pragma once

#include <cstdint>

extern "C" {

// Index (1-based) of the first element of largest absolute value; 0 for n < 1.
int32_t idamax_(const int32_t* n, const double* x, const int32_t* incx);
// x := a*x.
void dscal_(const int32_t* n, const double* a, double* x, const int32_t* incx);
// y := y + a*x.
void daxpy_(const int32_t* n, const double* a, const double* x, const int32_t* incx, double* y,
            const int32_t* incy);
// y := x.
void dcopy_(const int32_t* n, const double* x, const int32_t* incx, double* y, const int32_t* incy);
// Sum of x(i)*y(i).
double ddot_(const int32_t* n, const double* x, const int32_t* incx, const double* y, const int32_t* incy);
// Sum of |x(i)|.
double dasum_(const int32_t* n, const double* x, const int32_t* incx);
// Euclidean norm of x.
double dnrm2_(const int32_t* n, const double* x, const int32_t* incx);
// Exchanges x and y.
void dswap_(const int32_t* n, double* x, const int32_t* incx, double* y, const int32_t* incy);
}
