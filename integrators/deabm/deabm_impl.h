// The private side of DEABM: a view of one problem's state in DUM and IDUM,
// and the driver, step, starting-step, interpolation and norm routines behind
// RPDOA1.
#pragma once

#include <cstdint>

#include "integrators/deabm/deabm.h"

namespace deabm {

// Unit roundoff of the method (not the machine epsilon), and the largest
// order.
constexpr double kRoundoff = 1e-14;
constexpr int32_t kMaxOrder = 12;

// What the step routine reports besides a failed call of F.
enum StepOutcome : int32_t {
    soStep = 0,              // a step was taken
    soToleranceTooSmall = 1, // EPS or H raised: the caller raises the tolerances by EPS
    soNotFinite = 2          // the model gives values that are not numbers: no step is possible
};

// The named places of DUM and IDUM for N equations (N >= 1, DUM and IDUM at
// least 130 + 21N and 50 long).  The five logical flags are copies that
// RPDOA1 loads from IDUM(21..25) and stores back.
struct State {
    State(int32_t neq, double* dum, int32_t* idum);

    int32_t n;
    // Vectors of N.
    double *ypout, *yp, *yy, *wt, *p;
    double* phi; // 16 columns of N
    // Coefficients of the step.
    double *alpha, *beta, *psi, *v, *w, *sig, *g, *gi;
    // Scalars.
    double &tstop, &h, &eps, &x, &xold, &hold, &told, &delsgn, &twou, &fouru;
    int32_t &nfe, &queryPending, &ns, &kord, &kold, &init, &ksteps, &kle4, &iquit, &kprev, &ivc, &kgi;
    int32_t* iv; // 10 indices
    bool start = true, phase1 = true, nornd = true, stiff = false, intout = false;

    // Column i (1..16) of the differences.
    double* column(int32_t i) const { return phi + static_cast<int64_t>(i - 1) * n; }
};

// The driver on the entry's call record (it reads neither RINFO, ISTAT nor
// the work arrays): input checks, initialisation, output by interpolation,
// the step loop, work and stiffness monitoring and the step-event queries.
// `s` is null when NEQ < 1 (the checks refuse the call before it is needed).
// Returns 1 after an input error (reported) or a failed call of F.
int32_t RPDOA2(RhsFunction f, const IntegratorCall& call, State* s);

// One step from X with step size H (both updated) against the weights WT and
// the error scale EPS; *outcome tells what happened.  Returns 1 when a call
// of F failed.
int32_t RPDOA4(RhsFunction f, IntegratorControl* control, State& s, StepOutcome* outcome, double* rpar,
               int32_t* ipar);

// Starting step for the interval A..B of order MORDER with the tolerances
// ETOL; SPY, PV, YP, SF are work vectors of N; each call of F counts in NFE.
// Returns 1 when a call of F failed.
int32_t RPDOA5(RhsFunction f, IntegratorControl* control, int32_t neq, double a, double b, const double* y,
               const double* yprime, const double* etol, int32_t morder, double small, double big,
               double* spy, double* pv, double* yp, double* sf, double* rpar, int32_t* ipar, double* h,
               int32_t* nfe);

// Solution YOUT and derivative YPOUT at XOUT from the differences PHI of the
// last step (from OX, OY to X, Y, order KOLD).  Returns 0.
int32_t RPDOA3(double x, const double* y, double xout, double* yout, double* ypout, int32_t neqn,
               int32_t kold, const double* phi, int32_t ivc, const int32_t* iv, int32_t kgi, const double* gi,
               const double* alpha, const double* og, const double* ow, double ox, const double* oy);

// Largest |v(i)| of the N values (0 for none); NaN when one of them is NaN.
double RPDOA6(const double* v, int32_t n);

} // namespace deabm
