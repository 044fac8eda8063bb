// The model routines the runtime calls, as one table of function pointers.
//
// The runtime names none of the model side's routines: the program fills the
// table at its start (installModelRoutines, with linkedModelRoutines() of
// simrun/main/linked_model.h for the model it links) and every call of the
// runtime goes through modelRoutines().  The model's entry, block definition
// and size numbers and the nonlinear solver are required; an accepted-step,
// reset, release or printer routine that is absent (null) is skipped, the
// Jacobian request words are then not written, a missing model message falls
// back to the runtime's plain printer and a missing assertion to a printed
// error and an abort.
#pragma once

#include "simrun/model_interface.h"

struct ModelRoutines {
    // The translated model.
    decltype(&modelEntry) entry = nullptr;
    decltype(&modelDefineBlock) defineBlock = nullptr;
    decltype(&modelStepAccepted) stepAccepted = nullptr;
    decltype(&modelDimensions) dimensions = nullptr;
    decltype(&resetModelMemory) resetMemory = nullptr;
    ModelJacobianRequest* jacobianRequest = nullptr; // the model's request words
    // The model library.
    decltype(&vrdnl_) nonlinearSolver = nullptr;
    decltype(&modelMessage) message = nullptr;
    decltype(&::printNamedValues) printValues = nullptr;
    decltype(&modelAssert) assertion = nullptr;
    decltype(&::delayResetCounters) resetDelays = nullptr;
    decltype(&::tableFreeAll) freeTables = nullptr;
    decltype(&::tableReset) resetTables = nullptr;
};

// Replaces the table (before the first call of the runtime into the model).
void installModelRoutines(const ModelRoutines& routines);
// The installed table (all null before installModelRoutines).
const ModelRoutines& modelRoutines();

// The calls of the runtime into the model's optional routines, through the
// table.  modelMessage's fallback prints the first 998 characters of the text
// and a line feed.
void callModelMessage(const char* text);
void callModelAssert(int condition, const char* conditionText, const char* message);
void callPrintNamedValues(int32_t count, const double* values, const char* const* names);
void callDelayResetCounters();
void callTableReset();
void callTableFreeAll();
int32_t callResetModelMemory();
