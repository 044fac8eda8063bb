// DEABM: variable-order (1 to 12), variable-step Adams predictor-corrector
// integration of non-stiff systems y' = f(t, y) in modified-divided-difference
// form, one PECE cycle per step with local extrapolation.
//
// RPDOA1 returns at TOUT by interpolation inside the last step (or after
// every step with infoEveryStep = 1), never passes TSTOP with infoStopTime = 1, watches
// the work done per call and the signs of stiffness, and with infoStepEvents = 1
// asks the model for a pending step event at every exact output point and
// after every accepted step.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments (element k of an array a is a[k - 1] in the code), 32-bit
// integers.  The whole state of a problem lives in the caller's DUM and IDUM
// (layout below); the count of calls that made no progress lives in the run.
// Illegal input is reported through the runtime's numbered integrator
// messages (the message service) and gives the result 1 with infoStart = -1; numerical
// trouble comes back as a negative IDID with the result 0.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// Steps one call may take: a call whose step count (istatSteps, counted from
// the last start or the last work-limit return) exceeds it returns IDID -1 or
// -4 with the count set to 0.
constexpr int32_t kDeabmWorkLimit = 500;

// The run's count of DEABM's calls in a row that ended normally at the time
// they started (IntegratorServices::count).
constexpr int32_t kDeabmNoProgressCount = 1;

extern "C" {

// DUM (counted from 1; N = NEQ): 1 TSTOP, 11 step size for the next step,
// 12 error scale EPS, 13 point X reached; from 21 the derivative at the
// returned T (N), 21+N the T at the start of the call, then the derivative
// and the solution at X, the error weights, the predicted solution (N each),
// 16 columns of N differences, the coefficients alpha, beta, psi, v, w (12
// each), sigma and g (13 each), g-i (11), and from 119+21N the X of the
// previous step, the last step size, the T of the last return, the direction
// sign, 2U and 4U.  Length at least 130 + 21N.
constexpr int64_t kDeabmRealBase = 130;
constexpr int64_t kDeabmRealPerEquation = 21;

// Elements of IDUM (counted from 1).
enum DeabmIntegerWork : int32_t {
    diNFE = 1,          // right-hand side evaluations since the last start
    diQueryPending = 3, // 1: a step-end query is due at X
    diFlags = 21,       // 21..25: first step, start phase, no rounding compensation,
                        // stiffness suspected, intermediate result ready (+1 / -1)
    diNS = 26,          // steps taken with the current step size
    diKORD = 27,        // order for the next step
    diKOLD = 28,        // order of the last step
    diINIT = 29,        // 0 derivative to compute, 1 step size to set, 2 initialised
    diKSTEPS = 30,      // steps attempted (the work limit counts them)
    diKLE4 = 31,        // consecutive steps at order 4 or below
    diIQUIT = 32,
    diKPREV = 33, // interpolation bookkeeping: previous order, IVC, IV(10), KGI
    diIVC = 34,
    diIV = 35,
    diKGI = 45,
    diMinimum = 50 // the length IDUM needs
};

// Integrates y' = f(t, y) from T towards TOUT (argument order of the
// integration loop; rinfoTstop = TSTOP).  IDID 1 one step taken, 2 TOUT reached
// exactly, 3 TOUT reached by interpolation (or by extrapolation next to
// TSTOP), 5 step event pending; -1 500 steps on this call, -2 tolerances
// raised, -3 no error test possible (a weight <= 0 or a model value not a
// number), -4 as -1 with stiffness suspected.  Returns 0 on a normal return,
// 1 after an input error or a failed call of F (infoStart = -1).
int32_t RPDOA1(RhsFunction f, const int32_t* neq, double* t, double* y, const double* tout, int32_t* info,
               double* rtol, double* atol, double* rinfo, int32_t* istat, int32_t* idid, double* dum,
               const int32_t* ldum, int32_t* idum, const int32_t* lidum, double* rpar, int32_t* ipar);

} // extern "C"

// RPDOA1 on a call record.
int32_t RPDOA1(RhsFunction f, const IntegratorCall& call);
