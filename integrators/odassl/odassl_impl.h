// The routines behind the ODASSL entries: the step RPDAC2, its corrector
// RPDAC3 and the iteration matrix RPDAC4.  Private to ODASSL and its tests.
//
// The matrix workspace WM (NEQ*(NEQ+2) reals) holds, in order: the residual
// at a perturbed point (NEQ), F = df/dy - CJ*I (NY x NY), Gc = the
// constraint Jacobian (NC x NY), Ht = F^-1 Gc^T (NY x NC), the row norms of
// the equilibration (NEQ) and the Schur complement Sc = Gc F^-1 Gc^T
// (NC x NC), all column-major.  With NC = 0 the constraint blocks take no
// room.
#pragma once

#include <cstdint>

#include "integrators/dassl/dassl_impl.h"
#include "integrators/odassl/odassl.h"

// What ODASSL keeps in the run: the count of iteration matrices that were
// singular in a row, shared by both entries.
struct OdasslArea {
    int32_t consecutiveSingularCount = 0;
};
OdasslArea& odasslArea();

// One step of NY unknowns against NEQ residuals (attempts until success or
// failure).  Returns 1 when a callback returned 1.
int32_t RPDAC2(const DaStepCall& call, const int32_t* neq);

// The corrector of one step attempt from the predicted Y, YPRIME at X
// (YNORM their norm).  NONCON: 0 converged, 1 not converged, 2 singular
// matrix, 3 singular for the third time or more in a row; IRES the last
// residual's.  The outcome tells the step whether a new matrix may help.
DaCorrector RPDAC3(const DaStepCall& call, const int32_t* neq, double ynorm, int32_t* noncon, int32_t* ier,
                   int32_t* ires);

extern "C" {

// Builds, equilibrates (INFO12 = 1: the rows IWM(1)..IWM(2)) and factors the
// iteration matrix at X, Y, YPRIME; DELTA the NEQ residuals there.  IER: 0 or
// non-zero for a singular matrix; IRES other than 0 when a residual failed.
// Returns 1 when RES returned 1.
int32_t RPDAC4(const int32_t* neq, const int32_t* ny, const double* x, double* y, double* yprime,
               const double* delta, const double* cj, const double* h, const double* wt, double* wm,
               int32_t* iwm, IntegratorControl* control, ResidualFunction res, int32_t* ires,
               const double* uround, const int32_t* info12, int32_t* ier, double* rpar, int32_t* ipar);

} // extern "C"
