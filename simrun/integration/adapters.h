// The adapters between the integrators and the model: the callbacks that the
// integrators call (AAQXFF, hdaeRightHandSide, AAQXFD, AAQXFI, AAQXFH,
// AAQXJ1, AAQXJ1DAE below, notifyStepAccepted with the integrator
// interface) turn the
// integrators' scaled states y = x / xScale into model states, update the
// input signals, call the block interface and scale the results back.
//
// Each adapter counts one model evaluation (unless it is a step-event query)
// and returns 1 when the model reported an error, 0 otherwise.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

extern "C" {

// Each returns 1 when the model call failed (already reported), 0 otherwise.
// y is scaled by the state scale factors.
int32_t AAQXFF(IntegratorControl* control, const double* t, const double* y, double* ydot, double* rpar,
               int32_t* ipar);
int32_t hdaeRightHandSide(IntegratorControl* control, const MexxJob* job, const double* t, const double* y,
                          double* out, double* rpar, int32_t* ipar);
int32_t AAQXFD(IntegratorControl* control, const double* t, const double* y, const double* yprime,
               double* delta, int32_t* ires, double* rpar, int32_t* ipar);
int32_t AAQXFI(IntegratorControl* control, const double* t, const double* y, double* yprime, double* area,
               const int32_t* larea, int32_t* ires, double* rpar, int32_t* ipar);
int32_t AAQXFH(IntegratorControl* control, const double* t, const double* y, double* gout, double* rpar,
               int32_t* ipar);
// Jacobian: ODE form (dense pd(nrowpd, n)) and DAE form (dG/dY + CJ dG/dYPRIME).
int32_t AAQXJ1(IntegratorControl* control, const double* t, const double* y, double* pd,
               const int32_t* nrowpd, double* rpar, int32_t* ipar);
int32_t AAQXJ1DAE(IntegratorControl* control, const double* t, const double* y, const double* yprime,
                  double* pd, const int32_t* neq, const double* cj, double* rpar, int32_t* ipar);

} // extern "C"

// Scaled derivatives at the current time into the model's derivative vector
// (catalogue entry 5); returns its index (the integrator's derivative vector
// when the model has no states).  ierr: 1 when the model call failed.
int64_t evaluateOutputDerivatives(int32_t* ierr);

// Sparse Jacobian, mode 0 df/dy (ODE) or 1 the DAE iteration matrix
// dG/dy + CJ dG/dydot: the model lists up to *count elements (values, and
// their 1-based row and column indexes as doubles) and *count becomes the
// number listed; in mode 1 for an ODE model CJ is subtracted from the
// diagonal elements; every element (i, j) is scaled by xScale(j)/xScale(i).
// Returns 1 when the model failed or listed a count or an index outside the
// matrix (reported), else 0.
extern "C" int32_t AAQXJ2(const int32_t* mode, const double* t, const double* y, const double* yprime,
                          double* values, double* rows, double* columns, int32_t* count, const double* cj);

// Lists the start conditions in lines of at most 80 columns: the start
// states, for a DAE model the start derivatives, the state scales, the note
// on the inputs and the communication-grid vector, as far as each exists.
void printInitialConditions();
