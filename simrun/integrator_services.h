// The runtime's routines behind the integrators' table of services
// (IntegratorServices, integrators/integrator_interface.h), under the names
// the runtime and the model call them by, and the routine that hands the
// table to the integrators.  The message routines (rpderr_, RPERRT,
// traceRoutine, defaultStopHook) are declared with the runtime's messages.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"
#include "simrun/context/runtime_context.h"
#include "simrun/messages/message_output.h"

extern "C" {

// Per-component error statistics of a step's error estimate E against the
// weights WT (counted only when the run asks for them).
int32_t stepErrorStatistics(const int32_t* count, const double* wt, const double* e, const double* err,
                            const double* scale, const int32_t* flag);
// Accepted DAE step at time t: the model's step-accepted routine, if any.
int32_t notifyStepAccepted(const double* t);
// The column of a difference Jacobian being evaluated (from 1; 0 when none),
// for the model to see.
void markJacobianColumn(int32_t column);
// Step-event query without a model evaluation: word 3 of the control record
// := 1 when a step event is pending, else 0 (the pending flag is cleared).
// Returns 0.
int32_t checkStepEvent(IntegratorControl* control);

} // extern "C"

// Makes the runtime's routines the integrators' services.  The runtime does
// so when it starts a run or an instance (the driver); a program that calls
// an integrator on the runtime without that (a benchmark, a test) calls it first.
void installRuntimeIntegratorServices();
