// Fortran entry of the nonlinear solver (see nonlinear_solver.h for the
// protocol), as the initial value calculation calls it.
#pragma once

#include <cstdint>

extern "C" {
// Every argument by reference; work of n(n + 15)/2 + 20 doubles (checked:
// info 0 when short), iwork of n + 40 integers; the last argument is not
// used.  Returns 0.
int32_t vrdnl_(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec, double* fjac,
               const double* tol, const double* tol2, int32_t* info, double* work, const int32_t* workLength,
               int32_t* iwork, void* unused);
}
