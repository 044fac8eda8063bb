// Inline DASSL: the DASSL integrator for models translated for inline
// integration, whose equations already hold the discretisation of part of
// the derivatives.  The first NA unknowns are corrected in derivative form
// (their Newton corrections are corrections of YPRIME); the step keeps the
// reciprocal CJR = 1/CJ of the leading coefficient.  With infoInline = 1 the
// model runs the corrector of each step through the inline residual, on the
// inline record that the step publishes; daInlineCorrector is the Newton
// solver a model can use for it.
//
// Conventions as in dassl.h; options, checks, messages and the layout of
// DUM and IDUM as for RPDAA1, with the inline area (5*NEQ + 1 reals) behind
// DELTA.
#pragma once

#include <cstdint>

#include "integrators/integrator_interface.h"

// The record a step publishes for the model's corrector (infoInline = 1).
// Offsets are 1-based positions in the inline area AREA.
struct InlineRecord {
    double uround = 0;
    int32_t neq = 0, na = 0;
    int32_t maxIterations = 0;                  // corrector iterations allowed (4)
    int32_t ntemp = 0;                          // LENPD + 1
    int32_t stateBase = 0;                      // block 1: Y - CJR*YPRIME of the derivative unknowns (NA)
    int32_t cjrElement = 0;                     // CJR
    int32_t weightBlock = 0;                    // the error weights (NEQ)
    int32_t correctionBlock = 0;                // the corrections from the prediction (NEQ)
    int32_t block5 = 0, block6 = 0;             // working space of the model's corrector (NEQ each)
    double cjold = 0, s = 0, h = 0, alphas = 0; // before each pass; CJOLD and S read back
    int32_t jcalc = 0;                          // before each pass, read back
    int32_t status =
        0; // -1 before a pass; below 1 converged, 1 not converged, 2 singular, else not converged
    int32_t singularFailures = 0; // singular matrices in this step
};

// The record of the run.
InlineRecord& inlineRecord();

// What daInlineCorrector's RESULT reports.
enum InlineCorrectorResult : int32_t {
    icOutcome = 1,   // 0 continue (evaluate F as IDO asks), 1 converged, -1 failed
    icResiduals = 2, // residual evaluations of this solve
    icMatrices = 3   // matrix evaluations of this solve
};

// The run's area of inline DASSL (IntegratorServices::area).
constexpr int32_t kInlineDasslArea = 3;

extern "C" {

// Integrates the inline model from T towards TOUT.  SIZES = (NEQ, NA); RESI
// is the inline residual.  Returns 0 on a normal return, 1 after an error
// exit.
int32_t idassl_(ResidualFunction res, InlineResidualFunction resi, const int32_t* sizes, double* t, double* y,
                double* yprime, const double* tout, int32_t* info, double* rtol, double* atol, double* rinfo,
                int32_t* istat, int32_t* idid, double* dum, const int32_t* ldum, int32_t* idum,
                const int32_t* lidum, double* rpar, int32_t* ipar, DaeJacobianFunction jac);

// The model's corrector by reverse communication on N unknowns X; MAP(j) > 0:
// X(j) is state MAP(j), else the derivative of state -MAP(j).  Start with
// IDO < 0; while RESULT(1) is 0, evaluate the residual F at X and call again
// (IDO 1, 3 or 4 tell why).  PD (N x N) and IPVT are the caller's.  On the
// last return IDO is 0; the status of the inline record tells the step.
void daInlineCorrector(int32_t* ido, const int32_t* n, const int32_t* map, double* x, double* f, double* pd,
                       int32_t* ipvt, double* area, int32_t* result);

} // extern "C"

// idassl_ on a call record (its NEQ is taken from SIZES).
int32_t idassl_(ResidualFunction res, InlineResidualFunction resi, const int32_t* sizes,
                const IntegratorCall& call, DaeJacobianFunction jac);
