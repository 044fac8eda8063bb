// The routines behind the DASSL entries that ODASSL and inline DASSL share:
// error weights, weighted norm, interpolation and the linear solve
// (dassl.cpp); the step, its corrector, the iteration matrix and the
// consistent initial values (dassl_step.cpp); the root check and the root
// locator (dassl_roots.cpp).  Private to the DASSL family and its tests.
//
// Conventions as in dassl.h: every argument by reference, arrays 1-based in
// the comments, the state in the caller's DUM and IDUM.
#pragma once

#include <cstdint>

#include "integrators/dassl/dassl.h"

extern "C" {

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

// ---------------------------------------------------------------------------
// Corrector (dassl_step.cpp)
// ---------------------------------------------------------------------------

// What the modified Newton corrector works on: the problem, its callbacks and
// the work arrays of the step.
struct DaCorrectorArgs {
    double* x;
    double* y;
    double* yprime;
    const int32_t* neq;
    IntegratorControl* control;
    ResidualFunction res;
    DaeJacobianFunction jac;
    double* h;
    const double* wt;
    double* rpar;
    int32_t* ipar;
    double* delta; // the residual, then the correction
    double* e;     // scratch of the matrix; with accumulate the sum of the corrections
    double* wm;
    int32_t* iwm;
    const double* uround;
    const int32_t* ntemp;
};

// How one use of the corrector iterates.
struct DaCorrectorRule {
    int32_t maxIterations;  // divergence after that many corrections
    int32_t newMatrixEvery; // a new matrix after every that many corrections (0: never)
    double rateAfterMatrix; // the rate factor S after a new matrix
    double fixedDamping;    // correction factor without CJOLD
    bool accumulate;        // E := the sum of the corrections
};

enum class DaCorrector { Converged, Failed, Diverged, CallbackFailed };

// Iterates from the predicted Y and YPRIME at X: the residual, a new matrix
// when JCALC is -1 (then JCALC 0, NSF 0, CJOLD := CJ), the damped correction
// (by 2/(1 + CJ/CJOLD), or the fixed damping when CJOLD is null), until the
// correction is small against REFNORM or the rate S*|correction| <= 0.33.
// Failed: a residual with IRES < 0, or a matrix that failed (IER != 0 or
// IRES < 0); Diverged: a rate above 0.9, a correction that is not finite,
// or too many iterations; CallbackFailed: a callback returned 1.
DaCorrector daCorrector(const DaCorrectorArgs& a, const DaCorrectorRule& rule, double* cj, double* cjold,
                        double* s, int32_t* jcalc, double refNorm, int32_t* ier, int32_t* ires, int32_t* nsf);
