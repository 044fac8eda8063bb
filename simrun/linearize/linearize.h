// Linearisation of the model at its initial point, and the description file
// of the shared-memory interface.
//
// The linear system xdot = A x + B u, y = C x + D u is found by differences
// of the block's derivatives and outputs (or from the model's Jacobian when
// it has neither inputs nor outputs) and written as one matrix [A B; C D]
// (rows: derivatives then outputs; columns: states then inputs; column-
// major).  A model without states carries one dummy state "_dummy", which is
// left out of the result.
#pragma once

#include <cstdint>
#include <vector>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

struct LinearResult {
    int32_t nx = 0, nu = 0, ny = 0;
    std::vector<const char*> names; // states, inputs, outputs (the registry's texts)
    std::vector<double> matrix;     // (nx + ny) x (nx + nu), column-major
};

void linearResultInit(LinearResult* result);
void linearResultFree(LinearResult* result);

// The perturbation of one variable: central with step 1e-6 f (f = |value| +
// 0.001 scale, scale the positive nominal value, else 1); one-sided, step
// +-1e-7 f, for a value within half a step of the end of a range
// [minimum, maximum] at least one step wide.
struct LinearStep {
    bool central = true;
    double step = 0;
};
LinearStep linearStep(double minimum, double maximum, double nominal, double value, double relativeStep);

// The derivatives and outputs at (x, u) at the current time: 0, or 1 after
// "error when evaluating model.".
int32_t evaluateLinearPoint(double* x, double* u, double* xdot, double* y);
// The model's Jacobian at (x, u) into matrix (leading dimension ld): 0 or 1.
int32_t analyticJacobian(double* x, double* u, double* matrix, int32_t ld);

// Linearises at the record's start values: 0, or 1 after its message.
int32_t linearize(const InputRecord* record, LinearResult* result);

// The linearisation file (class "AlinearSystem"), binary or text: 0 or 1
// (message in globalMessageBuffer).
int32_t writeLinearSystem(const char* fileName, int32_t binary, int32_t nx, int32_t nu, int32_t ny,
                          const char* const* names, const double* matrix, const char* text);

// The shared-memory description.
struct UqxShare {
    int32_t ndp = 0, nip = 0, nlp = 0, nres = 0, memkey = 0;
    char** parameterNames = nullptr; // ndp + nip + nlp texts
    char** resultNames = nullptr;    // nres texts
    double* parameterValues = nullptr;
};
void shareInit(UqxShare* share);
void shareFree(UqxShare* share);
// A cleared description, or null after its message.
UqxShare* shareNew();

// Writes the description file (class "UqxShare", always text): 0, or 1 after
// the matrix library's message as an error.
int32_t shareFileWrite(const char* fileName, int32_t ndp, int32_t nip, int32_t nlp, int32_t nres,
                       int32_t memkey, const char* const* parameterNames, const char* const* resultNames,
                       const double* parameterValues, const char* text);
// Reads a description file into share: 0, or 1 after its message as an error
// (nothing is kept).
int32_t shareFileRead(const char* fileName, UqxShare* share);
