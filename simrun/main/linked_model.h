// The table of model routines of a program linked with a translated model
// and the model library: every routine by the name the model side defines it
// under.  The program's main installs it before it runs the driver; a test
// executable installs it before its tests run.
#pragma once

#include "simrun/model_routines.h"

inline ModelRoutines linkedModelRoutines()
{
    ModelRoutines r;
    r.entry = modelEntry;
    r.defineBlock = modelDefineBlock;
    r.stepAccepted = modelStepAccepted;
    r.dimensions = modelDimensions;
    r.resetMemory = resetModelMemory;
    r.jacobianRequest = &modelJacobianRequest;
    r.nonlinearSolver = vrdnl_;
    r.message = modelMessage;
    r.printValues = printNamedValues;
    r.assertion = modelAssert;
    r.resetDelays = delayResetCounters;
    r.freeTables = tableFreeAll;
    r.resetTables = tableReset;
    return r;
}
