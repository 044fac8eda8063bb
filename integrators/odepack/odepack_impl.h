// What LSODE and LSODAR share behind their entries: the persistent state of
// the problem, the step routine with its two variants, the iteration matrix,
// the linear solve, the method coefficients, the error weights, the norms,
// the interpolation of the history and the root check of LSODAR.  Private to
// the family and its tests.
//
// Conventions as in lsode.h.  The routines reach the state through
// lsodeState(); matrices and vectors are the caller's, in DUM and IDUM.
#pragma once

#include <cstdint>

#include "integrators/odepack/lsode.h"

// The unit roundoff of every integrator.
inline constexpr double lsUnitRoundoff = 1e-14;

// The state of the problem between calls, in the order of the published
// state (LSODE's part, then what LSODAR adds).  ELCO(i, q) is elco[q-1][i-1],
// TESCO(k, q) is tesco[q-1][k-1].
struct LsodeState {
    // LSODE: reals
    double conit, crate, el[13], elco[12][13], hold, rmax, tesco[12][3], ccmax, el0, h, hmin, hmxi, hu, rc,
        tn, uround;
    // LSODE: integers
    int32_t illin, init, lyh, lewt, lacor, lsavf, lwm, liwm, mxstep, mxhnil, nhnil, ntrep, nslast, nyh, ialth,
        ipup, lmax, meo, nqnyh, nslp, icf, ierpj, iersl, jcur, jstart, kflag, l, meth, miter, maxord, maxcor,
        msbp, mxncf, n, nq, nst, nfe, nje, nqu;
    // LSODAR: root finding
    double alpha, x2, t0, tlast, toutc;
    int32_t lg0, lg1, lgx, imax, last, irfnd, itaskc, ngc, nge;
    // LSODAR: method switching
    double tsw, pdest, pdlast, ratio, cm1[12], cm2[5], pdnorm;
    int32_t insufr, insufi, ixpr, icount, irflag, jtyp, mused, mxordn, mxords;
    // The work lengths of the problem (64 bits), checked again on every call.
    int64_t lenrw, leniw;
};

// The one state of the process (the run's LSODE area).
LsodeState& lsodeState();

// What the step and the matrix routines work on: the problem, its callbacks
// and the work vectors of the step, all N long but YH (NYH x LMAX) and WM.
struct LsProblem {
    const int32_t* neq;
    double* y;
    double* yh; // YH(., 1) first; YH1 is the same array read as one vector
    int32_t nyh;
    double* ewt; // reciprocals of the error weights
    double* savf;
    double* acor;
    double* wm;   // WM(1) = sqrt(UROUND), the matrix from WM(3)
    int32_t* iwm; // IWM(1..2) ML, MU, the pivots from IWM(21)
    IntegratorControl* control;
    RhsFunction f;
    OdeJacobianFunction jac;
    double* rpar;
    int32_t* ipar;
};

// One step from TN with H (LSODE's step routine).  KFLAG in the state: 0
// accepted, -1 error test failed repeatedly or at HMIN, -2 corrector failed
// repeatedly or at HMIN.  Returns 1 when a callback failed, else 0.
int32_t lsStep(const LsProblem& p);
// The same step with LSODAR's maximum norm, stability limit of Adams,
// Jacobian-norm estimates, error statistics and the switch test.
int32_t lsodarStep(const LsProblem& p);

// P = I - H*EL0*J built and factored into WM (FTEM is scratch).  IERPJ 1 for
// a singular matrix.  Returns 1 when F or JAC failed, else 0.
int32_t lsPrepareJacobian(const LsProblem& p, double* ftem);
// The same for LSODAR, which also stores the norm of J in PDNORM and may
// use the model's column groups.
int32_t lsodarPrepareJacobian(const LsProblem& p, double* ftem);

// x := P^-1 x with the factors in WM; IERSL 0.  Returns 0.
int32_t lsSolve(const double* wm, const int32_t* iwm, double* x);

// ELCO(13, 12) and TESCO(3, 12) of METH 1 (Adams, orders 1..12) or 2 (BDF,
// orders 1..5).
void lsCoefficients(int32_t meth, double elco[12][13], double tesco[12][3]);

// EWT(i) := RTOL*|YCUR(i)| + ATOL, RTOL and ATOL scalars or vectors by ITOL
// (1 both scalar, 2 ATOL a vector, 3 RTOL a vector, 4 both vectors).
void lsErrorWeights(int32_t n, int32_t itol, const double* rtol, const double* atol, const double* ycur,
                    double* ewt);
// sqrt(sum (V(i)*W(i))^2 / N); NaN when an element is NaN.
double lsRmsNorm(int32_t n, const double* v, const double* w);
// max |V(i)|*W(i); NaN when an element is NaN.
double lsMaxNorm(int32_t n, const double* v, const double* w);
// max over i of W(i) * sum over j of |A(i, j)|/W(j), A dense N x N.
double lsodarMatrixNorm(int32_t n, const double* a, const double* w);
// The same over the band of A in band storage with leading dimension NRA.
double lsodarBandNorm(int32_t n, const double* a, int32_t nra, int32_t ml, int32_t mu, const double* w);

extern "C" {

// DKY := the K-th derivative at TT of the polynomial in the history YH of
// the last step.  Returns 0, or 1 after message 48 (K outside 0..NQ) or 49
// (TT outside the last step).
int32_t RPDOZ3(const double* tt, const int32_t* k, const double* yh, const int32_t* nyh, double* dky);

// Root check of LSODAR: JOB 1 at the start of a problem, 2 at the start of a
// continuation call, 3 after a step.  IRT: 0 nothing, 1 a root (T0 the root,
// Y interpolated there, JROOT set), -1 (JOB 1) a zero too near the initial
// point.  Returns 1 when G or the interpolation failed, else 0.
int32_t RPDOC4(const int32_t* job, IntegratorControl* control, IndicatorFunction g, const int32_t* neq,
               double* y, const double* yh, const int32_t* nyh, double* g0, double* g1, double* gx,
               const int32_t* jcross, int32_t* jroot, int32_t* irt, double* rpar, int32_t* ipar);

} // extern "C"
