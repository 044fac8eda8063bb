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

#include "simrun/mev_services.h"
#include "simrun/storage/typed_storage.h"

// The vectors and sizes that the block set-up lays out for the model.
struct ModelLayout {
  int32_t nxDeclared = 0, nzDeclared = 0;  // current counts: RuntimeContext::nx, nz
  int32_t nu = 0, ny = 0, nw = 0;
  int32_t stepEvents = 0, analyticJacobian = 0;
  int32_t nfDeclared[5] = {};  // HDAE part sizes NF1..NF5 as declared
  int32_t nfUsed[5] = {};      // ... as used
  int32_t nfTotal = 0;         // NF1 + ... + NF5
  int32_t dimExtra[4] = {};    // DIM(17)..DIM(20), kept
  int32_t doubleAreaLength = 0, integerAreaLength = 0, logicalAreaLength = 0;
  int32_t valueLength = 0;     // m = ny + 2 nx + nu + nw + nz + 1
  int32_t maxInlineUnknowns = 0;
  int32_t inputSignalState = 0;

  // Result-row vector (valueLength + 5 nx + 1) and left-limit vector (valueLength).
  int64_t resultRow = 0, leftLimit = 0;
  int32_t resultRowLength = 0, leftLimitLength = 0;
  // nx-vectors (the first holds nfTotal values for an HDAE model).
  int64_t modelResult = 0, yScaled = 0, ydotScaled = 0, relTol = 0, absTol = 0;
  int32_t modelResultLength = 0;
  // nz integer vectors.
  int64_t directions = 0, eventMarks = 0;

  // 0-based offsets into the result-row vector (time at 0).
  int32_t offX() const { return 1; }
  int32_t offU() const { return 1 + nxDeclared; }
  int32_t offY() const { return offU() + nu; }
  int32_t offZ() const { return offY() + ny; }
  int32_t offW() const { return offZ() + nzDeclared; }
  int32_t offXdArg() const { return offW() + nw; }
  // Left-limit vector: time, x, u, y, previous z, w, then the model's xd.
  int32_t offXd() const { return offW() + nw; }
};

// Bookkeeping of the catalogue entries and the adapters.
struct CatalogueState {
  int32_t odeEquations = 0;
  int32_t partCounts[4] = {};  // F2, F3, F4, F5 equations in use
  int32_t totalEquations = 0;
  int32_t hdaeFlags[5] = {};   // HDAE in use, F2 present, F3, F4, F5 used
  int32_t extraCounts[3] = {}; // handed to MEXX and IDASSL
  int64_t previousEvaluations = 0;
  double performance[4] = {};  // time, order, evaluations since last call, step size
  double statistics[2] = {};   // cleared at every restart
  int32_t statisticsWords[2] = {};
  double lastEvaluationTime = 0, lastIndicatorTime = 0;
  int32_t requestStateFlag = 0;
};

struct IntegrationState {
  ModelLayout layout;
  CatalogueState catalogue;
};

// The record of the current context.
IntegrationState& integrationState();
inline ModelLayout& modelLayout() { return integrationState().layout; }

// Addresses of the layout's vectors (the zeroed dummy area when absent).
inline double* resultRowVector() { return workDoubles(modelLayout().resultRow); }
inline double* leftLimitVector() { return workDoubles(modelLayout().leftLimit); }
// The model's state vector x, derivative-argument vector and input vector u.
inline double* modelStates() { return resultRowVector() + modelLayout().offX(); }
inline double* modelDerivativeArgument() { return resultRowVector() + modelLayout().offXdArg(); }
inline double* modelInputs() { return resultRowVector() + modelLayout().offU(); }
// The model's derivative vector xd (in the left-limit vector).
inline double* modelDerivatives() { return leftLimitVector() + modelLayout().offXd(); }
inline double* modelResultVector() { return workDoubles(modelLayout().modelResult); }
inline double* stateScales() { return workDoubles(getRuntimeContext()->stateScalesIndex); }
