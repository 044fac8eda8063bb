// Euclidean norm with a running scale, so that no square overflows or
// underflows.  Shared by the nonlinear solver, the least-squares routines and
// the optimiser.
#pragma once

#include <cstdint>

extern "C" {

// Norm of x(1), x(1+incx), ... (n elements).  0 for n <= 0 or incx <= 0,
// |x(1)| for n = 1, the largest double as soon as an element is not finite.
double scaled_norm2(const int32_t* n, const double* x, const int32_t* incx);
// The same with the scalars by value.
double scaled_norm2_byval(int32_t n, const double* x, int32_t incx);
// The same with unit stride.
double scaled_norm2_unit(int32_t n, const double* x);
}
