// DASSL: variable-order (1 to 5), variable-step BDF integration of implicit
// differential-algebraic systems G(t, y, y') = 0 in fixed-leading-coefficient
// form, with an optional search for zero crossings of indicator functions.
//
// Entries: RPDAA1 (no indicator functions) and RPDAB1 (with them).  The
// routines behind them, which ODASSL and inline DASSL share, are declared in
// dassl_impl.h.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments (element k of an array a is a[k - 1] in the code), 32-bit integers.
// All state between calls lives in the caller's DUM and IDUM, whose layout is
// given by the constants below.  Illegal input is reported through the
// runtime's numbered integrator messages (the message service) and gives the result 1;
// numerical trouble comes back as a negative IDID with the result 0.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

extern "C" {

// ---------------------------------------------------------------------------
// Work-array layout
// ---------------------------------------------------------------------------

// Elements of IDUM (counted from 1).
enum DaIntegerWork : int32_t {
    daML = 1,
    daMU = 2,     // band widths
    daMXORD = 3,  // maximum order
    daMTYPE = 4,  // 1 dense JAC, 2 dense differences, 3 none, 4 band JAC, 5 band differences
    daJCALC = 5,  // -1 recompute the matrix, 0 just computed, 1 current but old
    daIPHASE = 6, // 0 while order and step are raised after the start, then 1
    daK = 7,
    daKOLD = 8,  // order for the next step, order of the last step
    daNS = 9,    // steps taken with constant step size and order
    daNSTL = 10, // NST at the start of this call
    daNST = 11,
    daNRE = 12,
    daNJE = 13,
    daNETF = 14,
    daNCFN = 15,     // statistics
    daLENPD = 16,    // reals of the iteration matrix (RPDAB1: NGE, LENPD is 17)
    daStepFlag = 19, // 1 after a step since the last step-event query
    daPivots = 21,   // first pivot index of the factored matrix (NEQ of them)
    // RPDAB1 only
    daNGE = 16,
    daLENPDRoots = 17,
    daIRFND = 18,
    daLAST = 19,
    daIMAX = 20
};

// Elements of DUM (counted from 1).
enum DaRealWork : int32_t {
    daTSTOP = 1,
    daHMAX = 2,
    daH = 3,  // step size to be tried next
    daTN = 4, // time reached by the integration
    daCJ = 5,
    daCJOLD = 6,
    daHOLD = 7, // step size of the last step
    daS = 8,    // convergence rate factor estimate
    daUROUND = 9,
    daALPHA = 11,
    daBETA = 17,
    daGAMMA = 23,
    daPSI = 29,
    daSIGMA = 35,   // six reals each
    daVectors = 41, // RPDAA1: DELTA, E, WT, PHI, PD from here
    // RPDAB1 only
    daT0 = 41,
    daTLAST = 42,
    daRootAlpha = 43,
    daX2 = 44,
    daVectorsRoots = 51 // RPDAB1: DELTA, G0, G1, GX, E, WT, PHI, PD from here
};

// The fixed unit roundoff of every integrator.
inline constexpr double daUnitRoundoff = 1e-14;

// ---------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------

// Integrates G(t, y, y') = 0 from T towards TOUT.  INFO, RINFO and ISTAT carry
// the options, settings and statistics; IDID the outcome (IntegratorIdid: 1 step taken,
// 2 TSTOP reached, 3 TOUT reached, 5 step event pending, negative: failure).
// The iteration matrix by differences takes dG/dY' = -I (G = f - y') unless
// infoImplicitResidual = 1 says that the residual is any other G(t, y, y').
// Returns 0 on a normal return (any IDID), 1 after an error exit (message
// printed, infoStart = -1, IDID 0).
int32_t RPDAA1(ResidualFunction res, const int32_t* neq, double* t, double* y, double* yprime,
               const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
               int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum, const int32_t* lidum,
               double* rpar, int32_t* ipar, DaeJacobianFunction jac);

// RPDAA1 that also watches NG indicator functions g(t, y) and returns IDID 4
// at the first zero crossing that JCROSS allows (JROOT marks the functions).
int32_t RPDAB1(ResidualFunction res, const int32_t* neq, double* t, double* y, double* yprime,
               const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo, int32_t* istat,
               int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum, const int32_t* lidum,
               double* rpar, int32_t* ipar, DaeJacobianFunction jac, IndicatorFunction g, const int32_t* ng,
               const int32_t* jcross, int32_t* jroot);

} // extern "C"

// The entries on a call record (the calling sequence above without its own
// arguments): what the positional entries run.
int32_t RPDAA1(ResidualFunction res, const IntegratorCall& call, DaeJacobianFunction jac);
int32_t RPDAB1(ResidualFunction res, const IntegratorCall& call, DaeJacobianFunction jac, IndicatorFunction g,
               const int32_t* ng, const int32_t* jcross, int32_t* jroot);
