// MEXX: extrapolation integration of constrained mechanical systems whose
// unknowns are NX states and NL Lagrange multipliers.  The model gives the
// derivatives f(t, x, lambda), NL velocity-level constraints g_v(t, x) and
// NPC position-level constraints g_p(t, x).  Each step runs the
// half-explicit midpoint rule (started by a half-explicit Euler step,
// smoothed at the end) with several numbers of substeps, extrapolates in
// powers of h^2, chooses order and step size by the work per unit step and
// projects the accepted solution back onto the constraints.  Each call ends
// exactly at TOUT (no interpolation); there is no root finding.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments (element k of an array a is a[k - 1] in the code), 32-bit
// integers.  The table and the matrices live in the caller's DUM and IDUM,
// the scalars of the order and step control in the run's MEXX area.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// The run's area of MEXX (IntegratorServices::area).
constexpr int32_t kMexxArea = 6;

extern "C" {

// The three counts of a constrained problem.
struct MexxDimensions {
    int32_t nx;  // states
    int32_t nl;  // multipliers (= velocity-level constraints)
    int32_t npc; // position-level constraints
};

// Jacobian of the whole system (ND = NX + NL + NPC): fills the ND-by-ND
// matrix pd with the entries of the difference Jacobian (df/dlambda in rows
// 1..NX, dg_v/dx and dg_p/dx in rows NX+1..ND); code is 7.  Returns 1 on a
// reported failure.
typedef int32_t (*MexxJacobianFunction)(const int32_t* code, const double* t, const double* y, double* pd,
                                        const int32_t* nd, double* rpar, int32_t* ipar);

// Integrates from T to TOUT > T.  Y holds the NX states and the NL
// multipliers, YPRIME receives the NX derivatives.  infoVectorTolerances vector
// tolerances, infoEveryStep return after every accepted step (IDID 1), infoJacobian
// Jacobian from JAC, infoMaxStep HMAX = rinfoMaxStep, infoInitialStep H0 = rinfoInitialStep, infoMaxOrder
// maximum order istatMaxOrder, infoStepEvents step-event queries (IDID 5).  IDID 2 at
// TOUT; negative after a failure: -1 500 steps, -2 / -3 tolerances refused,
// -6 repeated rejections, -7 projection not converged, -8 singular matrix,
// -11 callback failure, -13 a step size (rinfoNextStep) that no longer changes T.
// Returns 1 after a reported input error, a
// callback failure or a singular matrix, else 0.
int32_t mexx_(MexxRhsFunction fprob, const MexxDimensions* dims, double* t, double* y, double* yprime,
              const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
              int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum, const int32_t* lidum,
              double* rpar, int32_t* ipar, MexxJacobianFunction jac);

} // extern "C"

// mexx_ on a call record (its sizes are DIMS; RTOL and ATOL are only read).
int32_t mexx_(MexxRhsFunction fprob, const MexxDimensions* dims, const IntegratorCall& call,
              MexxJacobianFunction jac);

// Rows of the extrapolation table: maxOrder/2 clamped to 2..12 when a
// maximum order is given, else 12.
int32_t mexxTableRows(bool orderGiven, int32_t maxOrder);

// The length of DUM that mexx_ needs with km table rows; IDUM needs ND.
int64_t mexxRealWorkLength(int64_t nx, int64_t nl, int64_t npc, int64_t km);
