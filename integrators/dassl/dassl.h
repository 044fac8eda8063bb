// DASSL: variable-order (1 to 5), variable-step BDF integration of implicit
// differential-algebraic systems G(t, y, y') = 0 in fixed-leading-coefficient
// form, with an optional search for zero crossings of indicator functions.
//
// Entries: RPDAA1 (no indicator functions) and RPDAB1 (with them).  Behind
// them: the step RPDAZ5, the iteration matrix RPDAZ8, the consistent initial
// values RPDAZ3 (dassl_step.cpp), the root check RPDAB2 and the root locator
// daLocateRoot (dassl_roots.cpp), and four small routines that DASSL, ODASSL
// and inline DASSL share (error weights, weighted norm, interpolation, the
// linear solve).
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments (element k of an array a is a[k - 1] in the code), 32-bit integers.
// All state between calls lives in the caller's DUM and IDUM, whose layout is
// given by the constants below.  Illegal input is reported through the
// runtime's numbered integrator messages (rpderr_) and gives the result 1;
// numerical trouble comes back as a negative IDID with the result 0.
#pragma once

#include <cstdint>

#include "simrun/mev_services.h"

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
// the options, settings and statistics; IDID the outcome (1 step taken,
// 2 TSTOP reached, 3 TOUT reached, 5 step event pending, negative: failure).
// Returns 0 on a normal return (any IDID), 1 after an error exit (message
// printed, INFO(1) = -1, IDID 0).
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

// ---------------------------------------------------------------------------
// Shared routines
// ---------------------------------------------------------------------------

// WT(i) := RTOL*|Y(i)| + ATOL, with scalar tolerances when IWT = 0.  Returns 0.
int32_t daErrorWeights(const int32_t* neq, const int32_t* iwt, const double* rtol, const double* atol,
                       const double* y, double* wt, double* rpar, int32_t* ipar);

// Root-mean-square norm of V weighted by WT, scaled by its largest element
// against overflow.  A NaN element gives NaN, an infinite one +infinity.
double daWeightedNorm(const int32_t* neq, const double* v, const double* wt, double* rpar, int32_t* ipar);

// Values YOUT and derivatives YPOUT at XOUT of the interpolation polynomial of
// order KOLD held in PHI (NEQ x KOLD+1) and PSI, the last step ending at X.
// Returns 0.
int32_t daInterpolate(const double* x, const double* xout, double* yout, double* ypout, const int32_t* neq,
                      const int32_t* kold, const double* phi, const double* psi);

// Solves in place with the factored iteration matrix WM and the pivots
// IWM(21..); MTYPE IWM(4) chooses dense (1, 2), none (3) or band (4, 5).
int32_t daSolveLinear(const int32_t* neq, double* delta, const double* wm, const int32_t* iwm);

// ---------------------------------------------------------------------------
// Step, iteration matrix, initial values (dassl_step.cpp)
// ---------------------------------------------------------------------------

// One step of the BDF method from X with step size H (retried with smaller H
// on failures).  IDID 1: accepted (X, Y, YPRIME, PHI, H, K updated, HUSED the
// step size used); -6 to -11: failed, X, Y, YPRIME at the last accepted point.
// Returns 1 when a callback returned 1.
int32_t RPDAZ5(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
               ResidualFunction res, DaeJacobianFunction jac, double* h, double* hused, double* wt,
               int32_t* info, int32_t* idid, double* rpar, int32_t* ipar, double* phi, double* delta,
               double* e, double* wm, int32_t* iwm, double* alpha, double* beta, double* gamma, double* psi,
               double* sigma, double* cj, double* cjold, double* hold, double* s, const double* hmin,
               const double* uround, int32_t* iphase, int32_t* jcalc, int32_t* k, int32_t* kold, int32_t* ns,
               const int32_t* nonneg, const int32_t* ntemp);

// Builds dG/dY + CJ*dG/dYPRIME at (X, Y, YPRIME) into WM and factors it.
// DELTA holds G there; E is scratch.  IER: 0 or the index of a zero pivot;
// IRES < 0 when a residual call failed.  Returns 1 when a callback returned 1.
int32_t RPDAZ8(const int32_t* neq, const double* x, double* y, double* yprime, const double* delta,
               const double* cj, const double* h, int32_t* ier, const double* wt, double* e, double* wm,
               int32_t* iwm, IntegratorControl* control, ResidualFunction res, int32_t* ires,
               const double* uround, DaeJacobianFunction jac, double* rpar, int32_t* ipar,
               const int32_t* ntemp);

// Consistent YPRIME (and algebraic components of Y) by one implicit Euler
// step of size H, retried with smaller H.  IDID 1: X advanced by H, Y and
// YPRIME consistent there; -12: failed, X, Y, YPRIME restored.  Returns 1 when
// a callback returned 1.
int32_t RPDAZ3(double* x, double* y, double* yprime, const int32_t* neq, IntegratorControl* control,
               ResidualFunction res, DaeJacobianFunction jac, double* h, double* wt, int32_t* idid,
               double* rpar, int32_t* ipar, double* phi, double* delta, double* e, double* wm, int32_t* iwm,
               const double* hmin, const double* uround, const int32_t* nonneg, const int32_t* ntemp);

// ---------------------------------------------------------------------------
// Root finding (dassl_roots.cpp)
// ---------------------------------------------------------------------------

// Root check of RPDAB1 and ODASSL.  JOB 1 at the start of a problem, 2 on a
// continuation call, 3 after a step.  IRT: 0 nothing, 1 a root (T0 = DUM(41)
// the root, Y interpolated there, JROOT set), -1 (JOB 1) a zero too close to
// the initial point.  Returns 1 when G returned 1.
int32_t RPDAB2(const int32_t* job, IntegratorControl* control, IndicatorFunction g, const int32_t* ng,
               const int32_t* neq, const double* tn, const double* tout, double* y, double* yp,
               const double* phi, const double* psi, const int32_t* kold, double* g0, double* g1, double* gx,
               const int32_t* jcross, int32_t* jroot, int32_t* irt, const double* uround,
               const int32_t* info3, double* dum, int32_t* idum, double* rpar, int32_t* ipar);

// Illinois secant search for the first zero crossing in (X0, X1] by reverse
// communication: while JFLAG = 1 on return the caller evaluates GX at X and
// calls again.  JFLAG 2: root at X (JROOT set); 3: zero at X1 without a sign
// change; 4: nothing in the interval.  Returns 0.
int32_t daLocateRoot(const int32_t* ng, const double* hmin, int32_t* jflag, double* x0, double* x1,
                     double* g0, double* g1, double* gx, double* x, const int32_t* jcross, int32_t* jroot,
                     int32_t* imax, int32_t* last, double* alpha, double* x2, const double* snaptol,
                     const double* tout);

} // extern "C"
