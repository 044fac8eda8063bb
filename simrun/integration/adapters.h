// The adapters between the integrators and the model: the callbacks that the
// integrators call (declared in mev_services.h: AAQXFF, hdaeRightHandSide,
// AAQXFD, AAQXFI, AAQXFH, AAQXJ1, AAQXJ1DAE, notifyStepAccepted) turn the
// integrators' scaled states y = x / xScale into model states, update the
// input signals, call the block interface and scale the results back.
//
// Each adapter counts one model evaluation (unless it is a step-event query)
// and returns 1 when the model reported an error, 0 otherwise.
#pragma once

#include <cstdint>

#include "simrun/mev_services.h"

// Scaled derivatives at the current time into the model's derivative vector
// (catalogue entry 5); returns its index (the integrator's derivative vector
// when the model has no states).  ierr: 1 when the model call failed.
int64_t evaluateOutputDerivatives(int32_t* ierr);
