// The fixed-step methods: explicit Euler (order 1), the explicit midpoint
// rule (2), a third-order Runge-Kutta rule (3) and the classical
// fourth-order Runge-Kutta method (4), without error control.
//
// The step is the largest step rinfoMaxStep (with infoMaxStep = 1) when it is
// positive and smaller than TOUT - T, else TOUT - T; the last step lands on
// TOUT (stretched when it would leave less than 1e-9 max(|TOUT|, TOUT - T)).
// State events are seen only at step ends, as a sign change of an indicator
// function between GOLD (the start of the call) and GNEW; time events (the
// next time event of the time-event record) and the step-event query
// (infoStepEvents = 1) end the call at the step where they occur.
//
// Fortran conventions: every argument by reference, arrays 1-based in the
// comments.  DUM needs (2 ORDER - 1) N elements; no integer work.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

extern "C" {

// Integrates from T towards TOUT with the order istatMaxOrder (infoMaxOrder = 1;
// above 4 taken as 4; else 4).  IDID 2 TOUT or a time event reached, 4 an
// indicator function changed sign or became zero at the last step end
// (GNEW holds the values there), 5 the step-event query signalled an event.
// istatOrderUsed order used, istatFunctionCalls evaluations of F, istatSteps steps; NGEVAL
// counts the evaluations of the NG indicator functions G.  Returns 0, or 1
// after illegal input (reported through the message service) or a failed callback, with
// infoStart = -1.
int32_t RPDOF1(RhsFunction f, const int32_t* n, double* t, double* y, const double* tout, int32_t* info,
               double* rinfo, int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum, double* rpar,
               int32_t* ipar, double* gnew, const double* gold, const int32_t* ng, int32_t* ngeval,
               IndicatorFunction g);

} // extern "C"

// RPDOF1 on a call record (its NEQ is N; it reads no tolerances and no IDUM).
int32_t RPDOF1(RhsFunction f, const IntegratorCall& call, double* gnew, const double* gold, const int32_t* ng,
               int32_t* ngeval, IndicatorFunction g);
