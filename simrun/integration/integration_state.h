// The integration part of the run-time context: where the runtime's work
// vectors for the model's states, signals and indicators lie, the equation
// counts and statistics of the integrator catalogue, and the bookkeeping of
// the adapters.
//
// The record lives in RuntimeContext::integrationState and is created on
// first use; initRuntimeState releases it with the rest of the context.  Work
// vectors are typed-storage indexes (0: not allocated).
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"
#include "simrun/storage/typed_storage.h"

// What the integration needs of the model's layout beyond the block
// set-up's result-row and left-limit vectors (RuntimeContext::xIndex ..
// xdIndex): the declared counts, the HDAE parts and the nx- and nz-vectors.
struct ModelLayout {
    int32_t nxDeclared = 0, nzDeclared = 0; // current counts: RuntimeContext::nx, nz
    int32_t stepEvents = 0, analyticJacobian = 0;
    int32_t nfDeclared[5] = {}; // HDAE part sizes NF1..NF5 as declared
    int32_t nfUsed[5] = {};     // ... as used
    int32_t nfTotal = 0;        // NF1 + ... + NF5
    int32_t maxInlineUnknowns = 0;
    // nx-vectors (the first holds nfTotal values for an HDAE model).
    int64_t modelResult = 0, yScaled = 0, ydotScaled = 0, relTol = 0, absTol = 0;
    int32_t modelResultLength = 0, stateVectorLength = 0;
    // nz integer vectors.
    int64_t directions = 0, eventMarks = 0;
    int32_t indicatorVectorLength = 0;
};

// Bookkeeping of the catalogue entries and the adapters.
struct CatalogueState {
    int32_t odeEquations = 0;
    int32_t partCounts[4] = {}; // F2, F3, F4, F5 equations in use
    int32_t totalEquations = 0;
    int32_t hdaeFlags[5] = {};   // HDAE in use, F2 present, F3, F4, F5 used
    int32_t extraCounts[3] = {}; // handed to MEXX and IDASSL
    int64_t previousEvaluations = 0;
    double performance[4] = {}; // time, order, evaluations since last call, step size
    double statistics[2] = {};  // cleared at every restart
    int32_t statisticsWords[2] = {};
    double lastEvaluationTime = 0, lastIndicatorTime = 0;
    int32_t requestStateFlag = 0;
    int64_t deabmEarlierSteps = 0; // DEABM's steps before its last work-limit return
};

struct IntegrationState {
    ModelLayout layout;
    CatalogueState catalogue;
};

// The record of the current context.
inline IntegrationState& integrationState()
{
    return contextArea<IntegrationState>(getRuntimeContext()->integrationState);
}
inline ModelLayout& modelLayout() { return integrationState().layout; }

// Addresses of the model's vectors (the zeroed dummy area when absent): the
// state vector x, the input vector u, the derivative-argument vector (the xd
// handed to the model, behind the auxiliaries of the result row) and the
// model's derivative vector xd (in the left-limit vector).
inline double* resultRowVector() { return workDoubles(getRuntimeContext()->resultRowIndex); }
inline double* modelStates() { return workDoubles(getRuntimeContext()->xIndex); }
inline double* modelInputs() { return workDoubles(getRuntimeContext()->uIndex); }
inline int64_t derivativeArgumentIndex()
{
    const RuntimeContext& c = *getRuntimeContext();
    return c.wIndex != 0 ? c.wIndex + c.nw : 0;
}
inline double* modelDerivativeArgument() { return workDoubles(derivativeArgumentIndex()); }
inline double* modelDerivatives() { return workDoubles(getRuntimeContext()->xdIndex); }
inline double* modelResultVector() { return workDoubles(modelLayout().modelResult); }
inline double* stateScales() { return workDoubles(getRuntimeContext()->stateScalesIndex); }

// After the block set-up's vectors: the declared counts, the nx- and
// nz-vectors and the default method (with the model's stiffness option) and
// its description.  status 0, or 1 when memory is short.
void setupIntegrationVectors(const int32_t* info, const int32_t* dim, int32_t stiffness, int32_t* status);
// Frees the nx- and nz-vectors (idempotent).
void freeIntegrationVectors();
