// GRK4T: a linearly implicit Runge-Kutta (Rosenbrock-type) one-step method of
// order 4 with an embedded order-3 solution, for stiff and oscillating
// systems y' = f(t, y).  Four stages, three evaluations of f, one dense LU of
// the iteration matrix I/(gamma h) - J per attempt; the Jacobian df/dy comes
// from JAC or from forward differences and is evaluated afresh for every new
// step, the time derivative df/dt from a difference quotient.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments (element k of an array a is a[k - 1] in the code), 32-bit
// integers.  All state lives in the caller's DUM and IDUM, so a continuation
// call goes on where the last one stopped; a return with IDID 3 may leave
// T and Y at an output value (a short final step, or an Euler extrapolation
// to TOUT) that the next call undoes before it steps on.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

extern "C" {

// Elements of IDUM (counted from 1).
enum Grk4tIntegerWork : int32_t {
    grSteps = 1,        // steps counted (accepted, and rejected once one was accepted)
    grEvaluations = 2,  // f evaluations
    grJacobians = 3,    // Jacobian evaluations
    grFactors = 4,      // LU factorisations
    grRejected = 5,     // rejected steps (once one was accepted)
    grShortened = 6,    // steps shortened below 0.8 of the plan to end at TOUT
    grNoGrowth = 7,     // 1 after a rejected attempt: the next step may not grow
    grUndoPending = 8,  // 1: T and Y are restored from DUM(1) and the saved Y first
    grEvaluated = 9,    // 0 nothing valid, 1 fy, 2 fy and J, 3 also df/dt
    grInitialised = 10, // 1 once a first call has set the problem up
    grControl = 11,     // 11..13: the control record of every F and JAC call
    grPivots = 14       // 14..13+NEQ: pivots of the iteration matrix
};

// Elements of DUM (counted from 1); the blocks follow from grMatrixJ on.
enum Grk4tRealWork : int32_t {
    grSavedT = 1, // T before the step that is undone at the next call
    grNextH = 2,  // step size for the next step (0 until one was accepted)
    grDirection = 3,
    grMatrixJ = 4 // J (NEQ^2), then M (NEQ^2), fy, ft, k1, k2, k3, k4 (NEQ each)
};

// Integrates y' = f(t, y) from T towards TOUT.  infoVectorTolerances vector tolerances,
// infoEveryStep return after every step (IDID 1), infoStopTime do not pass TSTOP =
// rinfoTstop, infoJacobian Jacobian from JAC, infoMaxStep HMAX = rinfoMaxStep, infoInitialStep
// H0 = rinfoInitialStep, infoStepEvents step-event queries (IDID 5).  IDID 2 or 3 at TOUT
// (3: the output values may be undone by the next call); negative after a
// numerical failure (status 0, infoStart := -1).  RTOL and ATOL are raised in
// place with IDID -2.  Returns 1 after a reported input error (infoStart left
// alone) or a failed F or JAC, else 0.
int32_t RPDOR1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
               OdeJacobianFunction jac);

// The step routine of RPDOR1, on the checked arguments; 1 after a failed F or
// JAC, else 0 with the outcome in IDID.
int32_t RPDOR2(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               int32_t* idum, double* rpar, int32_t* ipar, OdeJacobianFunction jac);

} // extern "C"

// RPDOR1 and RPDOR2 on a call record (RPDOR2 reads neither LDUM nor LIDUM).
int32_t RPDOR1(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac);
int32_t RPDOR2(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac);

// The length of DUM that RPDOR1 needs for n equations: 2n(n + 3) + 3.
inline int64_t grk4tRealWorkLength(int64_t n) { return 2 * n * (n + 3) + 3; }
// The length of IDUM: n + 13.
inline int64_t grk4tIntegerWorkLength(int64_t n) { return n + 13; }
