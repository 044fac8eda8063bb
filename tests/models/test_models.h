// Small models written against the model entry, for the tests of the runtime
// and the integrators.  The library defines the model-side symbols the
// runtime calls (modelEntry, modelDefineBlock, ...) once and hands every
// call to the selected model; a program or a test links it instead of the
// model of this build.
//
// Models:
//   "decay"    two states x1, x2 with x' = -k x (k = 0.5; x0 = 1, 2), so
//              x(t) = x0 exp(-k t); input u; output y = gain x1 + u
//              (gain = 2); auxiliary w = x1 + x2; one indicator pair
//              x1 - 0.5 (crossing directions 1, -1); a time event at t = 1;
//              parameters k and gain; the alias "minus_y" = -y.
//   "nostates" no states (the runtime's "_dummy"), one parameter p = 3 and
//              one output y = p.
//   "scripted" answers what the test put into scriptedModel(), and may
//              set the grid increment (blosst) and its step events itself.
//   "stepping" "decay" with step events declared; it asks for one once, in
//              its first indicator evaluation with x1 below 0.5 (while the
//              state event is located).
//   "slow"     "decay" with every evaluation taking a millisecond.
//   "impulse"  three states with zero derivatives moved by Dirac impulses:
//              x1 from 0 by a positive impulse up to 1 (v1 = x1, v2 = 1),
//              x2 from 0 by a symmetric impulse to 3 (v1 = x2 - 3), x3 by
//              an entering edge of size 5 at the time event t = 1; output
//              y = x1 + x2 + x3.
//   "jacobian" two states x' = A x, A = (-1 2; 0 -3), no inputs or outputs;
//              it offers its Jacobian and writes A exactly when asked.
//   "timed"    two states x' = -k x (k = 0.5; x0 = 1, 2) and no indicator
//              functions; a time event at t = 1 where the model doubles k
//              (so x = x0 exp(-t/2) up to 1, x(1) exp(-(t - 1)) after); step
//              events declared, one asked for in the first evaluation of
//              the derivatives at t >= 1.5; output y = x1 + x2; auxiliary
//              w = the event iterations after the start.
//   "timed_hdae" "timed" declared as an HDAE (model form 2) with only its
//              ODE part, for MEXX.
//   "constrained" "timed" as a higher-index DAE: the constraint x2 - 2 x1 = 0
//              as its F_5 part, the indicator pair x1 - 0.5 of "decay".
//   "inline"   "timed" translated for inline integration: both states in
//              state form, the corrector run by the model itself.
//   "sampled"  time events from the model library: a sample every 0.25
//              counts its instants (y1), a time table through (0, 0),
//              (0.5, 1), (1.2, 1), (2, 3) gives y2, y1 delayed by 0.1 gives
//              y3; one state x' = y2.
//   "problem"  the public test problems of the integrator comparison, chosen by
//              MEV_TEST_PROBLEM, the mechanical ones in the form MEV_TEST_FORM names.
// The model is chosen with selectTestModel, or by the environment variable
// MEV_TEST_MODEL at the first call; "decay" otherwise.
#pragma once

#include <cstdint>
#include <functional>

#include "simrun/model_interface.h"

// Arguments of one model evaluation, as modelEntry receives them.
struct ModelCall {
    int32_t request;
    int32_t* state;
    double t;
    double *x, *xd, *u, *dp;
    int32_t *ip, *lp;
    double *f, *y, *w, *z, *rest;
    int32_t* info;
    int32_t* luser;
};

// A model of the library: its block definition, its evaluation (which
// returns the model's error code) and its accepted-step routine (may be
// null; called with request -1 and the time of the step).
struct TestModel {
    const char* name;
    void (*define)(int32_t iopt, int32_t* info, int32_t* sig, int32_t* dim, double* startTime, double* x0,
                   double* xd0, double* dp, int32_t* iuser, int32_t* ierr);
    int32_t (*evaluate)(const ModelCall& call);
    void (*stepAccepted)(const ModelCall& call);
    int32_t states = 0; // what modelDimensions reports as the number of states
};

// Selects a model by name; false when there is none of that name.
bool selectTestModel(const char* name);
const TestModel& currentTestModel();

// Evaluations per request code 0..7 since the last reset, and the calls of
// the step-accepted routine and of the memory reset.
extern int32_t testModelCalls[8];
extern int32_t testModelStepAccepted;
extern int32_t testModelResets;
void resetTestModelCounters();

// The answers of the "scripted" model.
struct ScriptedModel {
    int32_t instantiationType = 0;
    int32_t info[3] = {};
    int32_t sig[8] = {};
    int32_t dim[20] = {};
    int32_t partitions[4] = {};                              // IUSER(1..4) set at IOPT 3
    int32_t errorAt = 0, errorCode = 0;                      // IOPT that answers IERR = errorCode
    std::function<void(double* x0, double* dp)> definitions; // runs at IOPT 3
    std::function<int32_t(const ModelCall&)> evaluate;       // default: code 0
    std::function<void(const ModelCall&)> stepAccepted;      // default: nothing
};
ScriptedModel& scriptedModel();

// Helpers of the models: IUSER(1..4) and a NUL-terminated definition call.
void setPartitions(int32_t* iuser, int32_t nx, int32_t ny, int32_t nw, int32_t ng);
