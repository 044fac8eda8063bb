// LSODE and LSODAR: variable-order, variable-step multistep integration of
// y' = f(t, y) in Nordsieck history form.
//
// RPDOB1 (LSODE) runs the implicit Adams methods of orders 1 to 12 or the
// backward differentiation formulas (BDF) of orders 1 to 5, with functional
// iteration or a modified Newton iteration on a dense or banded iteration
// matrix.  RPDOC1 (LSODAR) switches between Adams with functional iteration
// and BDF with Newton iteration as the problem turns stiff or stops being
// stiff, and stops at the first zero crossing of NG indicator functions that
// the crossing types JCROSS allow.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments (element k of an array a is a[k - 1] in the code), 32-bit
// integers.  The history and the matrices live in the caller's DUM and IDUM;
// the rest of the state (one problem at a time) in the run's LSODE area.
// Illegal input is reported through the runtime's numbered integrator
// messages (the message service) and gives the result 1 with infoStart = -1 and IDID left
// alone; numerical trouble comes back as a negative IDID with the result 0.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// The run's area of LSODE and LSODAR (IntegratorServices::area).
constexpr int32_t kLsodeArea = 1;

extern "C" {

// Elements of IDUM (counted from 1).
enum LsIntegerWork : int32_t {
    lsML = 1,
    lsMU = 2,           // band widths
    lsQueryPending = 3, // 1 after an accepted step: a step-event query is due
    lsMAXORD = 5,       // LSODE: maximum order as given (0: default); LSODAR: IXPR
    lsMXSTEP = 6,
    lsMXHNIL = 7,
    lsMXORDN = 8, // LSODAR: maximum Adams order as given
    lsMXORDS = 9, // LSODAR: maximum BDF order as given
    lsNGE = 10,   // LSODAR: indicator evaluations
    lsNST = 11,
    lsNFE = 12,
    lsNJE = 13,
    lsNQU = 14,
    lsNQ = 15,
    lsIMXER = 16, // component with the largest weighted local error
    lsLENRW = 17,
    lsLENIW = 18,
    lsMUSED = 19, // LSODAR: method of the last step (1 Adams, 2 BDF)
    lsMETH = 20,  // LSODAR: method of the next step
    lsPivots = 21 // first of the NEQ pivots of the factored iteration matrix
};

// Elements of DUM (counted from 1).
enum LsRealWork : int32_t {
    lsTCRIT = 1,
    lsH0 = 5,
    lsHMAX = 6,
    lsHMIN = 7,
    lsHU = 11,
    lsH = 12,
    lsTN = 13,
    lsTOLSF = 14,
    lsTSW = 15,    // LSODAR: point of the last method switch
    lsVectors = 21 // LSODE: the history from here; LSODAR: G0, G1, GX, then the history
};

// Integrates y' = f(t, y) from T towards TOUT with the method that INFO
// selects (infoBdf: 0 Adams, 1 BDF; infoOtherIteration: the other iteration; infoJacobian,
// infoBanded: Jacobian from JAC, banded).  IDID 1 one step taken, 2 TSTOP
// reached, 3 TOUT reached, 5 step event pending; negative: failure with T and
// Y at the point reached.  Returns 0 on a normal return (also the silent
// return of a repeated first call with TOUT = T), 1 after an error exit.
int32_t RPDOB1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
               OdeJacobianFunction jac);

// RPDOB1 with automatic switching between Adams and BDF (infoJacobian, infoBanded
// give the Jacobian type of BDF) and root finding: IDID 4 at the first zero
// crossing of g(t, y) that JCROSS allows, JROOT marking the functions.
int32_t RPDOC1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar,
               OdeJacobianFunction jac, IndicatorFunction g, const int32_t* ng, const int32_t* jcross,
               int32_t* jroot);

} // extern "C"

// The entries on a call record (RTOL and ATOL are only read).
int32_t RPDOB1(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac);
int32_t RPDOC1(RhsFunction f, const IntegratorCall& call, OdeJacobianFunction jac, IndicatorFunction g,
               const int32_t* ng, const int32_t* jcross, int32_t* jroot);
