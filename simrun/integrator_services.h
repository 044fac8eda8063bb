// The runtime's routines behind the integrators' table of services
// (IntegratorServices, integrators/integrator_interface.h), under the names
// the runtime and the model call them by, and the routine that hands the
// table to the integrators.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

extern "C" {

// Integrator message 1..50 at its fixed level, expanded by the runtime's
// catalogue; reals and integers are consumed by the message's %e and %d in
// order.  Returns 1.
int32_t rpderr_(const int32_t* number, const double* reals, const int32_t* integers);
// Optimiser error `number` with its text of `width` characters, kept for the
// caller of the optimiser; prints nothing.  Returns 1.
int32_t RPERRT(const int32_t* number, const char* text, int32_t width);
// Trace hook: the routine (six-letter name) that fails on the way back; 0.
int32_t traceRoutine(const char* name, int32_t length);
// The user stop routine, called at a failure of the given level; 0.
int32_t defaultStopHook(const int32_t* level);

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

// The integrator's area in the current run's context.
ContextArea& integratorArea(IntegratorArea area);
// DEABM's no-progress count of the current run's context.
int32_t& deabmNoProgressCount();

// Makes the runtime's routines the integrators' services.  The runtime does
// so whenever it sets up its state (initRuntimeState); a program that calls
// an integrator on the runtime without that (a benchmark) calls it first.
void installRuntimeIntegratorServices();
