// The initial value calculation: from the start-value rows of the input
// record (fixed, free, desired or continue) it starts the model and computes
// a consistent set of initial values.  Free and desired parameters, states
// and inputs are the unknowns (tuners); fixed state derivatives, outputs and
// auxiliaries are the equations (residues).  Without either the model is
// started and evaluated once; with as many tuners as residues the model
// library's nonlinear solver solves them; with more tuners the SQP optimiser
// minimises the weighted deviation of the tuners under the residues as
// equality constraints.  The computed values go back into the model and into
// the record.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// 0 success, -1 solved only approximately, 1 failure (reported).  A null
// record gives 1.
int32_t computeInitialValues(InputRecord* record, int32_t defaultWeights);
// The model's start-up call; status 0 ok, 1 failure.
void startModel(int32_t* status);
