// DOPRI5 and DOPRI8: explicit embedded Runge-Kutta pairs of Prince and
// Dormand for non-stiff y' = f(t, y), orders 5(4) with seven stages and
// 8(7) with thirteen, under one step-size driver with a flag protocol
// between calls.
//
// Results only at the output points TOUT (no interpolation inside a step):
// the last step is shortened (or stretched by up to 1/0.9) onto TOUT, and a
// TOUT within 26 U |T| of T is reached by a linear extrapolation.  With
// infoEveryStep = 1 every accepted step returns; with infoStepEvents = 1 the model is
// asked for a step event after every accepted step.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments, 32-bit integers.  Only RTOL(1) and ATOL(1) are read.  DUM needs
// 6 NEQ + 4 (DOPRI5) or 8 NEQ + 4 (DOPRI8) elements, IDUM 6; the two values
// of the driver that are not in the work arrays live in the run's DOPRI
// area.
//
// Result 0 on a normal return (IDID: 1 one step taken, 2 TOUT reached, 5 a
// step event pending; -1 the work limit of 500 steps, -2 RTOL raised to
// 3e-14, -3 ATOL must be positive, -5 output points too close together,
// -6 accuracy not reachable at the smallest step; every negative IDID sets
// infoStart = -1); 1 after illegal input (reported through the message service) or a
// failed call of F, with infoStart = -1.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// The run's area of the two pairs (IntegratorServices::area).
constexpr int32_t kDopriArea = 5;

extern "C" {

// DOPRI5, the 5(4) pair (ATOL is only read).
int32_t RPDOL1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar);

// DOPRI8, the 8(7) pair, with the same calling sequence.
int32_t RPDOM1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar);

} // extern "C"

// The two pairs on a call record.
int32_t RPDOL1(RhsFunction f, const IntegratorCall& call);
int32_t RPDOM1(RhsFunction f, const IntegratorCall& call);
