// Dirac impulses of a translated model.
//
// At an event a state may jump by the integral of an impulse in its
// derivative.  The model declares its impulses once (diracInit, with memory
// blocks of its own) and reports them while it is evaluated inside the start
// or event handling of the block: positive impulses that only push (a
// condition v1 >= v2), symmetric ones that push either way (v1 = 0), and
// edge impulses acting while a condition is entered or left.  After a
// successful start and after every successful event the block runs
// diracHandle, which measures by differences the effect of each impulse on
// the derivatives (M) and of the states on the impulse conditions (N1, N2),
// and moves the states accordingly.
#pragma once

#include <cstdint>
#include <functional>

extern "C" {
// Called by the model.  Kinds: 0 inactive, 1 positive, 2 symmetric, 3
// leaving edge, 4 entering edge.
void diracInit(int32_t impulses, int32_t debug, double* doubles, int32_t* integers);
double diracPositive(int32_t flag, double v1, double v2, int32_t impulse);
double diracSymmetric(int32_t flag, double v1, int32_t impulse);
double diracEdge(int32_t entering, double enteringValue, double leavingValue, int32_t impulse);
double diracEdgeValue(int32_t entering, double enteringValue, double leavingValue, int32_t impulse);
double diracIntegral(int32_t entering, double a, double b, int32_t impulse);
void DiracUpdateState(void);
}

// The number of impulses the model declared (0: no handling).
int32_t diracImpulseCount();

// The derivatives of the model at the current states into xd (the number of
// states of the store); false after a model error.
using DiracDerivatives = std::function<bool(double* xd)>;

// The handling after a successful start (start 1) or event (start 0): moves
// the states x in place; the number of sub-steps used.
int32_t diracHandle(int32_t start, double* x, const DiracDerivatives& derivatives);

// Sizes of the model's blocks for n impulses and nx states.
int64_t diracDoubleCount(int32_t impulses, int32_t states);
int64_t diracIntegerCount(int32_t impulses);
